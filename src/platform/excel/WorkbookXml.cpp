// Reading .xlsx and .ods packages: the zip's directory checked against the size limit first,
// then the parts that lead to the first worksheet read as streams, so memory follows the
// cells kept, not the size of the file.
#include "excel/WorkbookXml.h"

#include "Errors.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace Workbook::Xml {

void damaged(const QString &detail)
{
    QString text = QStringLiteral("无法读取该EXCEL文件：文件已损坏，或不是电子表格程序保存的工作簿。");
    if (!detail.isEmpty())
        text += QStringLiteral("\n详细信息：") + detail;
    throw FileError(text);
}

void tooManyCells(qint64 limit)
{
    throw FileError(QStringLiteral("无法读取该EXCEL文件：第一个工作表中有内容的单元格超过了导入上限 %1 个。"
                                   "请把数据分成几个较小的工作簿再导入。")
                        .arg(limit));
}

namespace {

[[noreturn]] void tooLarge(qint64 bytes, qint64 limit)
{
    throw FileError(QStringLiteral("无法读取该EXCEL文件：工作簿解压后有 %1 MB，超过了导入上限 %2 MB。"
                                   "请把数据分成几个较小的工作簿再导入。")
                        .arg((bytes + (1 << 20) - 1) >> 20)
                        .arg(limit >> 20));
}

constexpr int MaxRow = 1048576;
constexpr int MaxColumn = 16384;

// One zip package, its parts found by name as stored, or failing that without regard to case
// and with "\" taken for "/" (as some writers store them).
class Package
{
public:
    Package(const QString &path, const QByteArray &content)
    {
        zip_error_t error;
        zip_error_init(&error);
        if (content.isEmpty()) {
            int code = 0;
            m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
            if (!m_zip)
                zip_error_init_with_code(&error, code);
        } else if (zip_source_t *source = zip_source_buffer_create(content.constData(), zip_uint64_t(content.size()), 0, &error)) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!m_zip)
                zip_source_free(source);
        }
        if (!m_zip) {
            const QString detail = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            damaged(detail);
        }
        zip_error_fini(&error);
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !st.name)
                continue;
            if (st.valid & ZIP_STAT_SIZE)
                m_unpacked += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
            const QString name = QString::fromUtf8(st.name);
            m_byName.insert(name, i);
            m_byFolded.insert(fold(name), i);
        }
    }
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // What every part together unpacks to, as the package's directory states it.
    qint64 unpackedSize() const { return m_unpacked; }
    bool has(const QString &name) const { return index(name) >= 0; }
    zip_int64_t index(const QString &name) const
    {
        if (m_byName.contains(name))
            return m_byName.value(name);
        return m_byFolded.value(fold(name), -1);
    }
    zip_t *zip() const { return m_zip; }

    // Bytes unpacked so far by every part read, against the limit.
    qint64 unpackedSoFar = 0;

private:
    static QString fold(QString name) { return name.replace(QLatin1Char('\\'), QLatin1Char('/')).toLower(); }

    zip_t *m_zip = nullptr;
    qint64 m_unpacked = 0;
    QHash<QString, zip_int64_t> m_byName, m_byFolded;
};

