// The report runtime: loading and saving, the band layout that turns a template and its
// datasets into pages, and painting, printing and export of those pages.
#include "report/Report.h"

#include "Errors.h"
#include "report/Code128.h"
#include "report/ReportExpr.h"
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
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QVarLengthArray>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <vector>
#include <cmath>
#include <xlsxwriter.h>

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

// The decimals a value has in the books' unit of 1/10000.
int storedDecimals(double v)
{
    const QString text = QString::number(NumberText::roundUnits(v), 'f', 4);
    int decimals = 4;
    while (decimals > 0 && text.at(text.size() - 5 + decimals) == QLatin1Char('0'))
        --decimals;
    return decimals;
}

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
    if (decimals < 4)
        decimals = qMax(decimals, storedDecimals(v));
    if (pattern.contains(QLatin1Char(','))) {
        QLocale l(QLocale::English);
        return l.toString(v, 'f', decimals);
    }
    return QString::number(v, 'f', decimals);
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
    // the group and the master row.
    struct Total {
        const ReportExpr::Node *expr;
        ReportExpr::NodePtr node;
        const ReportBand *target;
        double report = 0, page = 0, group = 0, parent = 0;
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
        return total->page;
    if (m_band && m_band->type == ReportBand::GroupFooter)
        return total->group;
    if (m_band && m_band->type == ReportBand::DetailFooter)
        return total->parent;
    return total->report;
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
    double constant = 0;
    c.constantNumber = !c.expressions && o.text.trimmed() == o.text && NumberText::parse(o.text, &constant);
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
                m_totals << Total{ expr.get(), expr, target };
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
                t.group = 0;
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
            t.parent = 0;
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
        t.page = 0;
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
                total.report += v;
                total.group += v;
                total.parent += v;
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
            m_totals[totals.at(i)].page += parts.at(i);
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

// The cell formats of an exported workbook, one for each look of memo and number format.
class XlsxFormats
{
public:
    explicit XlsxFormats(lxw_workbook *book) : m_book(book) {}

    // numberFormat: how a number cell shows ("0.00"); empty for text and plain numbers.
    lxw_format *of(const ReportObject &o, const QString &numberFormat, bool wrap)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6").arg(o.bold).arg(int(o.alignment)).arg(o.frames).arg(o.fontSize).arg(wrap).arg(numberFormat);
        lxw_format *f = m_formats.value(key);
        if (f)
            return f;
        f = workbook_add_format(m_book);
        format_set_font_name(f, "WenQuanYi Zen Hei");
        format_set_font_size(f, o.fontSize);
        if (o.bold)
            format_set_bold(f);
        if (wrap)
            format_set_text_wrap(f);
        if (numberFormat == QLatin1String("@"))
            format_set_num_format_index(f, 49); // the workbook's own text format
        else if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        format_set_align(f, o.alignment & Qt::AlignHCenter ? LXW_ALIGN_CENTER : o.alignment & Qt::AlignRight ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);
        format_set_align(f, o.alignment & Qt::AlignTop ? LXW_ALIGN_VERTICAL_TOP
                            : o.alignment & Qt::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM : LXW_ALIGN_VERTICAL_CENTER);
        if (o.frames & ReportObject::LeftSide)
            format_set_left(f, LXW_BORDER_THIN);
        if (o.frames & ReportObject::TopSide)
            format_set_top(f, LXW_BORDER_THIN);
        if (o.frames & ReportObject::RightSide)
            format_set_right(f, LXW_BORDER_THIN);
        if (o.frames & ReportObject::BottomSide)
            format_set_bottom(f, LXW_BORDER_THIN);
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

// The distinct starts of memos along one direction, in whole millimetres, with the farthest
// value seen from each start; sorted, they become a sheet's columns or rows.
struct MemoEdges
{
    QList<int> starts;
    QHash<int, double> reach;

    void add(double start, double value)
    {
        const int at = int(std::lround(start));
        if (!starts.contains(at))
            starts << at;
        reach[at] = qMax(reach.value(at), value);
    }
    void sort() { std::sort(starts.begin(), starts.end()); }
    int indexOf(double start) const { return int(starts.indexOf(int(std::lround(start)))); }
};

// Field names of codes, bill numbers, phone numbers and the like: digits that are no amount.
bool codeField(const QString &name)
{
    static const QStringList parts{ QStringLiteral("编码"), QStringLiteral("编号"), QStringLiteral("单据号"), QStringLiteral("单号"),
                                    QStringLiteral("条码"), QStringLiteral("卡号"), QStringLiteral("电话"), QStringLiteral("手机"),
                                    QStringLiteral("号码"), QStringLiteral("传真"), QStringLiteral("邮编"), QStringLiteral("账号"),
                                    QStringLiteral("规格"), QStringLiteral("code"), QStringLiteral("tel"), QStringLiteral("mobil"),
                                    QStringLiteral("fax"), QStringLiteral("qq"), QStringLiteral("djh"), QStringLiteral("hkdh") };
    for (const QString &p : parts)
        if (name.contains(p, Qt::CaseInsensitive))
            return true;
    return false;
}

// Whether the cells of a memo stay text in a workbook even when they read as numbers: a memo that
// shows one field whose name says it holds codes, or whose value is text in the data, as codes
// and bill numbers are kept (a code of thirteen digits is no amount, and one with a leading zero
// must not sit in the same column as numbers).
bool keepsText(const ReportObject &o, const QMap<QString, ReportDataSet *> &sets)
{
    const QList<ReportExpr::Segment> segments = ReportExpr::split(o.text.trimmed());
    if (segments.size() != 1 || !segments.first().expression)
        return false;
    const ReportExpr::NodePtr node = ReportExpr::parse(segments.first().text);
    if (!node || node->kind != ReportExpr::Node::Field)
        return false;
    if (codeField(node->text))
        return true;
    const ReportDataSet *set = sets.value(node->link.toLower());
    return set && set->heldValue(node->text).typeId() == QMetaType::QString;
}

// A cell text that is a plain decimal number, as the report prints one ("-1234.50", "1,234.50"),
// with the format that shows it so; false for anything else. Digits beyond what a number keeps
// exactly stay text.
bool plainNumber(const QString &text, double *value, QString *format)
{
    static const QRegularExpression plain(QStringLiteral("^-?(\\d{1,3}(,\\d{3})+|\\d+)(\\.(\\d+))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return false;
    const QString integer = m.captured(1);
    // A leading zero makes a code, not a number ("007", but not "0.50").
    if (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        return false;
    QString digits = integer + m.captured(4);
    digits.remove(QLatin1Char(','));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 15)
        return false;
    QString bare = text;
    bool ok = false;
    *value = bare.remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok)
        return false;
    const int decimals = int(m.captured(4).size());
    const bool grouped = !m.captured(2).isEmpty();
    // Shown as printed: a general format would turn a long number into 1E+09 in a narrow cell.
    *format = (grouped ? QStringLiteral("#,##0") : QStringLiteral("0"))
              + (decimals ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString());
    return true;
}

// Width, in the workbook's character widths, that shows a text on one line.
double widthFor(const QString &text, const ReportObject &o)
{
    double chars = 0;
    for (const QChar c : text)
        chars += c.unicode() < 0x2e80 ? 1 : 2;
    return chars * qMax(1.0, o.fontSize / 10) * 1.15 + 1.5;
}

// The widths a sheet's columns need beyond their paper width: a number or code in one column, and
// in a range of merged columns together.
struct ColumnNeeds
{
    QHash<int, double> single;
    QMap<QPair<int, int>, double> spans; // in order, so the widths come out the same each time

    void add(int first, int last, double width)
    {
        double &need = first == last ? single[first] : spans[qMakePair(first, last)];
        need = qMax(need, width);
    }
    // The final widths: the paper's, each raised to what its own cells need, and a merged
    // range's shortfall given to its last column.
    QList<double> widths(QList<double> paper) const
    {
        for (auto it = single.cbegin(); it != single.cend(); ++it)
            paper[it.key()] = qMax(paper.at(it.key()), it.value());
        for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
            double sum = 0;
            for (int c = it.key().first; c <= it.key().second; ++c)
                sum += paper.at(c);
            if (sum < it.value())
                paper[it.key().second] += it.value() - sum;
        }
        return paper;
    }
};

// Writes one page's memos from rowBase on, a row for each distinct top; returns the rows used.
// A memo whose paper width covers further columns of the sheet is written over them as a merged
// range, up to the next memo on its row, so that a title or a header line keeps its width and its
// alignment. A text wraps only when it is wider than that range, its row then made tall enough
// for its lines. The widths that numbers and codes need are raised in `needs`; `paper` holds the
// columns' widths on paper, which the sheet's columns keep at least.
int writeXlsxPage(lxw_worksheet *sheet, const QList<ReportObject> &objects, const MemoEdges &columns, const QList<double> &paper,
                  int rowBase, XlsxFormats &formats, const QSet<QString> &textMemos, ColumnNeeds &needs)
{
    MemoEdges rows;
    for (const ReportObject &o : objects)
        if (o.kind == ReportObject::Memo)
            rows.add(o.rect.top(), o.rect.height());
    rows.sort();
    const QList<int> &tops = rows.starts;
    QList<double> heights;
    for (int r = 0; r < tops.size(); ++r) {
        const double hMm = r + 1 < tops.size() ? qMin(double(tops.at(r + 1) - tops.at(r)), rows.reach.value(tops.at(r)))
                                               : rows.reach.value(tops.at(r));
        heights << qMax(8.0, hMm * 72 / 25.4);
    }
    struct Cell {
        QString text;
        const ReportObject *owner = nullptr;
        double right = 0; // the farthest right edge of the memos joined in the cell
        bool keepsText = false;
    };
    // By row, then by column: the next memo on a row bounds the range of the one before.
    QMap<int, QMap<int, Cell>> cells;
    for (const ReportObject &o : objects) {
        if (o.kind != ReportObject::Memo)
            continue;
        Cell &cell = cells[rows.indexOf(o.rect.top())][columns.indexOf(o.rect.left())];
        cell.text = cell.text.isEmpty() ? o.text : cell.text + QLatin1Char(' ') + o.text;
        if (!cell.owner)
            cell.owner = &o;
        cell.right = qMax(cell.right, o.rect.right());
        if (textMemos.contains(o.name))
            cell.keepsText = true;
    }
    for (auto row = cells.cbegin(); row != cells.cend(); ++row) {
        for (auto it = row->cbegin(); it != row->cend(); ++it) {
            const Cell &cell = it.value();
            const ReportObject &owner = *cell.owner;
            const int first = it.key();
            const int next = std::next(it) == row->cend() ? int(columns.starts.size()) : std::next(it).key();
            int last = first;
            while (last + 1 < next && columns.starts.at(last + 1) < std::lround(cell.right))
                ++last;
            double room = 0;
            for (int c = first; c <= last; ++c)
                room += paper.at(c);
            const lxw_row_t r = lxw_row_t(rowBase + row.key());
            const lxw_col_t c = lxw_col_t(first);
            double number = 0;
            QString format;
            lxw_format *look = nullptr;
            const bool isNumber = !cell.keepsText && plainNumber(cell.text, &number, &format);
            if (isNumber || cell.keepsText) {
                look = formats.of(owner, isNumber ? format : QStringLiteral("@"), false);
                needs.add(first, last, widthFor(cell.text, owner));
            } else {
                // Lines wider than the range wrap within it.
                int lines = 0;
                bool wrap = false;
                for (const QString &line : cell.text.split(QLatin1Char('\n'))) {
                    const double width = widthFor(line, owner);
                    lines += qMax(1, int(std::ceil(width / qMax(1.0, room))));
                    wrap = wrap || width > room;
                }
                wrap = wrap || lines > 1;
                look = formats.of(owner, QString(), wrap);
                heights[row.key()] = qMax(heights.at(row.key()), lines * owner.fontSize * 1.35 + 2);
            }
            const QByteArray utf8 = isNumber ? QByteArray() : cell.text.toUtf8();
            if (last == first || worksheet_merge_range(sheet, r, c, r, lxw_col_t(last), utf8.constData(), look) != LXW_NO_ERROR) {
                if (!isNumber)
                    worksheet_write_string(sheet, r, c, utf8.constData(), look);
            }
            if (isNumber)
                worksheet_write_number(sheet, r, c, number, look);
        }
    }
    for (int r = 0; r < heights.size(); ++r)
        worksheet_set_row(sheet, lxw_row_t(rowBase + r), heights.at(r), nullptr);
    return int(tops.size());
}

// Writing the workbook out takes seconds for thousands of pages: it runs beside the event loop,
// the notice staying at the last page; a stop meanwhile drops the written file.
void closeXlsx(lxw_workbook *book, const QString &path, int pages, const PageProgress &progress)
{
    lxw_error result = LXW_NO_ERROR;
    if (progress) {
        std::future<lxw_error> closing = std::async(std::launch::async, [book] { return workbook_close(book); });
        bool stopped = false;
        while (closing.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
            stopped = !progress(pages, pages) || stopped;
        result = closing.get();
        if (stopped)
            throw ReportCancelled();
    } else {
        result = workbook_close(book);
    }
    if (result != LXW_NO_ERROR)
        throw FileError(QStringLiteral("无法写入文件：") + path + QLatin1Char('\n') + QString::fromUtf8(lxw_strerror(result)));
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
        // As a spreadsheet shows a number too wide for its cell: never a part of it.
        const double mark = ownMetrics.horizontalAdvance(QLatin1Char('#'));
        fit.text = QString(qMax(1, int(width / qMax(1.0, mark))), QLatin1Char('#'));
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

void Report::exportXlsx(const QString &path, const PageProgress &progress) const
{
    PendingFile file(path);
    lxw_workbook *book = workbook_new(QFile::encodeName(file.closedName()).constData());
    if (!book)
        throw FileError(QStringLiteral("无法写入文件：") + path);
    XlsxFormats formats(book);
    QSet<QString> textMemos;
    for (const ReportObject &o : m_objects)
        if (o.kind == ReportObject::Memo && keepsText(o, m_sets))
            textMemos.insert(o.name);
    const int PagesPerSheet = 10;
    for (int first = 0; first < qMax(1, int(m_pages.size())); first += PagesPerSheet) {
        const int last = qMin(int(m_pages.size()), first + PagesPerSheet);
        const QByteArray sheetName = QStringLiteral("第%1页").arg(first + 1).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
        // Printed from the spreadsheet, a page's width stays on one sheet of paper turned as the report's.
        const QSizeF paperSize = pageSize(first);
        if (paperSize.width() > paperSize.height())
            worksheet_set_landscape(sheet);
        worksheet_fit_to_pages(sheet, 1, 0);
        // Columns start at every distinct left edge (whole millimetres) of the sheet's memos.
        MemoEdges columns;
        for (int i = first; i < last; ++i)
            for (const ReportObject &placed : pageObjects(i))
                if (placed.kind == ReportObject::Memo)
                    columns.add(placed.rect.left(), placed.rect.right());
        columns.sort();
        // The columns are as wide as on paper, and wider where a number or code needs it to show whole.
        QList<double> paper;
        for (int c = 0; c < columns.starts.size(); ++c) {
            const int left = columns.starts.at(c);
            const double widthMm = c + 1 < columns.starts.size() ? columns.starts.at(c + 1) - left : columns.reach.value(left) - left;
            paper << qMax(1.0, widthMm / 1.9); // an Excel character is about 1.9 mm wide
        }
        int rowBase = 0;
        ColumnNeeds needs;
        for (int i = first; i < last; ++i) {
            rowBase += writeXlsxPage(sheet, pageObjects(i), columns, paper, rowBase, formats, textMemos, needs) + 1; // a blank row between pages
            if (progress && !progress(i + 1, int(m_pages.size()))) {
                lxw_workbook_free(book); // nothing written: the workbook is only written when closed
                throw ReportCancelled();
            }
        }
        const QList<double> widths = needs.widths(paper);
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c), nullptr);
    }
    closeXlsx(book, path, int(m_pages.size()), progress);
    file.commit();
}
