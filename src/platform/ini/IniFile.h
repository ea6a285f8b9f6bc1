// A settings file in ini format: sections in square brackets, one key=value line each.
// Sections and keys compare without regard to case and keep their order; every write goes to disk at once.
#pragma once

#include <QString>
#include <QStringList>

class IniFile
{
public:
    explicit IniFile(const QString &path);

    const QString &fileName() const { return m_path; }
    bool exists() const;

    // A missing file, section or key, or an unreadable value, gives the default.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;   // any integer <> 0 is true
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes create the file and the section when needed. They throw FileError when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);   // decimal
    void writeBool(const QString &section, const QString &key, bool value);     // "1" / "0"
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    QString m_path;
};
