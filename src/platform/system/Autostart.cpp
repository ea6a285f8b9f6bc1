// Starting the program at logon through an XDG autostart entry.
// The entry is written whole through a save file, so a failed write leaves no half entry.
#include "system/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace Autostart {

QString entryPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") + name
           + QStringLiteral(".desktop");
}

bool enable(const QString &name, const QString &title, const QString &command)
{
    const QString path = entryPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(title, command);
    f.write(text.toUtf8());
    return f.commit();
}

bool disable(const QString &name)
{
    const QString path = entryPath(name);
    return !QFile::exists(path) || QFile::remove(path);
}

bool isEnabled(const QString &name) { return QFile::exists(entryPath(name)); }

} // namespace Autostart
