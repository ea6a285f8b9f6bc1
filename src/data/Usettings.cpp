// Every key of the settings file with its readers' default, and the write-back rule.
// Keys compare without regard to case, so gckkcsl and GCKkcsl are one key.
#include "data/Usettings.h"

#include "system/System.h"

namespace Usettings {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
}

QString iniPath() { return System::programFile(QStringLiteral("filename.ini")); }

QString read(const IniFile &ini, const TextKey &k) { return ini.readString(s(k.section), s(k.key), s(k.def)); }
int read(const IniFile &ini, const IntKey &k) { return ini.readInteger(s(k.section), s(k.key), k.def); }
bool read(const IniFile &ini, const BoolKey &k) { return ini.readBool(s(k.section), s(k.key), k.def); }

void writeBack(IniFile &ini, const TextKey &k, const QString &value)
{
    if (!ini.exists() || read(ini, k) != value)
        ini.writeString(s(k.section), s(k.key), value);
}

void writeBack(IniFile &ini, const IntKey &k, int value)
{
    if (!ini.exists() || read(ini, k) != value)
        ini.writeInteger(s(k.section), s(k.key), value);
}

void writeBack(IniFile &ini, const BoolKey &k, bool value)
{
    if (!ini.exists() || read(ini, k) != value)
        ini.writeBool(s(k.section), s(k.key), value);
}

} // namespace Usettings