// One part as a stream for the XML reader. It stops, with its reason kept, when the part gives
// more than its stated size or the package more than the limit: a zip whose directory lies
// about its sizes is stopped as soon as it is caught.
class PartDevice : public QIODevice
{
public:
    PartDevice(Package &package, const QString &name) : m_package(package), m_name(name)
    {
        const zip_int64_t i = package.index(name);
        if (i < 0)
            damaged(QStringLiteral("缺少 %1").arg(name));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(package.zip(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            m_declared = qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
        m_file = zip_fopen_index(package.zip(), zip_uint64_t(i), 0);
        if (!m_file)
            damaged(QString::fromUtf8(zip_strerror(package.zip())));
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_end && QIODevice::bytesAvailable() == 0; }

    // After the XML reader stopped: the package's own fault, if it was one.
    void check() const
    {
        if (m_tooLarge)
            tooLarge(m_package.unpackedSoFar, limits().unpackedBytes);
        if (!m_fault.isEmpty())
            damaged(m_fault);
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (m_tooLarge || !m_fault.isEmpty())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(size));
        if (n <= 0) {
            m_end = true;
            if (n < 0)
                m_fault = m_name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(m_file));
            return n < 0 ? -1 : 0;
        }
        m_read += n;
        m_package.unpackedSoFar += n;
        if (m_read > m_declared) {
            m_end = true;
            m_fault = m_name + QStringLiteral(": 解压后比记录的大小更大");
            return -1;
        }
        if (m_package.unpackedSoFar > limits().unpackedBytes) {
            m_end = true;
            m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Package &m_package;
    QString m_name;
    zip_file_t *m_file = nullptr;
    qint64 m_declared = 0;
    qint64 m_read = 0;
    bool m_tooLarge = false;
    bool m_end = false;
    QString m_fault;
};

// Reads one part start to end; the reader's own fault reaches the user as a detail line.
class PartReader
{
public:
    PartReader(Package &package, const QString &name) : m_device(package, name), xml(&m_device)
    {
        // No document type may expand entities without end.
        xml.setEntityExpansionLimit(1000);
    }
    bool next() { return xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd(); }
    void finish()
    {
        m_device.check();
        if (xml.hasError())
            damaged(QStringLiteral("%1（第%2行）").arg(xml.errorString()).arg(xml.lineNumber()));
    }
    bool startOf(QLatin1String local) const { return xml.isStartElement() && xml.name() == local; }
    bool endOf(QLatin1String local) const { return xml.isEndElement() && xml.name() == local; }
    QString attribute(QLatin1String local) const
    {
        for (const QXmlStreamAttribute &a : xml.attributes())
            if (a.name() == local)
                return a.value().toString();
        return QString();
    }
    // The text of the element just started, its children's texts included.
    QString elementText() { return xml.readElementText(QXmlStreamReader::IncludeChildElements); }

private:
    PartDevice m_device;

public:
    QXmlStreamReader xml;
};

// A part's name from a relationship's target: absolute from the package's root, or relative
// to the folder of the part that names it.
QString resolve(const QString &fromPart, const QString &target)
{
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    if (!t.startsWith(QLatin1Char('/'))) {
        parts = fromPart.split(QLatin1Char('/'));
        parts.removeLast();
    }
    for (const QString &p : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

struct Relation {
    QString type;  // the last word of the type: worksheet, sharedStrings, styles, officeDocument
    QString part;  // the part it leads to
};

// The relationships of a part, by their ids, in their order.
QList<QPair<QString, Relation>> relations(Package &package, const QString &ofPart)
{
    QList<QPair<QString, Relation>> out;
    const int slash = ofPart.lastIndexOf(QLatin1Char('/'));
    const QString relsName = ofPart.left(slash + 1) + QStringLiteral("_rels/") + ofPart.mid(slash + 1) + QStringLiteral(".rels");
    if (!package.has(relsName))
        return out;
    PartReader r(package, relsName);
    while (r.next()) {
        if (!r.startOf(QLatin1String("Relationship")) || r.attribute(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QString type = r.attribute(QLatin1String("Type"));
        out << qMakePair(r.attribute(QLatin1String("Id")),
                         Relation{ type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                                   resolve(ofPart, r.attribute(QLatin1String("Target"))) });
    }
    r.finish();
    return out;
}

// A cell reference's column (A is 1), 0 when it has none.
int columnOf(const QString &reference)
{
    int column = 0;
    for (QChar c : reference) {
        const ushort u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        column = column * 26 + (u - 'A' + 1);
        if (column > MaxColumn)
            return MaxColumn + 1;
    }
    return column;
}

// Excel writes characters that XML cannot carry, a carriage return above all, as _xHHHH_, and
// a literal "_x" that would read as one with its underscore written _x005F_.
QString unescaped(QString text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The text of a shared string or an inline string: its runs joined, without the phonetic guide
// that Excel keeps beside East Asian text.
QString stringItem(PartReader &r, QLatin1String end)
{
    QString text;
    int phonetic = 0;
    while (r.next()) {
        if (r.endOf(end))
            break;
        if (r.startOf(QLatin1String("rPh")) || r.startOf(QLatin1String("phoneticPr")))
            ++phonetic;
        else if (r.endOf(QLatin1String("rPh")) || r.endOf(QLatin1String("phoneticPr")))
            --phonetic;
        else if (r.startOf(QLatin1String("t")) && phonetic == 0)
            text += r.xml.readElementText();
    }
    return unescaped(text);
}

QString isoDateText(const QString &value)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2}(?:\\.\\d+)?))?)?"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return value;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return value;
    const double seconds = m.captured(4).toInt() * 3600.0 + m.captured(5).toInt() * 60.0 + m.captured(6).toDouble();
    return serialDateText(double(QDate(1899, 12, 30).daysTo(date)) + seconds / 86400.0);
}

// ---- .xlsx ----

// What the workbook part tells of the sheets: the date system, and the sheets' relationship ids
// in the workbook's order, the visible ones first (a sheet the user cannot see is not the one
// they mean to import).
struct XlsxWorkbook {
    bool date1904 = false;
    QStringList sheetIds;
};

XlsxWorkbook readWorkbookPart(Package &package, const QString &workbookPart)
{
    XlsxWorkbook book;
    int visibleSheets = 0;
    PartReader r(package, workbookPart);
    while (r.next()) {
        if (r.startOf(QLatin1String("workbookPr"))) {
            const QString v = r.attribute(QLatin1String("date1904"));
            book.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (r.startOf(QLatin1String("sheet"))) {
            // The id is the relationship namespace's "id", not the plain sheetId.
            const bool hidden = !r.attribute(QLatin1String("state")).isEmpty()
                                && r.attribute(QLatin1String("state")) != QLatin1String("visible");
            for (const QXmlStreamAttribute &a : r.xml.attributes())
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    book.sheetIds.insert(hidden ? book.sheetIds.size() : visibleSheets++, a.value().toString());
        }
    }
    r.finish();
    return book;
}

// Whether each cell style shows a date, by the style's index.
QList<bool> readDateStyles(Package &package, const QString &stylesPart)
{
    QList<bool> dateStyles;
    if (stylesPart.isEmpty() || !package.has(stylesPart))
        return dateStyles;
    QHash<int, QString> formats;
    PartReader r(package, stylesPart);
    bool inCellXfs = false;
    while (r.next()) {
        if (r.startOf(QLatin1String("numFmt")))
            formats.insert(r.attribute(QLatin1String("numFmtId")).toInt(), r.attribute(QLatin1String("formatCode")));
        else if (r.startOf(QLatin1String("cellXfs")))
            inCellXfs = true;
        else if (r.endOf(QLatin1String("cellXfs")))
            inCellXfs = false;
        else if (inCellXfs && r.startOf(QLatin1String("xf"))) {
            const int id = r.attribute(QLatin1String("numFmtId")).toInt();
            dateStyles << isDateFormat(formats.contains(id) ? -1 : id, formats.value(id));
        }
    }
    r.finish();
    return dateStyles;
}

QStringList readSharedStrings(Package &package, const QString &sharedPart)
{
    QStringList shared;
    if (sharedPart.isEmpty() || !package.has(sharedPart))
        return shared;
    PartReader r(package, sharedPart);
    while (r.next())
        if (r.startOf(QLatin1String("si")))
            shared << stringItem(r, QLatin1String("si"));
    r.finish();
    return shared;
}

// What a worksheet's cells are read against: the shared texts, the date styles and the date system.
struct XlsxCellContext {
    QStringList shared;
    QList<bool> dateStyles;
    bool date1904 = false;
    QDate origin;
};

// One cell element, its start just read: its value and inline text, then the cell as shown.
Cell readXlsxCell(PartReader &r, const XlsxCellContext &context)
{
    const QString type = r.attribute(QLatin1String("t"));
    const int style = r.attribute(QLatin1String("s")).toInt();
    QString value;
    QString inlineText;
    bool hasInline = false;
    while (r.next() && !r.endOf(QLatin1String("c"))) {
        if (r.startOf(QLatin1String("v"))) {
            value = r.xml.readElementText();
        } else if (r.startOf(QLatin1String("is"))) {
            inlineText = stringItem(r, QLatin1String("is"));
            hasInline = true;
        }
    }
    Cell cell;
    if (type == QLatin1String("inlineStr")) {
        cell.text = hasInline ? inlineText : value;
    } else if (type == QLatin1String("s") && value.trimmed().isEmpty()) {
        // A styled empty cell, as some writers mark it; spreadsheets show it empty.
    } else if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = value.trimmed().toInt(&ok);
        if (!ok || i < 0 || i >= context.shared.size())
            damaged(QStringLiteral("单元格引用了不存在的共享文本"));
        cell.text = context.shared.at(i);
    } else if (type == QLatin1String("str")) {
        cell.text = hasInline ? inlineText : unescaped(value);
    } else if (type == QLatin1String("b")) {
        if (!value.isEmpty())
            cell.text = value.trimmed() == QLatin1String("0") ? QStringLiteral("False") : QStringLiteral("True");
    } else if (type == QLatin1String("e")) {
        cell = Cell{ value, true };
    } else if (type == QLatin1String("d")) {
        cell.text = isoDateText(value.trimmed());
    } else if (!value.isEmpty()) {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok)
            cell.text = value;
        else if (style >= 0 && style < context.dateStyles.size() && context.dateStyles.at(style)) {
            // The 1900 system counts a 29 February 1900 that never was.
            const QDate from = !context.date1904 && number < 60 ? QDate(1899, 12, 31) : context.origin;
            cell.text = serialDateText(number, from);
            if (cell.text.isEmpty())
                cell.text = numberText(number);
        } else {
            cell.text = numberText(number);
        }
    }
    return cell;
}

Sheet readXlsxSheet(Package &package, const QString &sheetPart, const XlsxCellContext &context,
                    const std::function<void(int)> &rowRead)
{
    const qint64 maxCells = limits().cells;
    Sheet out;
    PartReader r(package, sheetPart);
    int row = 0, column = 0;
    while (r.next()) {
        if (r.startOf(QLatin1String("row"))) {
            const int given = r.attribute(QLatin1String("r")).toInt();
            row = given > 0 ? given : row + 1;
            column = 0;
            if (row > MaxRow)
                damaged(QStringLiteral("行号 %1 超出工作表的范围").arg(row));
            if (rowRead)
                rowRead(row);
            continue;
        }
        if (!r.startOf(QLatin1String("c")))
            continue;
        const int given = columnOf(r.attribute(QLatin1String("r")));
        column = given > 0 ? given : column + 1;
        if (column > MaxColumn || row < 1)
            damaged(QStringLiteral("单元格的位置超出工作表的范围"));
        out.set(row, column, readXlsxCell(r, context));
        if (out.cellCount() > maxCells)
            tooManyCells(maxCells);
    }
    r.finish();
    return out;
}

Sheet readXlsx(Package &package, const std::function<void(int)> &rowRead)
{
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const auto &rel : relations(package, QString()))
        if (rel.second.type == QLatin1String("officeDocument")) {
            workbookPart = rel.second.part;
            break;
        }
    const XlsxWorkbook book = readWorkbookPart(package, workbookPart);
    const auto rels = relations(package, workbookPart);
    auto relation = [&](const QString &id) {
        for (const auto &rel : rels)
            if (rel.first == id)
                return rel.second;
        return Relation{};
    };
    auto partOfType = [&](QLatin1String type) {
        for (const auto &rel : rels)
            if (rel.second.type == type)
                return rel.second.part;
        return QString();
    };
    // The first worksheet in the workbook's order; chart sheets are no worksheets.
    QString sheetPart;
    for (const QString &id : book.sheetIds) {
        const Relation rel = relation(id);
        if (rel.type == QLatin1String("worksheet")) {
            sheetPart = rel.part;
            break;
        }
    }
    if (sheetPart.isEmpty())
        throw FileError(QStringLiteral("无法读取该EXCEL文件：文件中没有工作表"));

