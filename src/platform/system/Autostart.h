// Starting the program when the user logs on to the desktop: an XDG autostart entry
// in the user's configuration folder.
#pragma once

#include <QString>
#include <QStringList>

namespace Autostart {

QString entryPath(const QString &name);   // ~/.config/autostart/<name>.desktop
// Both return false on failure and show nothing: a missing entry is no reason to stop the user.
// argv is the program and its arguments, written as the entry's Exec line.
bool enable(const QString &name, const QString &title, const QStringList &argv);
bool disable(const QString &name);        // true when there is no entry afterwards
bool isEnabled(const QString &name);

// The Exec value that runs argv as given, whatever characters it holds: each argument quoted,
// `"`, `` ` ``, `$` and `\` escaped inside the quotes, `%` doubled, then the escapes of a string value.
QString execLine(const QStringList &argv);
// This program, started with the settings it needs to find the same books and the same
// super user's password as the running copy: the program folder and the configuration folder.
QStringList programCommand();

} // namespace Autostart
