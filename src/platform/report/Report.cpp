// The report runtime: loading and saving, the band layout that turns a template and its
// datasets into pages, and painting, printing and PDF output of those pages (Excel: ReportXlsx.cpp).
#include "report/Report.h"

#include "Errors.h"
#include "report/Code128.h"
#include "report/ReportExpr.h"
#include "report/FigureText.h"
#include "report/ScaledText.h"
#include "text/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTime>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <cmath>

namespace {

// Text keeps this distance from the memo's edges, in millimetres.
const double InsetX = 0.5;
const double InsetY = 0.3;

QFont memoFont(const ReportObject &o)
{
    QFont f(o.fontFamily);
    f.setPointSizeF(o.fontSize > 0 ? o.fontSize : 10);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    return f;
}

int textFlags(const ReportObject &o)
{
    return int(o.alignment) | (o.wordWrap ? Qt::TextWordWrap : 0);
}

// Measured at 254 dpi: ten pixels to the millimetre.
const QImage &referenceDevice()
{
    static QImage reference = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    return reference;
}

// Height in millimetres that the memo's text needs at its width.
double measureText(const QFontMetricsF &fm, const ReportObject &o, const QString &text)
{
    const double width = qMax(1.0, (o.rect.width() - 2 * InsetX) * 10);
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), textFlags(o), text);
    return r.height() / 10 + 2 * InsetY;
}

// Advances of printable ASCII and the common Chinese characters in one font on the reference
// device, so that the width of a plain line is a sum instead of a layout. It keeps no font, as a
// cache of it may outlive the application's fonts: a Chinese character not met before is measured
// in the font the caller gives.
class PlainAdvances
{
public:
    explicit PlainAdvances(const QFontMetricsF &fm)
    {
        for (int c = 0; c < 128; ++c)
            m_advance[c] = c >= 0x20 && c < 0x7f ? fm.horizontalAdvance(QChar(c)) : -1;
    }
    double ascii(char c) const { return m_advance[int(c)]; }
    // The plain width of a line in `font`, with `kinds` 1 for Latin characters, 2 for Chinese ones,
    // 3 for both; -1 (and kinds 0) for a long text or one with any other character.
    double width(const QString &text, const QFont &font, int *kinds = nullptr)
    {
        int seen = 0;
        double width = text.size() < 200 ? 0 : -1;
        for (qsizetype i = 0; width >= 0 && i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            double advance = -1;
            if (u < 128) {
                advance = m_advance[u];
                seen |= 1;
            } else if (u >= CjkFirst && u <= CjkLast) {
                advance = cjkAdvance(u, font);
                seen |= 2;
            }
            width = advance < 0 ? -1 : width + advance;
        }
        if (kinds)
            *kinds = width < 0 ? 0 : seen;
        return width;
    }

private:
    static constexpr char16_t CjkFirst = 0x4e00, CjkLast = 0x9fff;

    double cjkAdvance(char16_t u, const QFont &font)
    {
        if (m_cjk.isEmpty())
            m_cjk.fill(-1, CjkLast - CjkFirst + 1);
        float &a = m_cjk[u - CjkFirst];
        if (a < 0)
            a = float(QFontMetricsF(font, &referenceDevice()).horizontalAdvance(QChar(u))) * 1.001f;
        return a;
    }

    double m_advance[128];
    QList<float> m_cjk;
};

// The heights of one memo's texts. A list prints the same few fonts and widths on every row and
// most of its texts are short: a line of plain ASCII that plainly fits has the height of one line
// of the font, and other texts are measured once each.
class TextMeasure
{
public:
    explicit TextMeasure(const ReportObject &o) : m_object(o), m_font(memoFont(o)), m_fm(m_font, &referenceDevice()), m_plain(m_fm)
    {
        // Kerning and rounding may add a little to the plain sum of advances.
        m_room = qMax(1.0, (o.rect.width() - 2 * InsetX) * 10) * 0.97 - 2;
        // A line's height follows the fonts its characters come from: Latin, Chinese, or both.
        m_oneLine[1] = measureText(m_fm, o, QStringLiteral("0"));
        m_oneLine[2] = measureText(m_fm, o, QStringLiteral("中"));
        m_oneLine[3] = measureText(m_fm, o, QStringLiteral("中0"));
        for (char c = '1'; c <= '9'; ++c)
            m_sameDigits = m_sameDigits && m_plain.ascii(c) == m_plain.ascii('0');
    }

    double height(const QString &text)
    {
        if (text.isEmpty()) {
            if (m_empty < 0)
                m_empty = measureText(m_fm, m_object, text);
            return m_empty;
        }
        // Digits of one width lay out alike whatever they are: codes and numbers of one length
        // are measured once.
        if (m_sameDigits && text.size() < 64 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; })) {
            double &h = m_digits[text.size()];
            if (h <= 0)
                h = measureText(m_fm, m_object, text);
            return h;
        }
        int kinds = 0;
        const double width = m_plain.width(text, m_font, &kinds);
        if (kinds && width <= m_room)
            return m_oneLine[kinds];
        auto found = m_known.constFind(text);
        if (found != m_known.cend())
            return found.value();
        if (m_known.size() > 20000)
            m_known.clear();
        const double h = measureText(m_fm, m_object, text);
        m_known.insert(text, h);
        return h;
    }

private:
    ReportObject m_object;
    QFont m_font;
    QFontMetricsF m_fm;
    PlainAdvances m_plain;
    double m_room;
    double m_oneLine[4] = {};
    double m_empty = -1;
    bool m_sameDigits = true;
    double m_digits[64] = {};
    QHash<QString, double> m_known;
};

