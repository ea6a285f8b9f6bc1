// The ini settings file: parsing, lookups without regard to case, and whole-file rewrites.
// Files are read afresh each time, so several objects on the same file always agree.
#include "ini/IniFile.h"
#include "Errors.h"
#include "text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>


namespace {

// One Line per line of the file. Blank lines, comments and lines without '=' are Other and keep
// only their raw text.
struct Line {
    enum Type { Other, Header, Entry };
    Type type = Other;
    QString raw;      // the line as read; used again unless the line was changed
    QString name;     // section name or key, as spelled in the file
    QString value;
    // Only changed lines are rebuilt by render from name and value; all others are written back
    // exactly as read, so comments and spacing survive a rewrite.
    bool changed = false;
};

using Lines = QList<Line>;

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Lines parse(const QString &text)
{
    Lines lines;
    // A final newline leaves an empty last piece, which is dropped so that each save does not add
    // a blank line. For example, "a=1\n" gives one line, not two.
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    for (QString row : rows) {
        // CRLF files are read the same as LF files; save writes LF only.
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line;
        line.raw = row;
        const QString t = row.trimmed();
        // The name runs from '[' to the first ']', or to the end if there is none, trimmed. For
        // example, "[ Main ] ;x" gives "Main".
        if (t.startsWith(QLatin1Char('['))) {
            const int close = t.indexOf(QLatin1Char(']'));
            line.type = Line::Header;
            line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        } else if (!t.startsWith(QLatin1Char(';'))) {
            // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c", both
            // trimmed.
            const int eq = row.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                line.type = Line::Entry;
                line.name = row.left(eq).trimmed();
                line.value = row.mid(eq + 1).trimmed();
            }
        }
        lines.append(line);
    }
    return lines;
}

// Index of the first header of the section, or -1.
int findSection(const Lines &lines, const QString &section)
{
    // Only the first header counts, so readers and writers see only the first of duplicate
    // sections. eraseSection alone removes every copy.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].type == Line::Header && same(lines[i].name, section))
            return i;
    return -1;
}

// One past the last line of the section whose header is at index header.
int sectionEnd(const Lines &lines, int header)
{
    // The section runs until the next header or the end of the file, so trailing blank and comment
    // lines belong to it.
    int i = header + 1;
    while (i < lines.size() && lines[i].type != Line::Header)
        ++i;
    return i;
}

int findKey(const Lines &lines, const QString &section, const QString &key)
{
    const int header = findSection(lines, section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i)
        if (lines[i].type == Line::Entry && same(lines[i].name, key))
            return i;
    return -1;
}

QString render(const Line &line)
{
    if (!line.changed)
        return line.raw;
    if (line.type == Line::Header)
        return QLatin1Char('[') + line.name + QLatin1Char(']');
    return line.name + QLatin1Char('=') + line.value;
}

bool parseInt(const QString &text, int &out)
{
    bool ok = false;
    // Decimal is tried first, then hex after "$" or "0x". For example, "$1F" gives 31 and "0x10"
    // gives 16. On failure, out keeps the caller's default.
    int v = text.toInt(&ok, 10);
    if (!ok) {
        // Hexadecimal with "$" or "0x" was accepted by the old reader too.
        if (text.startsWith(QLatin1Char('$')))
            v = text.mid(1).toInt(&ok, 16);
        else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            v = text.mid(2).toInt(&ok, 16);
    }
    if (ok)
        out = v;
    return ok;
}

// A file that exists but cannot be read is an error when about to rewrite it,
// since writing would otherwise wipe what it holds.
Lines load(const QString &path, bool forWrite)
{
    QFile f(path);
    // A missing file reads as empty, so a write creates it from scratch.
    if (!f.exists())
        return Lines();
    if (!f.open(QIODevice::ReadOnly)) {
        if (forWrite)
            throw FileError(QStringLiteral("无法读取文件：%1").arg(QDir::toNativeSeparators(path)));
        return Lines();
    }
    return parse(TextCodec::decode(f.readAll()));
}

void save(const QString &path, const Lines &lines)
{
    QString text;
    for (const Line &line : lines) {
        text += render(line);
        text += QLatin1Char('\n');
    }
    // Whatever encoding TextCodec decoded, the file is written back as UTF-8.
    const QByteArray bytes = text.toUtf8();
    // QSaveFile replaces the file only on commit, so a failed write leaves the old contents.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw FileError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Lines lines = load(m_path, false);
    // Section and key are trimmed to match the trimmed names that parse stores.
    const int i = findKey(lines, section.trimmed(), key.trimmed());
    return i < 0 ? def : lines[i].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    // An empty or unparsable value leaves v at the default.
    parseInt(readString(section, key), v);
    return v;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // "0" gives false and any other integer gives true. A value such as "yes" does not parse, so
    // the default stands.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(load(m_path, false), section.trimmed(), key.trimmed()) >= 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(load(m_path, false), section.trimmed()) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : load(m_path, false))
        if (line.type == Line::Header && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Lines lines = load(m_path, false);
    QStringList names;
    const int header = findSection(lines, section.trimmed());
    if (header < 0)
        return names;
    const int end = sectionEnd(lines, header);
    // Only keys of the first section with that name are listed.
    for (int i = header + 1; i < end; ++i)
        if (lines[i].type == Line::Entry && !names.contains(lines[i].name, Qt::CaseInsensitive))
            names.append(lines[i].name);
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // Loading for a write throws if the file exists but can't be read, instead of overwriting it.
    Lines lines = load(m_path, true);

    Line entry;
    entry.type = Line::Entry;
    entry.name = k;
    entry.value = value;
    entry.changed = true;

    const int found = findKey(lines, sec, k);
    if (found >= 0) {
        // An unchanged value skips the save, and the file is left untouched.
        if (lines[found].value == value)
            return;
        // The key keeps its spelling in the file; only the value is replaced.
        lines[found].value = value;
        lines[found].changed = true;
    } else if (const int header = findSection(lines, sec); header >= 0) {
        // After the section's last non-blank line, so a blank line before the next section stays there.
        int at = sectionEnd(lines, header);
        // For the lines "[A]", "x=1", blank, "[B]", sectionEnd is 3 and the blank at 2 moves `at`
        // to 2, so the entry follows "x=1".
        while (at > header + 1 && lines[at - 1].raw.trimmed().isEmpty() && !lines[at - 1].changed)
            --at;
        lines.insert(at, entry);
    } else {
        // A missing section is appended at the end of the file with its one entry.
        Line head;
        head.type = Line::Header;
        head.name = sec;
        head.changed = true;
        lines.append(head);
        lines.append(entry);
    }
    save(m_path, lines);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Lines lines = load(m_path, true);
    const int i = findKey(lines, section.trimmed(), key.trimmed());
    if (i < 0)
        return;
    // Only the first match is removed; later duplicates of the key stay.
    lines.removeAt(i);
    save(m_path, lines);
}

void IniFile::eraseSection(const QString &section)
{
    Lines lines = load(m_path, true);
    bool erased = false;
    // Each pass erases the first remaining copy of the section, header through end, until none is
    // left. The file is saved only if something was erased.
    for (int header = findSection(lines, section.trimmed()); header >= 0;
         header = findSection(lines, section.trimmed())) {
        lines.erase(lines.begin() + header, lines.begin() + sectionEnd(lines, header));
        erased = true;
    }
    if (erased)
        save(m_path, lines);
}
