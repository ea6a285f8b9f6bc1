// Starting the program when the user logs on to the desktop: an XDG autostart entry
// in the user's configuration folder.
#pragma once

#include <QString>

namespace Autostart {

QString entryPath(const QString &name);   // ~/.config/autostart/<name>.desktop
// Both return false on failure and show nothing: a missing entry is no reason to stop the user.
bool enable(const QString &name, const QString &title, const QString &command);
bool disable(const QString &name);        // true when there is no entry afterwards
bool isEnabled(const QString &name);

} // namespace Autostart