// Measures in reference pixels at ten times the size: a hundred to the millimetre.
PlainAdvances &plainAdvances(const QFont &font)
{
    // Pages are drawn on one thread at a time, but a cache of another thread must not be shared.
    thread_local QHash<QString, std::shared_ptr<PlainAdvances>> known;
    const QString key = font.key();
    auto found = known.constFind(key);
    if (found == known.cend()) {
        if (known.size() > 64)
            known.clear();
        found = known.insert(key, std::make_shared<PlainAdvances>(QFontMetricsF(font, &referenceDevice())));
    }
    return *found.value();
}

// Whether the text in this font (scaled up) and with these flags fits a room of the given width and
// height in hundredths of a millimetre; one line always fits the height.
bool textFits(const QFont &font, int flags, const QString &text, double width, double height)
{
    if (!text.contains(QLatin1Char('\n'))) {
        // Kerning and rounding may add a little to the plain sum of advances.
        const double plain = plainAdvances(font).width(text, font);
        if (plain >= 0 && plain <= width * 0.97 - 2)
            return true;
    }
    const QFontMetricsF fm(font, &referenceDevice());
    const QRectF need = fm.boundingRect(QRectF(0, 0, width, 1e6), flags, text);
    // A stretched row is made tall enough at the memo's own size, where the font's pixel size is
    // rounded and a line may come out up to a reference pixel shorter: such a row holds its lines.
    const double rounding = ScaledText::Scale * std::ceil(need.height() / fm.lineSpacing());
    return need.width() <= width + 0.5 && need.height() <= qMax(height, fm.height()) + 0.5 + rounding;
}

// A format's decimals are the fewest shown: a value keeps the decimals it has in the books, so a
// price of 0.0125 under "0.00" is not printed as 0.01.
QString formatNumber(double v, const QString &pattern)
{
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < pattern.size() && (pattern.at(i) == QLatin1Char('0') || pattern.at(i) == QLatin1Char('#')); ++i)
            ++decimals;
    // Made from what the double holds, so a 13-digit total shows no binary noise.
    QString text = NumberText::figure(v, decimals);
    if (pattern.contains(QLatin1Char(','))) {
        const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        const int point = int(text.indexOf(QLatin1Char('.')));
        for (int i = (point < 0 ? int(text.size()) : point) - 3; i > start; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    return text;
}

QString cellText(const QVariant &v, const ReportObject &o)
{
    const int t = v.typeId();
    if (!o.numberFormat.isEmpty()
        && (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Float))
        return formatNumber(v.toDouble(), o.numberFormat);
    if (!o.dateFormat.isEmpty()) {
        if (t == QMetaType::QDate)
            return v.toDate().toString(o.dateFormat);
        if (t == QMetaType::QDateTime)
            return v.toDateTime().toString(o.dateFormat);
        if (t == QMetaType::QString) {
            // Dates are stored as text: yyyy-MM-dd, with or without the time. A stored day in the
            // stored form is already its own text.
            const QString s = v.toString().trimmed();
            if (s.size() == 10 && o.dateFormat == QLatin1String("yyyy-MM-dd") && QDate::fromString(s, Qt::ISODate).isValid())
                return s;
            QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid())
                return dt.toString(o.dateFormat);
        }
    }
    return ReportExpr::toText(v);
}

// The memo's text as it shows: its expressions evaluated and formatted.
QString expandText(const QString &text, const ReportObject &o, const std::function<QVariant(const QString &)> &eval)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    for (const ReportExpr::Segment &s : ReportExpr::split(text))
        out += s.expression ? cellText(eval(s.text), o) : s.text;
    return out;
}

bool isSumCall(const ReportExpr::Node &n)
{
    return n.kind == ReportExpr::Node::Call && n.text.compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0;
}

// Whether an expression reads nothing but page and clock variables.
bool variablesOnly(const ReportExpr::NodePtr &node)
{
    if (!node)
        return true;
    if (node->kind == ReportExpr::Node::Field || isSumCall(*node))
        return false;
    for (const ReportExpr::NodePtr &a : node->args)
        if (!variablesOnly(a))
            return false;
    return true;
}

bool mentionsTotalPages(const QString &text)
{
    return text.contains(QLatin1String("totalpages"), Qt::CaseInsensitive);
}

// The variables every memo may print: the page, the page count, the date and the time (a
// lower-case name); null for any other name.
QVariant pageVariable(const QString &n, int page, int total)
{
    if (n == QLatin1String("page#") || n == QLatin1String("page"))
        return page;
    if (n == QLatin1String("totalpages#") || n == QLatin1String("totalpages"))
        return total;
    if (n == QLatin1String("date"))
        return QDate::currentDate();
    if (n == QLatin1String("time"))
        return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return QVariant();
}

// The page variables of a memo whose text is made when its page is read.
class PageVariables : public ReportExpr::Context
{
public:
    PageVariables(int page, int total) : m_page(page), m_total(total) {}
    QVariant field(const QString &, const QString &) override { return QVariant(); }
    QVariant sum(const ReportExpr::NodePtr &, const QString &) override { return QVariant(); }
    QVariant variable(const QString &name) override { return pageVariable(name.toLower(), m_page, m_total); }

private:
    int m_page;
    int m_total;
};

// A placed object as it is packed into a page's bytes: the object, its rectangle, and its text
// (none when it is the object's own text, or made when read for a memo of page variables).
// Only the top and height change from the template object's rectangle.
struct PackedHead {
    qint32 object; // with NumberMark when the text is one number
    qint32 length;
    double top, height;
};
const qint32 OwnText = -1;
const qint32 PageText = -2;
const qint32 NumberMark = 0x40000000;

