// Template files: the XML reader and writer and the look-ups by name.
// Unknown elements and attributes are skipped, so older programs read newer files.
#include "report/ReportTemplate.h"

#include "Errors.h"
#include "text/NumberText.h"

#include <QFile>
#include <QPageSize>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Indexed by ReportBand::Type, so the order must follow the enum. These strings are what the files
// hold, and a band whose type name is not found keeps the default MasterData.
const char *const TypeNames[] = { "reportTitle", "pageHeader", "columnHeader", "masterData", "detailHeader", "detailData",
                                  "detailFooter", "masterFooter", "groupHeader", "groupFooter", "pageFooter", "reportSummary" };
// Indexed by ReportObject::Kind and used as the object's element name. fromXml scans this table up
// to Barcode, so a new kind needs its name appended here in enum order.
const char *const KindNames[] = { "memo", "line", "rect", "picture", "barcode" };

QString num(double v)
{
    return NumberText::format(v);
}

// A missing, empty or unparsable attribute all give def. For example, width="abc" on a page reads
// as 210.
double numAttr(const QXmlStreamAttributes &a, const char *name, double def)
{
    double v = def;
    const QString text = a.value(QLatin1String(name)).toString();
    if (!text.isEmpty() && !NumberText::parse(text, &v))
        return def;
    return v;
}

// Only "1" and "true" count as on, so "yes" or "0" read as false. Only a missing or empty
// attribute falls back to def, which matters for wrap, whose default is true.
bool boolAttr(const QXmlStreamAttributes &a, const char *name, bool def)
{
    const QString text = a.value(QLatin1String(name)).toString();
    return text.isEmpty() ? def : text == QLatin1String("1") || text == QLatin1String("true");
}

// Horizontal part first, then vertical. AlignRight|AlignTop gives "right|top", and plain
// left/vcenter is written out as "left|vcenter". When both centre and right bits are set, centre
// wins.
QString alignName(Qt::Alignment al)
{
    QStringList parts;
    parts << (al & Qt::AlignHCenter ? QStringLiteral("center") : al & Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("left"));
    parts << (al & Qt::AlignTop ? QStringLiteral("top") : al & Qt::AlignBottom ? QStringLiteral("bottom") : QStringLiteral("vcenter"));
    return parts.join(QLatin1Char('|'));
}

