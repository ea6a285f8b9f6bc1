// Starting the program at logon through an XDG autostart entry.
// The entry is written whole through a save file, so a failed write leaves no half entry.
#include "system/Autostart.h"
#include "system/System.h"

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

namespace {

// The escapes of a string value, which a reader undoes before it splits the Exec line.
QString stringValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString execLine(const QStringList &argv)
{
    QStringList quoted;
    for (const QString &arg : argv) {
        QString q = QStringLiteral("\"");
        for (const QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                q += QLatin1Char('\\');
            if (c == QLatin1Char('%'))
                q += QLatin1Char('%');
            q += c;
        }
        quoted.append(q + QLatin1Char('"'));
    }
    return stringValue(quoted.join(QLatin1Char(' ')));
}

QStringList programCommand()
{
    QStringList argv{ QStringLiteral("env"), QStringLiteral("TALLBOOK_HOME=") + System::programFolder() };
    // The super user's password lives in the configuration folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty())
        argv.append(QStringLiteral("XDG_CONFIG_HOME=") + config);
    const QString program = System::executablePath();
    // env takes every leading word with "=" for a setting, a program path too.
    if (program.contains(QLatin1Char('=')))
        argv << QStringLiteral("/bin/sh") << QStringLiteral("-c") << QStringLiteral("exec \"$0\"");
    argv.append(program);
    return argv;
}

bool enable(const QString &name, const QString &title, const QStringList &argv)
{
    const QString path = entryPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(stringValue(title), execLine(argv));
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