class Engine : public ReportExpr::Context
{
public:
    // TextsOnly makes the texts and nothing more; Breaks measures and breaks pages but keeps no
    // object; Store keeps every page.
    enum Mode { TextsOnly, Breaks, Store };

    Engine(ReportTemplate &t, const QMap<QString, ReportDataSet *> &sets, const std::function<void(int)> &pageBegin,
           const Report::Progress &progress)
        : m_t(t), m_sets(sets), m_pageBegin(pageBegin), m_progress(progress)
    {
    }

    // Lays out the pages into `pages`, which it fills as it goes; `ready` hears of each page complete.
    void run(Mode mode, int totalPages, QList<PreparedPage> *pages, const std::function<void(int)> &ready = {});

    // The template's objects that the pages place, as they stood when first placed.
    const QList<ReportObject> &objects() const { return m_objects; }
    // Whether a memo showing the total pages needs the count before its page is laid out.
    static bool needsCount(const ReportTemplate &t);

    QVariant field(const QString &link, const QString &name) override
    {
        ReportDataSet *ds = set(link);
        return ds ? ds->value(name) : QVariant();
    }

    // Each field of the template is looked up once: its dataset and column.
    QVariant fieldOf(const ReportExpr::Node &n) override;
    QVariant variable(const QString &name) override;
    QVariant sum(const ReportExpr::NodePtr &expr, const QString &bandName) override;

private:
    // A memo's text taken apart once, with the measure of its font and width.
    struct Piece {
        bool expression;
        QString text;
        ReportExpr::NodePtr node;
    };
    struct Compiled {
        QString source;
        bool expressions = false;
        bool deferred = false;
        bool constantNumber = false; // a text without expressions that reads as a number
        QList<Piece> pieces;
        std::shared_ptr<TextMeasure> measure;
    };
    struct Resolved {
        ReportDataSet *set;
        int column;
    };
    // An object as a band places it.
    struct Placed {
        QRectF rect;
        QString text;
        bool number = false;
    };
    // A Sum of the template, added up as the rows of its band print: over the report, the page,
    // the group and the master row; exact at the books' unit, so 300,000 rows of cents add to cents.
    struct Total {
        const ReportExpr::Node *expr;
        ReportExpr::NodePtr node;
        const ReportBand *target;
        NumberText::ExactSum report, page, group, parent;
    };

    ReportTemplate &m_t;
    const QMap<QString, ReportDataSet *> &m_sets;
    const std::function<void(int)> &m_pageBegin;
    const Report::Progress &m_progress;
    Mode m_mode = Store;
    QList<PreparedPage> *m_pages = nullptr;
    std::function<void(int)> m_ready;
    int m_pageCount = 0;
    std::vector<char> m_pageBytes; // the page being laid out; its capacity serves every page
    QList<ReportObject> m_objects;
    QHash<const ReportObject *, int> m_objectIndex;
    QHash<const ReportObject *, Compiled> m_compiled;
    QHash<const ReportExpr::Node *, Resolved> m_fields;
    QHash<QString, ReportDataSet *> m_linkSets;
    int m_totalPages = 0;
    ReportPage *m_page = nullptr;
    const ReportBand *m_band = nullptr;
    bool m_firstPage = true;
    bool m_inPageStart = false;
    bool m_pageHasBody = false;
    double m_y = 0;
    double m_bottom = 0;
    QList<const ReportBand *> m_repeat; // open headers that repeat on each page
    QList<Total> m_totals;
    QHash<const ReportBand *, QList<int>> m_totalsOf; // the totals each data band adds to
    QHash<QString, int> m_lines;
    QHash<QString, ReportExpr::NodePtr> m_parsed;

    static bool isData(const ReportBand &b)
    {
        return b.type == ReportBand::MasterData || b.type == ReportBand::DetailData;
    }

    // A memo of page variables whose height does not follow its text is made when its page is read.
    static bool deferrable(const ReportBand &b, const ReportObject &o);

    ReportDataSet *set(const QString &link)
    {
        auto found = m_linkSets.constFind(link);
        if (found == m_linkSets.cend())
            found = m_linkSets.insert(link, m_sets.value(link.toLower()));
        return found.value();
    }

    const ReportBand *findBand(const QString &name) const;
    const ReportBand *sumTarget(const ReportExpr::NodePtr &expr, const QString &bandName) const;
    QList<const ReportBand *> bands(ReportBand::Type type) const;
    ReportExpr::NodePtr parsed(const QString &expression);

    QVariant eval(const QString &expression)
    {
        return ReportExpr::evaluate(parsed(expression), *this);
    }

    // The memo's text as it is now; a page-begin handler may have changed it since the last row.
    Compiled &compiled(const ReportObject &o, const ReportBand &band);
    // number: whether the text is one number, a single expression's numeric value or a constant.
    QString textOf(const Compiled &c, const ReportObject &o, bool *number);
    // Finds the Sums of the page's memos, so that each adds up its rows as they print.
    void findTotals(const ReportExpr::NodePtr &node);

    void runPage(ReportPage &page);
    void runMaster(const ReportBand &master);
    void runDetails(ReportDataSet *masterSet);
    double footerHeight() const;
    void startPage();
    void finishPage();
    // The band's objects with texts evaluated, placed at the band's top; returns the band's height.
    double layout(const ReportBand &band, QVarLengthArray<Placed, 32> *out);
    void printBand(const ReportBand &band, ReportDataSet *ds = nullptr);
};

