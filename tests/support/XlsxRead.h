// Reads back a written .xlsx in tests: the zip's parts inflated with zlib, and the first sheet's
// cells with their kind, their number format and whether their own or their column's format is
// text ("@"), their alignment and wrapping, and the sheet's column widths, row heights and merged
// ranges.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace XlsxRead {

// The parts of a zip file by name; empty when it is not one.
inline QHash<QString, QByteArray> unzip(const QString &path)
{
    QHash<QString, QByteArray> parts;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return parts;
    const QByteArray zip = f.readAll();
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return parts;
    qsizetype at = u32(end + 16);
    for (int i = 0, n = u16(end + 10); i < n; ++i) {
        const quint16 method = u16(at + 10);
        const quint32 packed = u32(at + 20), size = u32(at + 24);
        const quint16 nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray out(int(size), Qt::Uninitialized);
        if (method == 0) {
            out = zip.mid(data, packed);
        } else {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        }
        parts.insert(name, out);
        at += 46 + nameLength + extra + comment;
    }
    return parts;
}

struct Cell {
    QString kind;     // "s" text, "n" number, "b" Boolean
    QString value;
    bool textFormat = false;
    QString format;   // the cell's own number format ("0.00", "@"); empty for the general one
    QString horizontal; // "center", "right", "left"; empty for the general alignment
    bool wrap = false;
};

// Cells by their reference ("A1"); an empty map when the file cannot be read.
inline QHash<QString, Cell> firstSheet(const QString &path)
{
    const auto parts = unzip(path);
    // Styles whose number format is text: builtin 49 is "@".
    QList<bool> textStyles;
    QList<QString> styleFormats;
    QList<QPair<QString, bool>> styleAlignments; // horizontal, wrapped
    {
        QHash<QString, QString> formats{ { "1", "0" }, { "2", "0.00" }, { "3", "#,##0" }, { "4", "#,##0.00" }, { "49", "@" } };
        QXmlStreamReader x(parts.value(QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                formats.insert(x.attributes().value(QLatin1String("numFmtId")).toString(),
                               x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                textStyles << (x.attributes().value(QLatin1String("numFmtId")) == QLatin1String("49"));
                styleFormats << formats.value(x.attributes().value(QLatin1String("numFmtId")).toString());
                styleAlignments << qMakePair(QString(), false);
            } else if (inXfs && x.isStartElement() && x.name() == QLatin1String("alignment") && !styleAlignments.isEmpty()) {
                styleAlignments.last() = qMakePair(x.attributes().value(QLatin1String("horizontal")).toString(),
                                                   x.attributes().value(QLatin1String("wrapText")) == QLatin1String("1"));
            }
        }
    }
    // Texts kept once in the shared table are named in their cells by their place in it.
    QStringList shared;
    {
        QXmlStreamReader x(parts.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << QString();
            else if (x.isStartElement() && x.name() == QLatin1String("t") && !shared.isEmpty())
                shared.last() += x.readElementText();
        }
    }
    QHash<QString, Cell> cells;
    QList<QPair<int, int>> textColumns;
    bool sharedText = false;
    QXmlStreamReader x(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("col")) {
            if (textStyles.value(x.attributes().value(QLatin1String("style")).toInt()))
                textColumns << qMakePair(x.attributes().value(QLatin1String("min")).toInt(),
                                         x.attributes().value(QLatin1String("max")).toInt());
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            const QString t = x.attributes().value(QLatin1String("t")).toString();
            const int style = x.attributes().value(QLatin1String("s")).toInt();
            sharedText = t == QLatin1String("s");
            cell = Cell{ t == QLatin1String("b") ? QStringLiteral("b") : t.isEmpty() || t == QLatin1String("n") ? QStringLiteral("n") : QStringLiteral("s"),
                         QString(), textStyles.value(style), styleFormats.value(style),
                         styleAlignments.value(style).first, styleAlignments.value(style).second };
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            cell.value += x.readElementText();
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            if (sharedText)
                cell.value = shared.value(cell.value.toInt());
            cells.insert(ref, cell);
        }
    }
    // A cell without a style of its own takes its column's.
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        int column = 0;
        for (const QChar c : it.key()) {
            if (!c.isLetter())
                break;
            column = column * 26 + (c.unicode() - 'A' + 1);
        }
        for (const auto &range : textColumns)
            if (column >= range.first && column <= range.second)
                it->textFormat = true;
    }
    return cells;
}

// The first sheet's column widths, in the workbook's character widths, by column letter ("A").
inline QHash<QString, double> firstSheetWidths(const QString &path)
{
    QHash<QString, double> widths;
    QXmlStreamReader x(unzip(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("col"))
            continue;
        for (int c = x.attributes().value(QLatin1String("min")).toInt(); c <= x.attributes().value(QLatin1String("max")).toInt(); ++c) {
            QString letters;
            for (int n = c; n > 0; n = (n - 1) / 26)
                letters.prepend(QChar('A' + (n - 1) % 26));
            widths.insert(letters, x.attributes().value(QLatin1String("width")).toDouble());
        }
    }
    return widths;
}

// The first sheet's row heights in points, by row number from 1; rows of the default height are absent.
inline QHash<int, double> firstSheetRowHeights(const QString &path)
{
    QHash<int, double> heights;
    QXmlStreamReader x(unzip(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row") && x.attributes().hasAttribute(QLatin1String("ht")))
            heights.insert(x.attributes().value(QLatin1String("r")).toInt(), x.attributes().value(QLatin1String("ht")).toDouble());
    }
    return heights;
}

// The first sheet's merged ranges as written ("A1:E1").
inline QStringList firstSheetMerges(const QString &path)
{
    QStringList merges;
    QXmlStreamReader x(unzip(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("mergeCell"))
            merges << x.attributes().value(QLatin1String("ref")).toString();
    }
    return merges;
}

} // namespace XlsxRead