    XlsxCellContext context;
    context.dateStyles = readDateStyles(package, partOfType(QLatin1String("styles")));
    context.shared = readSharedStrings(package, partOfType(QLatin1String("sharedStrings")));
    context.date1904 = book.date1904;
    context.origin = book.date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return readXlsxSheet(package, sheetPart, context, rowRead);
}

// ---- .ods ----

QString odsAttribute(const QXmlStreamAttributes &attributes, QLatin1String local, QLatin1String prefix)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == local && a.prefix() == prefix)
            return a.value().toString();
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == local)
            return a.value().toString();
    return QString();
}

// The text of a cell's paragraphs: spaces, tabs and line breaks as written, notes left out.
QString odsText(PartReader &r)
{
    QStringList paragraphs;
    QString current;
    int depth = 0;
    int paragraph = 0;
    while (r.next()) {
        if (r.xml.isEndElement() && depth == 0)
            break;
        if (r.xml.isStartElement()) {
            ++depth;
            const auto name = r.xml.name();
            if (name == QLatin1String("annotation")) {
                r.xml.skipCurrentElement();
                --depth;
            } else if (name == QLatin1String("p") || name == QLatin1String("h")) {
                if (paragraph++ == 0)
                    current.clear();
            } else if (name == QLatin1String("s")) {
                const int c = r.attribute(QLatin1String("c")).toInt();
                current += QString(qBound(1, c, 1000), QLatin1Char(' '));
            } else if (name == QLatin1String("tab")) {
                current += QLatin1Char('\t');
            } else if (name == QLatin1String("line-break")) {
                current += QLatin1Char('\n');
            }
        } else if (r.xml.isEndElement()) {
            --depth;
            const auto name = r.xml.name();
            if ((name == QLatin1String("p") || name == QLatin1String("h")) && --paragraph == 0) {
                paragraphs << current;
                current.clear();
            }
        } else if (r.xml.isCharacters() && paragraph > 0) {
            current += r.xml.text();
        }
    }
    return paragraphs.join(QLatin1Char('\n'));
}