void Engine::run(Mode mode, int totalPages, QList<PreparedPage> *pages, const std::function<void(int)> &ready)
{
    m_mode = mode;
    m_pages = pages;
    m_ready = ready;
    m_pageCount = 0;
    m_totalPages = totalPages;
    for (ReportPage &page : m_t.pages)
        runPage(page);
}

bool Engine::needsCount(const ReportTemplate &t)
{
    for (const ReportPage &p : t.pages)
        for (const ReportBand &b : p.bands)
            for (const ReportObject &o : b.objects)
                if (mentionsTotalPages(o.text) && !deferrable(b, o))
                    return true;
    return false;
}

QVariant Engine::fieldOf(const ReportExpr::Node &n)
{
    auto found = m_fields.constFind(&n);
    if (found == m_fields.cend()) {
        ReportDataSet *ds = set(n.link);
        found = m_fields.insert(&n, Resolved{ ds, ds ? ds->fieldIndex(n.text) : -1 });
    }
    const Resolved &r = found.value();
    return r.set && r.column >= 0 ? r.set->value(r.column) : QVariant();
}

QVariant Engine::variable(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("line#") || n == QLatin1String("line"))
        return m_band ? m_lines.value(m_band->name) : 0;
    return pageVariable(n, m_pageCount, m_totalPages);
}

QVariant Engine::sum(const ReportExpr::NodePtr &expr, const QString &bandName)
{
    // A field its set does not hold (one kept from this user) adds up to nothing, not to 0.
    if (expr && expr->kind == ReportExpr::Node::Field && set(expr->link) && set(expr->link)->fieldIndex(expr->text) < 0)
        return QVariant();
    const ReportBand *target = sumTarget(expr, bandName);
    if (!target)
        return 0.0;
    const Total *total = nullptr;
    for (const Total &t : m_totals)
        if (t.expr == expr.get() && t.target == target)
            total = &t;
    if (!total)
        return 0.0;
    if (m_band && m_band->type == ReportBand::PageFooter)
        return total->page.value();
    if (m_band && m_band->type == ReportBand::GroupFooter)
        return total->group.value();
    if (m_band && m_band->type == ReportBand::DetailFooter)
        return total->parent.value();
    return total->report.value();
}

bool Engine::deferrable(const ReportBand &b, const ReportObject &o)
{
    if (o.kind != ReportObject::Memo || (b.stretch && o.wordWrap))
        return false;
    for (const ReportExpr::Segment &s : ReportExpr::split(o.text))
        if (s.expression && !variablesOnly(ReportExpr::parse(s.text)))
            return false;
    return true;
}