// Parts that are not recognised, including "left" and "vcenter", leave the defaults in place, and
// a later part overrides an earlier one on the same axis. An empty text gives
// AlignLeft|AlignVCenter.
Qt::Alignment alignFromName(const QString &text)
{
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    for (const QString &p : text.split(QLatin1Char('|'))) {
        if (p == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (p == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (p == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (p == QLatin1String("bottom"))
            v = Qt::AlignBottom;
    }
    return h | v;
}

// Sides are written in a fixed order, e.g. AllSides gives "left|top|right|bottom". Zero gives an
// empty string, which is why writeObject omits the attribute then.
QString framesName(int frames)
{
    QStringList parts;
    if (frames & ReportObject::LeftSide)
        parts << QStringLiteral("left");
    if (frames & ReportObject::TopSide)
        parts << QStringLiteral("top");
    if (frames & ReportObject::RightSide)
        parts << QStringLiteral("right");
    if (frames & ReportObject::BottomSide)
        parts << QStringLiteral("bottom");
    return parts.join(QLatin1Char('|'));
}

// Unknown names are ignored and an empty text gives 0, so a missing frame attribute means no
// sides.
int framesFromName(const QString &text)
{
    int f = 0;
    for (const QString &p : text.split(QLatin1Char('|'))) {
        if (p == QLatin1String("left"))
            f |= ReportObject::LeftSide;
        else if (p == QLatin1String("top"))
            f |= ReportObject::TopSide;
        else if (p == QLatin1String("right"))
            f |= ReportObject::RightSide;
        else if (p == QLatin1String("bottom"))
            f |= ReportObject::BottomSide;
    }
    return f;
}

// Attributes written only when they say something: a flag that is on, a text that is not empty.
void writeFlag(QXmlStreamWriter &w, const char *name, bool on)
{
    // Since an off flag is never written, readers must default these names to false.
    if (on)
        w.writeAttribute(QLatin1String(name), QStringLiteral("1"));
}

void writeText(QXmlStreamWriter &w, const char *name, const QString &text)
{
    if (!text.isEmpty())
        w.writeAttribute(QLatin1String(name), text);
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    // Built once and compared against, so frameWidth and color are written only when they differ
    // from the struct defaults that readObject starts from.
    static const ReportObject defaults;
    w.writeStartElement(QLatin1String(KindNames[o.kind]));
    writeText(w, "name", o.name);
    // The rectangle is always written, even at zero, and read back with 0 for any missing
    // coordinate.
    w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
    w.writeAttribute(QStringLiteral("w"), num(o.rect.width()));
    w.writeAttribute(QStringLiteral("h"), num(o.rect.height()));
    if (o.kind == ReportObject::Memo) {
        // Font and size are written for every memo; other kinds never carry them and read back
        // with the struct defaults.
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
        writeFlag(w, "bold", o.bold);
        writeFlag(w, "italic", o.italic);
        writeFlag(w, "underline", o.underline);
        w.writeAttribute(QStringLiteral("align"), alignName(o.alignment));
        // Written as 0 or 1 rather than with writeFlag, because the reader defaults wrap to true
        // and an omitted false would come back on.
        w.writeAttribute(QStringLiteral("wrap"), o.wordWrap ? QStringLiteral("1") : QStringLiteral("0"));
        writeText(w, "numberFormat", o.numberFormat);
        writeText(w, "dateFormat", o.dateFormat);
    }
    if (o.frames)
        w.writeAttribute(QStringLiteral("frame"), framesName(o.frames));
    if (o.frameWidth != defaults.frameWidth)
        w.writeAttribute(QStringLiteral("frameWidth"), num(o.frameWidth));
    if (o.color != defaults.color)
        w.writeAttribute(QStringLiteral("color"), o.color.name());
    // An invalid fill means no fill, so it is written only when valid; name() gives #rrggbb
    // without alpha.
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    // The element body carries picture bytes as base64, or the memo or barcode text; lines and
    // rectangles have no body.
    if (o.kind == ReportObject::Picture)
        w.writeCharacters(QString::fromLatin1(o.image.toBase64()));
    else if (o.kind == ReportObject::Memo || o.kind == ReportObject::Barcode)
        w.writeCharacters(o.text);
    w.writeEndElement();
}

ReportObject readObject(QXmlStreamReader &r, ReportObject::Kind kind)
{
    const QXmlStreamAttributes a = r.attributes();
    // Starting from a default object lets every absent attribute keep the struct's default value.
    ReportObject o;
    o.kind = kind;
    o.name = a.value(QLatin1String("name")).toString();
    o.rect = QRectF(numAttr(a, "x", 0), numAttr(a, "y", 0), numAttr(a, "w", 0), numAttr(a, "h", 0));
    if (a.hasAttribute(QLatin1String("font")))
        o.fontFamily = a.value(QLatin1String("font")).toString();
    o.fontSize = numAttr(a, "size", o.fontSize);
    o.bold = boolAttr(a, "bold", false);
    o.italic = boolAttr(a, "italic", false);
    o.underline = boolAttr(a, "underline", false);
    if (a.hasAttribute(QLatin1String("align")))
        o.alignment = alignFromName(a.value(QLatin1String("align")).toString());
    o.wordWrap = boolAttr(a, "wrap", true);
    o.frames = framesFromName(a.value(QLatin1String("frame")).toString());
    o.frameWidth = numAttr(a, "frameWidth", o.frameWidth);
    if (a.hasAttribute(QLatin1String("color")))
        o.color = QColor(a.value(QLatin1String("color")).toString());
    if (a.hasAttribute(QLatin1String("fill")))
        o.fill = QColor(a.value(QLatin1String("fill")).toString());
    o.numberFormat = a.value(QLatin1String("numberFormat")).toString();
    o.dateFormat = a.value(QLatin1String("dateFormat")).toString();
    // This consumes everything up to the element's end tag, skipping any nested elements, so the
    // caller's next readNextStartElement moves on to the following sibling.
    const QString body = r.readElementText(QXmlStreamReader::SkipChildElements);
    if (kind == ReportObject::Picture)
        o.image = QByteArray::fromBase64(body.trimmed().toLatin1());
    else
        o.text = body;
    return o;
}

} // namespace

QString ReportBand::typeName(Type type)
{
    // No range check: type must be a valid enum value.
    return QLatin1String(TypeNames[type]);
}

// The match is case-sensitive. On no match *type is left unchanged and false is returned.
bool ReportBand::typeFromName(const QString &name, Type *type)
{
    for (int i = 0; i <= ReportSummary; ++i)
        if (name == QLatin1String(TypeNames[i])) {
            *type = Type(i);
            return true;
        }
    return false;
}

QSizeF ReportPage::size() const
{
    // paper is kept in portrait; a landscape 210×297 page gives 297×210.
    return orientation == QPageLayout::Landscape ? paper.transposed() : paper;
}

QPageLayout ReportPage::layout() const
{
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter), orientation, margins, QPageLayout::Millimeter);
}

// The inverse of layout(), taking size and margins in millimetres.
void ReportPage::setLayout(const QPageLayout &layout)
{
    paper = layout.pageSize().size(QPageSize::Millimeter);
    orientation = layout.orientation();
    margins = layout.margins(QPageLayout::Millimeter);
}

QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // fromXml does not read this attribute.
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (const ReportPage &p : pages) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("width"), num(p.paper.width()));
        w.writeAttribute(QStringLiteral("height"), num(p.paper.height()));
        w.writeAttribute(QStringLiteral("orientation"),
                         p.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("left"), num(p.margins.left()));
        w.writeAttribute(QStringLiteral("top"), num(p.margins.top()));
        w.writeAttribute(QStringLiteral("right"), num(p.margins.right()));
        w.writeAttribute(QStringLiteral("bottom"), num(p.margins.bottom()));
        for (const ReportBand &b : p.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("name"), b.name);
            w.writeAttribute(QStringLiteral("type"), ReportBand::typeName(b.type));
            w.writeAttribute(QStringLiteral("height"), num(b.height));
            writeFlag(w, "stretch", b.stretch);
            writeFlag(w, "newPage", b.newPage);
            writeFlag(w, "everyPage", b.printOnEveryPage);
            writeText(w, "dataset", b.dataset);
            writeText(w, "masterField", b.masterField);
            writeText(w, "detailField", b.detailField);
            writeText(w, "condition", b.condition);
            for (const ReportObject &o : b.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Each level skips elements it does not know, with their content. Any XML error discards
// everything read so far and returns an empty template. Because a valid file with no pages is also
// empty, callers tell failure apart only through error.
ReportTemplate ReportTemplate::fromXml(const QByteArray &xml, QString *error)
{
    ReportTemplate t;
    QXmlStreamReader r(xml);
    // False when the document has no root element or fails to parse before one.
    if (!r.readNextStartElement() || r.name() != QLatin1String("report")) {
        if (error)
            *error = QStringLiteral("不是报表模板");
        return {};
    }
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("page")) {
            r.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes pa = r.attributes();
        ReportPage page;
        // Missing page attributes give an A4 portrait page with 10 mm margins, the same as the
        // ReportPage defaults.
        page.paper = QSizeF(numAttr(pa, "width", 210), numAttr(pa, "height", 297));
        // Any orientation other than exactly "landscape" reads as portrait.
        page.orientation = pa.value(QLatin1String("orientation")) == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                                  : QPageLayout::Portrait;
        page.margins = QMarginsF(numAttr(pa, "left", 10), numAttr(pa, "top", 10), numAttr(pa, "right", 10), numAttr(pa, "bottom", 10));
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("band")) {
                r.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes ba = r.attributes();
            ReportBand band;
            band.name = ba.value(QLatin1String("name")).toString();
            // The result is ignored, so an unknown or missing type leaves the band as MasterData.
            ReportBand::typeFromName(ba.value(QLatin1String("type")).toString(), &band.type);
            band.height = numAttr(ba, "height", band.height);
            band.stretch = boolAttr(ba, "stretch", false);
            band.newPage = boolAttr(ba, "newPage", false);
            band.printOnEveryPage = boolAttr(ba, "everyPage", false);
            band.dataset = ba.value(QLatin1String("dataset")).toString();
            band.masterField = ba.value(QLatin1String("masterField")).toString();
            band.detailField = ba.value(QLatin1String("detailField")).toString();
            band.condition = ba.value(QLatin1String("condition")).toString();
            while (r.readNextStartElement()) {
                int kind = -1;
                for (int i = 0; i <= ReportObject::Barcode; ++i)
                    if (r.name() == QLatin1String(KindNames[i]))
                        kind = i;
                // An element whose name is not in KindNames is skipped with its children.
                if (kind < 0)
                    r.skipCurrentElement();
                else
                    band.objects << readObject(r, ReportObject::Kind(kind));
            }
            page.bands << band;
        }
        t.pages << page;
    }
    // This catches malformed XML anywhere in the file, not only at the root.
    if (r.hasError()) {
        if (error)
            *error = r.errorString();
        return {};
    }
    return t;
}

// Failure is detected through a non-empty message, so a well-formed report with no pages loads as
// an empty template without throwing.
ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取文件：") + path);
    QString why;
    ReportTemplate t = fromXml(f.readAll(), &why);
    if (!why.isEmpty())
        throw FileError(QStringLiteral("报表模板格式不正确：") + path + QLatin1Char('\n') + why);
    return t;
}

void ReportTemplate::save(const QString &path) const
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit())
        throw FileError(QStringLiteral("无法写入文件：") + path);
}

// The comparison is case-insensitive and the first match in page, band, object order wins. The
// pointer is into the lists and stays valid only while they are not changed.
ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (ReportPage &p : pages)
        for (ReportBand &b : p.bands)
            for (ReportObject &o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
    return nullptr;
}

const ReportObject *ReportTemplate::findObject(const QString &name) const
{
    // Reuses the non-const search, which only reads.
    return const_cast<ReportTemplate *>(this)->findObject(name);
}

// Same search order and case-insensitive rule as findObject; a duplicate band name later in the
// template is never found.
ReportBand *ReportTemplate::findBand(const QString &name)
{
    for (ReportPage &p : pages)
        for (ReportBand &b : p.bands)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}