QString odsTimeText(const QString &duration)
{
    static const QRegularExpression form(QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?$"));
    const QRegularExpressionMatch m = form.match(duration);
    if (!m.hasMatch())
        return duration;
    const double seconds = m.captured(1).toDouble() * 86400 + m.captured(2).toDouble() * 3600 + m.captured(3).toDouble() * 60
                           + m.captured(4).toDouble();
    return serialDateText(seconds / 86400.0);
}

// To the first table of the spreadsheet that is shown; a table is hidden by its style, which
// comes before the tables. False when there is none.
bool toFirstShownTable(PartReader &r)
{
    QSet<QString> hiddenStyles;
    QString style;
    bool found = false;
    while (!found && r.next()) {
        if (r.startOf(QLatin1String("style"))) {
            style = odsAttribute(r.xml.attributes(), QLatin1String("family"), QLatin1String("style")) == QLatin1String("table")
                        ? odsAttribute(r.xml.attributes(), QLatin1String("name"), QLatin1String("style"))
                        : QString();
        } else if (r.startOf(QLatin1String("table-properties")) && !style.isEmpty()
                   && odsAttribute(r.xml.attributes(), QLatin1String("display"), QLatin1String("table")) == QLatin1String("false")) {
            hiddenStyles.insert(style);
        } else if (r.startOf(QLatin1String("table")) && r.xml.prefix() != QLatin1String("office")) {
            found = !hiddenStyles.contains(odsAttribute(r.xml.attributes(), QLatin1String("style-name"), QLatin1String("table")));
            if (!found)
                r.xml.skipCurrentElement();
        }
    }
    return found;
}

// One cell, its start just read with these attributes: the cell as shown, by its value type.
Cell readOdsCell(PartReader &r, const QXmlStreamAttributes &a)
{
    const QString type = odsAttribute(a, QLatin1String("value-type"), QLatin1String("office"));
    const QString text = odsText(r);
    Cell cell;
    if (odsAttribute(a, QLatin1String("value-type"), QLatin1String("calcext")) == QLatin1String("error")) {
        cell = Cell{ text, true };
    } else if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        bool ok = false;
        const double v = odsAttribute(a, QLatin1String("value"), QLatin1String("office")).toDouble(&ok);
        cell.text = ok ? numberText(v) : text;
    } else if (type == QLatin1String("date")) {
        cell.text = isoDateText(odsAttribute(a, QLatin1String("date-value"), QLatin1String("office")));
    } else if (type == QLatin1String("time")) {
        cell.text = odsTimeText(odsAttribute(a, QLatin1String("time-value"), QLatin1String("office")));
    } else if (type == QLatin1String("boolean")) {
        const QString v = odsAttribute(a, QLatin1String("boolean-value"), QLatin1String("office"));
        cell.text = v == QLatin1String("true") || v == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
    } else if (type == QLatin1String("string")) {
        const QString v = odsAttribute(a, QLatin1String("string-value"), QLatin1String("office"));
        cell.text = v.isEmpty() ? text : v;
    } else {
        cell.text = text;
    }
    return cell;
}