const ReportBand *Engine::findBand(const QString &name) const
{
    for (const ReportBand &b : m_page->bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const ReportBand *Engine::sumTarget(const ReportExpr::NodePtr &expr, const QString &bandName) const
{
    if (!bandName.isEmpty())
        return findBand(bandName);
    const QStringList links = ReportExpr::links(expr);
    for (const ReportBand &b : m_page->bands)
        if (isData(b) && (links.isEmpty() || links.contains(b.dataset, Qt::CaseInsensitive)))
            return &b;
    return nullptr;
}

QList<const ReportBand *> Engine::bands(ReportBand::Type type) const
{
    QList<const ReportBand *> out;
    for (const ReportBand &b : m_page->bands)
        if (b.type == type)
            out << &b;
    return out;
}

ReportExpr::NodePtr Engine::parsed(const QString &expression)
{
    auto it = m_parsed.find(expression);
    if (it == m_parsed.end()) {
        // A bad expression prints empty; one too big to take apart stops the report with a message.
        QString error;
        ReportExpr::NodePtr node = ReportExpr::parse(expression, &error);
        if (!node && error.startsWith(ReportExpr::TooComplex))
            throw AppError(QStringLiteral("报表模板太复杂，无法打印：表达式太长或嵌套太深（%1个字符）")
                               .arg(expression.size()));
        it = m_parsed.insert(expression, node);
    }
    return it.value();
}

// The layout loop's own steps stay inline, as they were in the class body.
inline Engine::Compiled &Engine::compiled(const ReportObject &o, const ReportBand &band)
{
    auto found = m_compiled.find(&o);
    if (found != m_compiled.end()
        && ((found->source.constData() == o.text.constData() && found->source.size() == o.text.size()) || found->source == o.text))
        return found.value();
    Compiled c;
    c.source = o.text;
    c.deferred = mentionsTotalPages(o.text) && deferrable(band, o);
    c.expressions = o.text.contains(QLatin1Char('['));
    c.constantNumber = !c.expressions && FigureText::isFigure(o.text);
    if (c.expressions)
        for (const ReportExpr::Segment &seg : ReportExpr::split(o.text))
            c.pieces << Piece{ seg.expression, seg.text, seg.expression ? parsed(seg.text) : ReportExpr::NodePtr() };
    if (found != m_compiled.end())
        c.measure = found->measure;
    return m_compiled.insert(&o, c).value();
}

inline QString Engine::textOf(const Compiled &c, const ReportObject &o, bool *number)
{
    *number = c.constantNumber;
    if (!c.expressions)
        return o.text;
    if (c.pieces.size() == 1 && c.pieces.first().expression) {
        const QVariant v = ReportExpr::evaluate(c.pieces.first().node, *this);
        *number = NumberText::isNumber(v);
        return cellText(v, o);
    }
    QString out;
    for (const Piece &p : c.pieces)
        out += p.expression ? cellText(ReportExpr::evaluate(p.node, *this), o) : p.text;
    return out;
}

void Engine::findTotals(const ReportExpr::NodePtr &node)
{
    if (!node)
        return;
    if (isSumCall(*node) && !node->args.isEmpty() && node->args.at(0)) {
        QString bandName;
        if (node->args.size() > 1 && node->args.at(1)
            && (node->args.at(1)->kind == ReportExpr::Node::Variable || node->args.at(1)->kind == ReportExpr::Node::String))
            bandName = node->args.at(1)->text;
        const ReportExpr::NodePtr &expr = node->args.at(0);
        if (const ReportBand *target = sumTarget(expr, bandName)) {
            bool known = false;
            for (const Total &t : m_totals)
                known = known || (t.expr == expr.get() && t.target == target);
            if (!known) {
                m_totalsOf[target] << int(m_totals.size());
                m_totals << Total{ expr.get(), expr, target, {}, {}, {}, {} };
            }
        }
    }
    for (const ReportExpr::NodePtr &a : node->args)
        findTotals(a);
}

void Engine::runPage(ReportPage &page)
{
    m_page = &page;
    m_band = nullptr;
    m_firstPage = true;
    m_repeat.clear();
    m_lines.clear();
    m_totals.clear();
    m_totalsOf.clear();
    for (const ReportBand &b : page.bands)
        for (const ReportObject &o : b.objects) {
            if (o.kind != ReportObject::Memo && o.kind != ReportObject::Barcode)
                continue;
            for (const Piece &p : compiled(o, b).pieces)
                findTotals(p.node);
        }
    // The first page's headers and page-begin handler see the first row, whatever an earlier
    // pass or print left current.
    const QList<const ReportBand *> masters = bands(ReportBand::MasterData);
    if (!masters.isEmpty())
        if (ReportDataSet *main = set(masters.first()->dataset))
            main->first();
    startPage();
    for (const ReportBand *master : bands(ReportBand::MasterData))
        runMaster(*master);
    for (const ReportBand *b : bands(ReportBand::ReportSummary))
        printBand(*b);
    finishPage();
}

void Engine::runMaster(const ReportBand &master)
{
    ReportDataSet *ds = set(master.dataset);
    // Rows of a set in memory are counted for the progress; a statement's only as they come.
    const qint64 total = ds ? (ds->streamed() ? -1 : qint64(ds->visibleRows().size())) : 1;
    bool more = ds ? ds->first() : master.dataset.isEmpty(); // a band without data prints once
    const QList<const ReportBand *> groupHeaders = bands(ReportBand::GroupHeader);
    const QList<const ReportBand *> groupFooters = bands(ReportBand::GroupFooter);
    QString groupValue;
    qint64 i = 0;
    int previous = -1;
    for (; more; ++i) {
        if (m_progress && i % 500 == 0 && !m_progress(i, total))
            throw ReportCancelled();
        if (i > 0 && master.newPage) {
            // The page ends with the row before; the next page begins with this one.
            const int next = ds ? ds->current() : -1;
            if (ds)
                ds->setCurrent(previous);
            finishPage();
            if (ds)
                ds->setCurrent(next);
            startPage();
        }
        for (const ReportBand *g : groupHeaders) {
            m_band = g;
            const QString value = ReportExpr::toText(eval(g->condition));
            if (i > 0 && value == groupValue)
                continue;
            if (i > 0)
                for (const ReportBand *f : groupFooters)
                    printBand(*f);
            m_repeat.removeAll(g);
            for (Total &t : m_totals)
                t.group = NumberText::ExactSum();
            printBand(*g);
            if (g->printOnEveryPage)
                m_repeat << g;
            groupValue = value;
        }
        printBand(master, ds);
        runDetails(ds);
        if (!ds) {
            ++i; // printed once; its group closes below
            break;
        }
        previous = ds->current();
        more = ds->next();
    }
    if (ds && previous >= 0)
        ds->setCurrent(previous); // the footers see the last row, as they did while it printed
    if (i > 0 && !groupHeaders.isEmpty())
        for (const ReportBand *f : groupFooters)
            printBand(*f);
    m_repeat.clear();
    for (const ReportBand *b : bands(ReportBand::MasterFooter))
        printBand(*b);
}

void Engine::runDetails(ReportDataSet *masterSet)
{
    for (const ReportBand *detail : bands(ReportBand::DetailData)) {
        ReportDataSet *ds = set(detail->dataset);
        if (!ds)
            continue;
        QList<int> rows = ds->visibleRows();
        if (masterSet && !detail->masterField.isEmpty() && !detail->detailField.isEmpty()) {
            const QVariant key = masterSet->value(detail->masterField);
            QList<int> linked;
            for (int r : rows)
                if (ReportDataSet::sameLink(key, ds->valueAt(r, detail->detailField)))
                    linked << r;
            rows = linked;
        }
        for (Total &t : m_totals)
            t.parent = NumberText::ExactSum();
        m_lines.remove(detail->name);
        const int keep = ds->current();
        const QList<const ReportBand *> headers = bands(ReportBand::DetailHeader);
        for (const ReportBand *h : headers) {
            printBand(*h);
            if (h->printOnEveryPage)
                m_repeat << h;
        }
        for (int r : rows) {
            ds->setCurrent(r);
            printBand(*detail, ds);
        }
        for (const ReportBand *h : headers)
            m_repeat.removeAll(h);
        for (const ReportBand *f : bands(ReportBand::DetailFooter))
            printBand(*f);
        ds->setCurrent(keep);
    }
}

double Engine::footerHeight() const
{
    double h = 0;
    for (const ReportBand *b : bands(ReportBand::PageFooter))
        h += b->height;
    return h;
}

void Engine::startPage()
{
    const QSizeF size = m_page->size();
    ++m_pageCount;
    m_pageBytes.clear();
    for (Total &t : m_totals)
        t.page = NumberText::ExactSum();
    m_y = m_page->margins.top();
    m_bottom = size.height() - m_page->margins.bottom() - footerHeight();
    m_pageHasBody = false;
    m_inPageStart = true;
    if (m_pageBegin)
        m_pageBegin(m_pageCount);
    if (m_firstPage)
        for (const ReportBand *b : bands(ReportBand::ReportTitle))
            printBand(*b);
    for (const ReportBand *b : bands(ReportBand::PageHeader))
        printBand(*b);
    for (const ReportBand *b : bands(ReportBand::ColumnHeader))
        printBand(*b);
    if (!m_firstPage)
        for (const ReportBand *b : m_repeat)
            printBand(*b);
    m_firstPage = false;
    m_inPageStart = false;
}

void Engine::finishPage()
{
    m_y = m_page->size().height() - m_page->margins.bottom() - footerHeight();
    m_inPageStart = true;
    for (const ReportBand *b : bands(ReportBand::PageFooter))
        printBand(*b);
    m_inPageStart = false;
    if (m_mode == TextsOnly)
        return;
    if (m_pages)
        *m_pages << PreparedPage{ m_page->size(), m_page->margins.left(),
                                  m_mode == Store ? QByteArray(m_pageBytes.data(), qsizetype(m_pageBytes.size())) : QByteArray() };
    m_pageBytes.clear();
    if (m_ready)
        m_ready(m_pageCount);
}

inline double Engine::layout(const ReportBand &band, QVarLengthArray<Placed, 32> *out)
{
    m_band = &band;
    out->clear();
    double height = band.height;
    for (const ReportObject &o : band.objects) {
        Placed placed{ o.rect, QString() };
        if (o.kind == ReportObject::Memo || o.kind == ReportObject::Barcode) {
            Compiled &c = compiled(o, band);
            if (!c.deferred)
                placed.text = textOf(c, o, &placed.number);
            if (m_mode != TextsOnly && band.stretch && o.kind == ReportObject::Memo && o.wordWrap) {
                if (!c.measure)
                    c.measure = std::make_shared<TextMeasure>(o);
                const double need = c.measure->height(placed.text);
                if (need > placed.rect.height())
                    placed.rect.setHeight(need);
                height = qMax(height, placed.rect.bottom());
            }
        } else {
            placed.text = o.text;
        }
        out->append(placed);
    }
    if (height > band.height)
        // Objects that reached the band's foot grow with it, so framed cells stay joined.
        for (int i = 0; i < out->size(); ++i)
            if (std::fabs(band.objects.at(i).rect.bottom() - band.height) < 0.01 && band.objects.at(i).kind != ReportObject::Line)
                (*out)[i].rect.setBottom(height);
    return height;
}

inline void Engine::printBand(const ReportBand &band, ReportDataSet *ds)
{
    const bool data = ds && isData(band);
    // The row's part of each Sum over this band: added to the report, group and master row
    // now, to the page it lands on below.
    QVarLengthArray<double, 8> parts;
    if (data) {
        m_lines[band.name] += 1;
        const auto totals = m_totalsOf.constFind(&band);
        if (totals != m_totalsOf.cend())
            for (int t : totals.value()) {
                Total &total = m_totals[t];
                const double v = ReportExpr::toNumber(ReportExpr::evaluate(total.node, *this));
                total.report.add(v);
                total.group.add(v);
                total.parent.add(v);
                parts << v;
            }
    }
    QVarLengthArray<Placed, 32> objects;
    double height = layout(band, &objects);
    if (m_mode != TextsOnly && !m_inPageStart && m_pageHasBody && m_y + height > m_bottom + 0.001) {
        finishPage();
        startPage();
        height = layout(band, &objects);
    }
    if (!parts.isEmpty()) {
        const QList<int> &totals = m_totalsOf[&band];
        for (int i = 0; i < parts.size(); ++i)
            m_totals[totals.at(i)].page.add(parts.at(i));
    }
    if (m_mode == Store) {
        for (int i = 0; i < objects.size(); ++i) {
            const ReportObject *source = &band.objects.at(i);
            auto known = m_objectIndex.constFind(source);
            if (known == m_objectIndex.cend()) {
                known = m_objectIndex.insert(source, int(m_objects.size()));
                m_objects << *source;
            }
            const Placed &placed = objects.at(i);
            PackedHead head{ *known | (placed.number ? NumberMark : 0), 0, placed.rect.y() + m_y, placed.rect.height() };
            const bool own = placed.text == m_objects.at(*known).text;
            const auto c = m_compiled.constFind(source);
            head.length = c != m_compiled.cend() && c->deferred ? PageText : own ? OwnText : qint32(placed.text.size());
            const char *bytes = reinterpret_cast<const char *>(&head);
            m_pageBytes.insert(m_pageBytes.end(), bytes, bytes + sizeof head);
            if (head.length > 0) {
                const char *text = reinterpret_cast<const char *>(placed.text.constData());
                m_pageBytes.insert(m_pageBytes.end(), text, text + head.length * sizeof(QChar));
            }
        }
    }
    m_y += height;
    if (!m_inPageStart)
        m_pageHasBody = true;
    if (m_mode != TextsOnly && band.newPage && !isData(band) && band.type != ReportBand::PageFooter && !m_inPageStart) {
        finishPage();
        startPage();
    }
}

// A wide page is sent as portrait paper turned, so printers see a standard sheet.
QPageLayout paperLayout(const QSizeF &size)
{
    if (size.width() > size.height())
        return QPageLayout(QPageSize(size.transposed(), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF());
    return QPageLayout(QPageSize(size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
}

void drawBarcode(QPainter &p, const QRectF &r, const QString &data, const QFont &font)
{
    const QVector<int> widths = Code128::widths(data);
    int modules = 0;
    for (int w : widths)
        modules += w;
    if (modules == 0)
        return;
    // The human-readable line takes the lower fifth.
    const QRectF bars(r.left(), r.top(), r.width(), r.height() * 0.8);
    const double unit = bars.width() / modules;
    double x = bars.left();
    for (int i = 0; i < widths.size(); ++i) {
        const double w = widths.at(i) * unit;
        if (i % 2 == 0)
            p.fillRect(QRectF(x, bars.top(), w, bars.height()), Qt::black);
        x += w;
    }
    QFont f = font;
    f.setPointSizeF(qMax(4.0, qMin(font.pointSizeF(), r.height() * 0.16 / (p.device()->logicalDpiY() / 72.0))));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(r.left(), bars.bottom(), r.width(), r.height() - bars.height()), Qt::AlignCenter, data);
}

} // namespace

bool Report::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    m_template = ReportTemplate::load(path);
    m_path = path;
    releasePages();
    return true;
}

bool Report::loadFrom(const QString &fileName, const QString &programFolder, const QString &shippedFolder)
{
    const QString own = programFolder + QLatin1Char('/') + fileName;
    if (load(own))
        return true;
    if (shippedFolder.isEmpty() || !load(shippedFolder + QLatin1Char('/') + fileName))
        return false;
    m_path = own;
    return true;
}

void Report::save(const QString &path)
{
    const QString target = path.isEmpty() ? m_path : path;
    if (target.isEmpty())
        throw FileError(QStringLiteral("报表没有文件名"));
    m_template.save(target);
    m_path = target;
}

void Report::setDataSet(const QString &link, ReportDataSet *set)
{
    if (set)
        m_sets.insert(link.toLower(), set);
    else
        m_sets.remove(link.toLower());
}

ReportDataSet *Report::dataSet(const QString &link) const
{
    return m_sets.value(link.toLower());
}

bool Report::hasMemo(const QString &name) const
{
    const ReportObject *o = m_template.findObject(name);
    return o && o->kind == ReportObject::Memo;
}

QString Report::memoText(const QString &name) const
{
    const ReportObject *o = m_template.findObject(name);
    return o && o->kind == ReportObject::Memo ? o->text : QString();
}

bool Report::setMemoText(const QString &name, const QString &text)
{
    ReportObject *o = m_template.findObject(name);
    if (!o || o->kind != ReportObject::Memo)
        return false;
    o->text = text;
    return true;
}

QPageLayout Report::pageLayout() const
{
    return m_template.pages.isEmpty() ? ReportPage().layout() : m_template.pages.first().layout();
}

void Report::setPageLayout(const QPageLayout &layout)
{
    if (m_template.pages.isEmpty())
        m_template.pages << ReportPage();
    m_template.pages.first().setLayout(layout);
    releasePages();
}

void Report::prepare()
{
    releasePages();
    try {
        Engine engine(m_template, m_sets, m_pageBegin, m_progress);
        // A count that decides the layout comes from a first pass that finds the page breaks only.
        int total = 0;
        if (Engine::needsCount(m_template)) {
            QList<PreparedPage> counted;
            engine.run(Engine::Breaks, 0, &counted);
            total = int(counted.size());
        }
        engine.run(Engine::Store, total, &m_pages, [this, &engine](int pages) {
            // The objects of the pages so far, so that a page is drawn as soon as it is complete.
            if (m_objects.size() != engine.objects().size())
                m_objects = engine.objects();
            if (m_pageReady)
                m_pageReady(pages);
        });
        m_objects = engine.objects();
    } catch (...) {
        releasePages();
        throw;
    }
    m_complete = true;
}

void Report::makeTexts()
{
    Engine engine(m_template, m_sets, m_pageBegin, m_progress);
    engine.run(Engine::TextsOnly, 0, nullptr);
}

void Report::releasePages()
{
    m_pages.clear();
    m_pages.squeeze();
    m_objects.clear();
    m_objects.squeeze();
    m_complete = false;
}

QList<ReportObject> Report::pageObjects(int page) const
{
    QList<ReportObject> out;
    if (page < 0 || page >= m_pages.size())
        return out;
    const PreparedPage &p = m_pages.at(page);
    const char *at = p.placed.constData();
    const char *end = at + p.placed.size();
    while (at + sizeof(PackedHead) <= end) {
        PackedHead head;
        std::memcpy(&head, at, sizeof head);
        at += sizeof head;
        ReportObject o = m_objects.at(head.object & ~NumberMark);
        o.number = head.object & NumberMark;
        o.rect = QRectF(o.rect.x() + p.left, head.top, o.rect.width(), head.height);
        if (head.length >= 0) {
            o.text = QString(reinterpret_cast<const QChar *>(at), head.length);
            at += head.length * qsizetype(sizeof(QChar));
        } else if (head.length == PageText) {
            // Page variables: the count is final once every page is laid out.
            PageVariables vars(page + 1, int(m_pages.size()));
            o.text = expandText(o.text, o, [&vars](const QString &e) { return ReportExpr::evaluate(ReportExpr::parse(e), vars); });
        }
        out << o;
    }
    return out;
}

QList<TextBox> Report::textBoxes(int page) const
{
    QList<TextBox> out;
    if (page < 0 || page >= m_pages.size())
        return out;
    for (const ReportObject &o : pageObjects(page))
        if (o.kind == ReportObject::Memo)
            out << TextBox{ o.name, o.text, o.rect };
    return out;
}

MemoFit fitMemo(const ReportObject &o)
{
    MemoFit fit{ memoFont(o), o.text, textFlags(o) };
    if (o.text.isEmpty())
        return fit;
    const double width = qMax(1.0, (o.rect.width() - 2 * InsetX) * 10 * ScaledText::Scale);
    const double height = qMax(1.0, (o.rect.height() - 2 * InsetY) * 10 * ScaledText::Scale);
    QFont font = ScaledText::scaledUp(fit.font);
    if (textFits(font, fit.flags, o.text, width, height))
        return fit;
    const double own = fit.font.pointSizeF();
    const double floor = qMin(MemoFit::FloorPt, own);
    double size = std::floor(own * 2 - 0.01) / 2;
    // The width shrinks with the size: no size above the proportion fits a text too wide.
    const QFontMetricsF ownMetrics(font, &referenceDevice());
    const double need = ownMetrics.boundingRect(QRectF(0, 0, width, 1e6), fit.flags, o.text).width();
    if (need > width)
        size = qMin(size, std::ceil(own * width / need * 2) / 2);
    for (; size >= floor - 1e-9; size -= 0.5) {
        font.setPointSizeF(size * ScaledText::Scale);
        // A hair of room to spare for a size chosen here.
        if (textFits(font, fit.flags, o.text, width * 0.99, height)) {
            fit.font.setPointSizeF(size);
            return fit;
        }
    }
    const Qt::Alignment align = o.alignment;
    if (o.number) {
        fit.text = FigureText::hashes(width, ownMetrics);
        fit.flags = int(align);
        return fit;
    }
    fit.font.setPointSizeF(floor);
    // Lines break between words where they can, else anywhere; they may reach beyond the box.
    const int words = int(align) | Qt::TextWordWrap;
    const QRectF byWords =
        QFontMetricsF(ScaledText::scaledUp(fit.font), &referenceDevice()).boundingRect(QRectF(0, 0, width, 1e6), words, o.text);
    fit.flags = byWords.width() <= width + 0.5 ? words : int(align) | Qt::TextWrapAnywhere;
    return fit;
}

void Report::renderPage(QPainter &p, int page) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    const double k = p.device()->logicalDpiX() / 25.4;
    const double ky = p.device()->logicalDpiY() / 25.4;
    auto px = [k, ky](const QRectF &r) { return QRectF(r.x() * k, r.y() * ky, r.width() * k, r.height() * ky); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QList<ReportObject> objects = pageObjects(page);
    for (const ReportObject &o : objects) {
        const QRectF r = px(o.rect);
        QPen pen(o.color);
        pen.setWidthF(qMax(1.0, o.frameWidth * k));
        switch (o.kind) {
        case ReportObject::Memo: {
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            // Preview, paper and PDF draw the same fit; a hair's overrun on a coarse device shows
            // rather than losing a character.
            const MemoFit fit = fitMemo(o);
            p.setPen(o.color);
            ScaledText::draw(p, r.adjusted(InsetX * k, InsetY * ky, -InsetX * k, -InsetY * ky), fit.font, fit.flags | Qt::TextDontClip,
                             fit.text);
            p.setPen(pen);
            if (o.frames & ReportObject::LeftSide)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frames & ReportObject::TopSide)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frames & ReportObject::RightSide)
                p.drawLine(r.topRight(), r.bottomRight());
            if (o.frames & ReportObject::BottomSide)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        }
        case ReportObject::Line:
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportObject::Rect:
            p.setPen(pen);
            p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush());
            p.drawRect(r);
            p.setBrush(QBrush());
            break;
        case ReportObject::Picture: {
            const QImage img = QImage::fromData(o.image);
            if (!img.isNull()) {
                QSizeF s = img.size();
                s.scale(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.topLeft(), s), img);
            }
            break;
        }
        case ReportObject::Barcode:
            drawBarcode(p, r, o.text, memoFont(o));
            break;
        }
    }
    p.restore();
}