// The cells of a table row, its start just read, each with its column; a repeated cell stands in
// each column it covers.
QList<QPair<int, Cell>> readOdsRow(PartReader &r, int rowRepeat, qint64 maxCells)
{
    QList<QPair<int, Cell>> cells;
    int column = 0;
    while (r.next() && !r.endOf(QLatin1String("table-row"))) {
        if (!r.xml.isStartElement())
            continue;
        if (r.xml.name() != QLatin1String("table-cell") && r.xml.name() != QLatin1String("covered-table-cell")) {
            r.xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = r.xml.attributes();
        const int repeat = qMax(1, odsAttribute(a, QLatin1String("number-columns-repeated"), QLatin1String("table")).toInt());
        const Cell cell = readOdsCell(r, a);
        if (!cell.text.isEmpty() || cell.error) {
            if (qint64(repeat) * rowRepeat > maxCells)
                tooManyCells(maxCells);
            for (int i = 1; i <= repeat; ++i)
                cells << qMakePair(column + i, cell);
        }
        column += repeat;
    }
    return cells;
}

// A row's cells put in each of the rows it repeats over, after `row`.
void putOdsRow(Sheet &out, const QList<QPair<int, Cell>> &cells, int row, int rowRepeat, qint64 maxCells,
               const std::function<void(int)> &rowRead)
{
    for (int i = 0; i < rowRepeat; ++i) {
        const int at = row + 1 + i;
        if (at > MaxRow)
            damaged(QStringLiteral("行号 %1 超出工作表的范围").arg(at));
        if (rowRead)
            rowRead(at);
        for (const auto &c : cells) {
            if (c.first > MaxColumn)
                damaged(QStringLiteral("单元格的位置超出工作表的范围"));
            out.set(at, c.first, c.second);
        }
        if (out.cellCount() > maxCells)
            tooManyCells(maxCells);
    }
}

Sheet readOds(Package &package, const std::function<void(int)> &rowRead)
{
    PartReader r(package, QStringLiteral("content.xml"));
    if (!toFirstShownTable(r)) {
        r.finish();
        throw FileError(QStringLiteral("无法读取该EXCEL文件：文件中没有工作表"));
    }
    const qint64 maxCells = limits().cells;
    Sheet out;
    int row = 0;
    int depth = 0;
    while (r.next()) {
        if (r.xml.isEndElement()) {
            if (depth-- == 0)
                break;
            continue;
        }
        if (!r.xml.isStartElement())
            continue;
        ++depth;
        if (r.xml.name() != QLatin1String("table-row")) {
            // Columns, groups and headers hold rows or nothing; anything else is passed over.
            const auto name = r.xml.name();
            if (name != QLatin1String("table-row-group") && name != QLatin1String("table-header-rows")
                && name != QLatin1String("table-rows")) {
                r.xml.skipCurrentElement();
                --depth;
            }
            continue;
        }
        const int rowRepeat = qMax(1, odsAttribute(r.xml.attributes(), QLatin1String("number-rows-repeated"), QLatin1String("table")).toInt());
        const QList<QPair<int, Cell>> cells = readOdsRow(r, rowRepeat, maxCells);
        if (!cells.isEmpty())
            putOdsRow(out, cells, row, rowRepeat, maxCells, rowRead);
        row += rowRepeat;
        --depth;
    }
    r.finish();
    return out;
}

Format formatOf(const Package &package, const QByteArray &mimetype)
{
    if (mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        return Format::Ods;
    if (package.has(QStringLiteral("[Content_Types].xml")) || package.has(QStringLiteral("xl/workbook.xml")))
        return Format::Xlsx;
    if (mimetype.isEmpty() && package.has(QStringLiteral("content.xml")))
        return Format::Ods;
    return Format::Unknown;
}

QByteArray mimetypeOf(Package &package)
{
    const zip_int64_t i = package.index(QStringLiteral("mimetype"));
    if (i < 0)
        return QByteArray();
    zip_file_t *f = zip_fopen_index(package.zip(), zip_uint64_t(i), 0);
    if (!f)
        return QByteArray();
    char buffer[128];
    const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
    zip_fclose(f);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

} // namespace

Format detectPackage(const QByteArray &content)
{
    try {
        Package package(QString(), content);
        return formatOf(package, mimetypeOf(package));
    } catch (const FileError &) {
        return Format::Unknown;
    }
}

Sheet readPackage(const QString &path, const QByteArray &content, const std::function<void(int)> &rowRead)
{
    Package package(path, content);
    // A zip bomb, or a workbook too big to import, is refused before a byte of it is unpacked.
    if (package.unpackedSize() > limits().unpackedBytes)
        tooLarge(package.unpackedSize(), limits().unpackedBytes);
    switch (formatOf(package, mimetypeOf(package))) {
    case Format::Xlsx:
        return readXlsx(package, rowRead);
    case Format::Ods:
        return readOds(package, rowRead);
    default:
        throw FileError(QStringLiteral("无法读取该EXCEL文件：文件不是EXCEL工作簿（.xls、.xlsx 或 .ods）"));
    }
}

} // namespace Workbook::Xml