bool Report::paintPages(QPagedPaintDevice &device, const PageProgress &progress, const std::function<void()> &onStop) const
{
    QPainter painter;
    const int pages = int(m_pages.size());
    for (int i = 0; i < pages; ++i) {
        device.setPageLayout(paperLayout(m_pages.at(i).size));
        if (i == 0) {
            if (!painter.begin(&device))
                return false;
        } else {
            device.newPage();
        }
        renderPage(painter, i);
        if (progress && !progress(i + 1, pages)) {
            if (onStop)
                onStop();
            if (painter.isActive())
                painter.end();
            throw ReportCancelled();
        }
    }
    if (painter.isActive())
        painter.end();
    return true;
}

bool Report::print(QPrinter &printer, const PageProgress &progress)
{
    // The pages in the preview are the pages printed.
    if (!m_complete)
        prepare();
    printer.setFullPage(true);
    // Most print systems take the pages already sent on a stop; no further one goes out.
    if (!paintPages(printer, progress, [&printer] { printer.abort(); }))
        return false;
    if (m_printed)
        m_printed();
    return true;
}

void Report::exportPdf(const QString &path, const PageProgress &progress) const
{
    PendingFile file(path);
    {
        QPdfWriter writer(file.device());
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("report"));
        if (!paintPages(writer, progress, {}))
            throw FileError(QStringLiteral("无法写入文件：") + path);
        if (m_pages.isEmpty())
            writer.newPage(); // an empty report still leaves a valid file of one blank page
    }
    file.commit();
}
