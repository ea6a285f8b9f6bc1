// The printer of a list: copying a grid's shown contents, paging them into text boxes
// in millimetres, and drawing those boxes on a printer, a PDF file or a preview page.
#include "report/GridPrinter.h"

#include "grid/DataGrid.h"
#include "grid/GridHeader.h"
#include "grid/GridParts.h"
#include "report/FigureText.h"
#include "report/GridPrinterPreview.h"
#include "report/ScaledText.h"

#include "Errors.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
// Text is measured on a fine raster so that wrapping hardly depends on the device it is drawn on.
constexpr double MeasureDpi = 1200.0;
constexpr double MeasurePxPerMm = MeasureDpi / 25.4;
constexpr double ScreenMmPerPx = 25.4 / 96.0;
constexpr double PadH = 1.0;     // text inside a cell's frame
constexpr double PadV = 0.6;
constexpr double Gap = 2.0;      // between the blocks of a page
constexpr double MinFontPt = 6.0;
constexpr double FramePenMm = 0.2;

QPaintDevice *measureDevice()
{
    static QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        const int dpm = qRound(MeasureDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

QFont printFont(double pointSize, bool bold = false)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Unhinted glyphs scale linearly, so lines wrapped here still fit when drawn at another resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double lineHeightMm(const QFont &font)
{
    return QFontMetricsF(font, measureDevice()).lineSpacing() / MeasurePxPerMm;
}

QString trimmedRight(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QStringList wrapLines(const QString &text, const QFont &font, double widthMm)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    const double widthPx = qMax(1.0, widthMm * MeasurePxPerMm);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            out.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font, measureDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            out.append(trimmedRight(paragraph.mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    }
    return out;
}

// Lines of a cell. A right-aligned text is a number or a sum: broken over two lines it would read
// as two values, so it keeps one line in a smaller font as long as that stays legible; a figure
// too wide even then shows as "####", never a part of it.
QStringList fittedLines(const QString &text, Qt::Alignment alignment, const QFont &font, double widthMm,
                        QFont *cellFont)
{
    *cellFont = font;
    if ((alignment & Qt::AlignRight) && !text.isEmpty() && !text.contains(QLatin1Char('\n'))) {
        const QFontMetricsF fm(font, measureDevice());
        const double need = fm.horizontalAdvance(text) / MeasurePxPerMm;
        if (need <= widthMm)
            return { text };
        const double pt = font.pointSizeF() * widthMm / need * 0.98;
        if (pt >= FigureText::FloorPt) {
            cellFont->setPointSizeF(pt);
            return { text };
        }
        if (FigureText::isFigure(text))
            return { FigureText::hashes(widthMm * MeasurePxPerMm, fm) };
    }
    return wrapLines(text, font, widthMm);
}

Qt::Alignment horizontal(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    return h ? h : Qt::AlignLeft;
}

// The height a framed box needs for its lines.
double cellHeight(int lines, double lineHeight)
{
    return qMax(1, lines) * lineHeight + 2 * PadV;
}

GridPrintBox makeBox(GridPrintBox::Kind kind, const QRectF &rect, const QString &text, const QStringList &lines,
                     const QFont &font, Qt::Alignment alignment, bool framed)
{
    GridPrintBox box;
    box.kind = kind;
    box.rect = rect;
    box.text = text;
    box.lines = lines;
    box.font = font;
    box.alignment = alignment;
    box.lineHeight = lineHeightMm(font);
    box.framed = framed;
    return box;
}

class Pager
{
public:
    Pager(GridPrintLayout &layout, std::function<void(Pager &)> onNewPage)
        : m_layout(layout), m_onNewPage(std::move(onNewPage))
    {
    }

    double y() const { return m_y; }
    void advance(double h) { m_y += h; }
    double room() const { return m_layout.bodyMm.bottom() - m_y; }
    bool pageIsFresh() const { return m_fresh; }
    void add(const GridPrintBox &box)
    {
        if (m_layout.pages.isEmpty())
            newPage();
        m_layout.pages.last().boxes.append(box);
        m_fresh = false;
    }
    void newPage()
    {
        m_layout.pages.append(GridPrintPage());
        m_y = m_layout.bodyMm.top();
        m_fresh = true;
        if (m_onNewPage)
            m_onNewPage(*this);
        m_fresh = true;
    }
    // Room for a block of the given height: a new page unless the current one is still fresh.
    void need(double h)
    {
        if (m_layout.pages.isEmpty())
            newPage();
        else if (h > room() + 1e-9 && !m_fresh)
            newPage();
    }
    void setOnNewPage(std::function<void(Pager &)> f) { m_onNewPage = std::move(f); }

private:
    GridPrintLayout &m_layout;
    std::function<void(Pager &)> m_onNewPage;
    double m_y = 0;
    bool m_fresh = false;
};

// Free text (title, text before and after) placed line by line, going on to the next page when full.
void placeText(Pager &pager, GridPrintBox::Kind kind, const QString &text, const QFont &font, Qt::Alignment alignment,
               const QRectF &body)
{
    if (text.isEmpty())
        return;
    const QStringList lines = wrapLines(text, font, body.width());
    const double lh = lineHeightMm(font);
    int at = 0;
    while (at < lines.size()) {
        pager.need(lh);
        const int fit = qBound(1, int((pager.room() + 1e-9) / lh), int(lines.size()) - at);
        const QStringList part = lines.mid(at, fit);
        GridPrintBox box = makeBox(kind, QRectF(body.left(), pager.y(), body.width(), fit * lh), text, part, font,
                                   alignment, false);
        pager.add(box);
        pager.advance(fit * lh);
        at += fit;
        if (at < lines.size())
            pager.newPage();
    }
    pager.advance(Gap);
}

double pageTextHeight(const GridPageText &t, const QFont &font, double width)
{
    if (t.isEmpty())
        return 0;
    int lines = 1;
    for (const QString &s : { t.left, t.center, t.right })
        lines = qMax(lines, int(wrapLines(gridPageText(s, QDate(2000, 1, 1), 9999, 9999), font, width).size()));
    return lines * lineHeightMm(font);
}

void addPageText(GridPrintPage &page, GridPrintBox::Kind kind, const GridPageText &t, const QFont &font,
                 const QRectF &rect, const QDate &date, int number, int pages)
{
    const std::pair<const QString *, Qt::Alignment> parts[] = { { &t.left, Qt::AlignLeft },
                                                                { &t.center, Qt::AlignHCenter },
                                                                { &t.right, Qt::AlignRight } };
    for (const auto &[source, alignment] : parts) {
        if (source->isEmpty())
            continue;
        const QString text = gridPageText(*source, date, number, pages);
        page.boxes.append(makeBox(kind, rect, text, wrapLines(text, font, rect.width()), font, alignment, false));
    }
}

QFont scaledFont(QFont font, double scale)
{
    if (scale < 1.0 && font.pointSizeF() > 0)
        font.setPointSizeF(qMax(qMin(MinFontPt, font.pointSizeF()), font.pointSizeF() * scale));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The texts of a column that decide its width, gathered once from every row: the longest figures,
// the longest lines of other texts and the longest runs no line may break (codes, phone and bill
// numbers; a Chinese character stands alone). A few of each are kept, by an estimate of their
// width, and measured in the font the page is printed in.
class Widest
{
public:
    void offer(QStringView text, int weight)
    {
        if (weight <= 0 || (m_top.size() == Keep && weight <= m_top.last().first))
            return;
        int at = 0;
        while (at < m_top.size() && m_top[at].first >= weight)
            ++at;
        m_top.insert(at, { weight, text.toString() });
        if (m_top.size() > Keep)
            m_top.removeLast();
    }
    double widthMm(const QFontMetricsF &fm) const
    {
        double w = 0;
        for (const auto &t : m_top)
            w = qMax(w, fm.horizontalAdvance(t.second) / MeasurePxPerMm);
        return w;
    }
    bool isEmpty() const { return m_top.isEmpty(); }

private:
    static constexpr int Keep = 6;
    QList<QPair<int, QString>> m_top;
};

int charWeight(QChar c)
{
    return c.unicode() < 0x2e80 ? 1 : 2;
}

struct ColumnTexts
{
    Widest figures;  // right-aligned figures, which never wrap
    Widest lines;    // lines of other texts
    Widest unbroken; // runs of those lines that must not break
    bool empty() const { return figures.isEmpty() && lines.isEmpty(); }

    void offer(const GridPrintCell &cell)
    {
        if (cell.text.isEmpty())
            return;
        if ((horizontal(cell.alignment) & Qt::AlignRight) && FigureText::isFigure(cell.text)) {
            figures.offer(cell.text, int(cell.text.size()));
            return;
        }
        const QStringView text(cell.text);
        int lineStart = 0, lineWeight = 0, runStart = 0, runWeight = 0;
        for (int i = 0; i <= text.size(); ++i) {
            const QChar c = i < text.size() ? text[i] : QChar(QLatin1Char('\n'));
            const bool alone = c.unicode() >= 0x2e80;
            if (c.isSpace() || alone) {
                unbroken.offer(text.mid(runStart, i - runStart), runWeight);
                if (alone)
                    unbroken.offer(text.mid(i, 1), 2);
                runStart = i + 1;
                runWeight = 0;
            } else {
                runWeight += 1;
            }
            if (c == QLatin1Char('\n')) {
                lines.offer(text.mid(lineStart, i - lineStart), lineWeight);
                lineStart = i + 1;
                lineWeight = 0;
            } else {
                lineWeight += charWeight(c);
            }
        }
    }
};

QList<ColumnTexts> gatherTexts(const GridPrintData &data)
{
    QList<ColumnTexts> out(data.titles.size());
    auto look = [&out](const QList<GridPrintCell> &cells) {
        for (int c = 0; c < out.size() && c < cells.size(); ++c)
            out[c].offer(cells[c]);
    };
    for (const QList<GridPrintCell> &row : data.rows)
        look(row);
    look(data.footer);
    return out;
}

// How well the columns fit the page, best first: every text on one line (as far as a text may
// ask); at ease (texts as wide as the screen showed them); other texts wrapped, figures at the
// grid's size; figures smaller too (not under the floor); or not at all, when the screen's
// proportions are kept and a figure may show as "####".
enum class Fit { Whole, AtEase, Wrapped, Squeezed, Overfull };

// The list's columns as they fit the page: their widths and left edges, the font that follows
// a grid shrunk to the page, and the rows of column titles.
class ListColumns
{
public:
    ListColumns(const GridPrintData &data, const QList<ColumnTexts> &texts, const GridPrintOptions &options,
                const QRectF &body);

    int count() const { return m_columns; }
    Fit fit() const { return m_fit; }
    // The size the smallest figure prints at; the grid's size when there are none.
    double smallestFigurePt() const;
    const QList<double> &widths() const { return m_widths; }
    double lineHeight() const { return m_lh; }
    double titlesHeight() const { return m_titlesH; }

    // The title cells at the pager's place, then the pager below them.
    void placeTitles(Pager &pager) const;
    // A row of the list or the footer: framed cells, as tall as the most wrapped of them, kept on one page.
    void placeRow(Pager &pager, GridPrintBox::Kind kind, int row, const QList<GridPrintCell> &rowCells) const;

private:
    // lastResort: a figure at the floor size, any other text a character wide.
    struct Needs { QList<double> figure, figureFloor, lastResort, least, figuresWhole, ease, whole; };
    void fitWidths(const QList<ColumnTexts> &texts, const GridPrintOptions &options, double bodyWidth);
    Needs needs(const QList<ColumnTexts> &texts, double bodyWidth) const;
    void measureTitles();
    double spanWidth(int first, int last) const { return m_xs[last] + m_widths[last] - m_xs[first]; }

    int m_columns;
    Fit m_fit = Fit::AtEase;
    QList<double> m_figures; // the widest figure of each column at the grid's size
    QList<double> m_widths;
    QList<double> m_xs;
    QFont m_font;
    double m_lh = 0;
    QList<TitleCell> m_cells;
    QList<QStringList> m_cellLines;
    QList<double> m_levelH;
    QList<double> m_levelY;
    double m_titlesH = 0;
};

ListColumns::ListColumns(const GridPrintData &data, const QList<ColumnTexts> &texts, const GridPrintOptions &options,
                         const QRectF &body)
    : m_columns(int(data.titles.size())), m_cells(titleCells(data.titles))
{
    for (int c = 0; c < m_columns; ++c)
        m_widths.append(qMax(1.0, data.widths.value(c, DataGrid::DefaultColumnWidth)) * ScreenMmPerPx);
    fitWidths(texts, options, body.width());
    double x = body.left();
    for (double w : m_widths) {
        m_xs.append(x);
        x += w;
    }
    m_lh = lineHeightMm(m_font);
    m_levelH = QList<double>(m_columns > 0 ? titleLevels(data.titles) : 0, cellHeight(1, m_lh));
    measureTitles();
}

double ListColumns::smallestFigurePt() const
{
    double pt = m_font.pointSizeF();
    for (int c = 0; c < m_columns; ++c)
        if (m_figures[c] > 0)
            pt = qMin(pt, m_font.pointSizeF() * (m_widths[c] - 2 * PadH) / m_figures[c] * 0.98);
    return pt;
}

// The least width at which a title takes at most two lines, no word of it broken.
double twoLineWidth(const QString &title, const QFont &font, double full)
{
    ColumnTexts words;
    words.offer({ title, Qt::AlignLeft });
    double lo = qMin(full, words.unbroken.widthMm(QFontMetricsF(font, measureDevice())));
    double hi = full;
    if (wrapLines(title, font, lo).size() <= 2)
        return lo;
    for (int i = 0; i < 12 && hi - lo > 0.2; ++i) {
        const double mid = (lo + hi) / 2;
        (wrapLines(title, font, mid).size() <= 2 ? hi : lo) = mid;
    }
    return hi;
}

// Per column, in millimetres with its padding: the least it may take (titles on two lines, runs
// unbroken, figures at the floor size); with its figures at the grid's size; and at ease (texts
// on one line as far as the screen showed them so, titles on one).
ListColumns::Needs ListColumns::needs(const QList<ColumnTexts> &texts, double bodyWidth) const
{
    const QFontMetricsF fm(m_font, measureDevice());
    const double pad = 2 * PadH + 0.5;
    Needs n{ QList<double>(m_columns, 0.0), QList<double>(m_columns, 0.0), QList<double>(m_columns, 0.0),
             QList<double>(m_columns, pad), QList<double>(m_columns, pad), QList<double>(m_columns, pad),
             QList<double>(m_columns, pad) };
    const double oneCharacter = fm.horizontalAdvance(QChar(0x4e2d)) / MeasurePxPerMm + pad;
    for (const TitleCell &cell : m_cells) {
        if (cell.first != cell.last)
            continue;
        const double full = fm.horizontalAdvance(cell.text) / MeasurePxPerMm;
        n.least[cell.first] = qMax(n.least[cell.first], twoLineWidth(cell.text, m_font, full) + pad);
        n.ease[cell.first] = qMax(n.ease[cell.first], full + pad);
    }
    for (int c = 0; c < m_columns; ++c) {
        const ColumnTexts &t = texts[c];
        const double figure = t.figures.widthMm(fm);
        // A run as wide as a good part of the page (a web address) may break rather than crowd out the rest.
        const double run = qMin(t.unbroken.widthMm(fm) + pad, bodyWidth / 4);
        n.figure[c] = figure;
        if (figure > 0)
            n.figureFloor[c] = figure * FigureText::FloorPt / m_font.pointSizeF() / 0.97 + 2 * PadH;
        // A short text (a name, 超级用户) is not broken either.
        const double line = t.lines.widthMm(fm) + pad;
        const double shortLine = line <= pad + 4 * (oneCharacter - pad) + 0.01 ? line : 0;
        n.least[c] = std::max({ n.least[c], n.figureFloor[c], run, shortLine });
        n.lastResort[c] = figure > 0 ? n.figureFloor[c] : qMin(n.least[c], oneCharacter);
        n.figuresWhole[c] = qMax(n.least[c], figure > 0 ? figure + pad : 0);
        // An empty column is at ease with its title on two lines.
        n.ease[c] = t.empty() ? n.least[c] : std::max({ n.ease[c], n.figuresWhole[c], qMin(m_widths[c], line) });
        n.whole[c] = qMax(n.ease[c], qMin(line, bodyWidth / 4));
    }
    return n;
}

// The screen's widths scaled to the page, the font following a grid that shrinks; then each column
// is given what its texts need, from the page's spare width and from columns with more than they
// need (an empty one keeps room for its title): first at ease, else with other texts wrapped, else
// with figures smaller down to the floor size.
void ListColumns::fitWidths(const QList<ColumnTexts> &texts, const GridPrintOptions &options, double bodyWidth)
{
    double natural = 0;
    for (double w : m_widths)
        natural += w;
    double scale = natural > 0 ? bodyWidth / natural : 1.0;
    if (!options.fitToPageWidth)
        scale = qMin(scale, 1.0);
    double used = 0;
    for (double &w : m_widths) {
        w *= scale;
        used += w;
    }
    m_font = scaledFont(options.font, scale);
    const Needs n = needs(texts, bodyWidth);
    m_figures = n.figure;
    auto sum = [](const QList<double> &l) {
        double s = 0;
        for (double v : l)
            s += v;
        return s;
    };
    const double total = options.fitToPageWidth ? bodyWidth : qMin(bodyWidth, qMax(used, sum(n.ease)));
    // From `low` up, each column takes its share of what is left by its `weights`.
    auto share = [&](const QList<double> &low, const QList<double> &weights) {
        const double left = total - sum(low), all = sum(weights);
        for (int c = 0; c < m_columns; ++c)
            m_widths[c] = low[c] + (all > 0 ? left * weights[c] / all : left / m_columns);
    };
    // The highest step the page holds; between it and the next each column grows by what it lacks.
    const QList<double> *steps[] = { &n.least, &n.figuresWhole, &n.ease, &n.whole };
    const Fit fits[] = { Fit::Squeezed, Fit::Wrapped, Fit::AtEase, Fit::Whole };
    QList<double> weights(m_columns);
    for (int k = 3; k >= 0; --k) {
        const QList<double> &low = *steps[k];
        if (sum(low) > total + 1e-9)
            continue;
        m_fit = fits[k];
        for (int c = 0; c < m_columns; ++c)
            weights[c] = k == 3 ? qMax(0.0, m_widths[c] - low[c]) : (*steps[k + 1])[c] - low[c];
        share(low, weights);
        return;
    }
    // Figures still at the floor size where the page holds them, the other texts broken where they
    // must; else the screen's proportions.
    m_fit = Fit::Overfull;
    if (sum(n.figureFloor) > 0 && sum(n.lastResort) <= total + 1e-9) {
        for (int c = 0; c < m_columns; ++c)
            weights[c] = n.figure[c] > 0 ? 0 : m_widths[c];
        share(n.lastResort, weights);
    }
}

// The rows of levels, each as tall as its tallest one-row cell; a cell reaching down over
// several rows stretches the lowest of them when it needs more.
void ListColumns::measureTitles()
{
    for (const TitleCell &cell : m_cells) {
        m_cellLines.append(wrapLines(cell.text, m_font, spanWidth(cell.first, cell.last) - 2 * PadH));
        if (cell.rows == 1)
            m_levelH[cell.level] = qMax(m_levelH[cell.level], cellHeight(int(m_cellLines.last().size()), m_lh));
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        const TitleCell &cell = m_cells[i];
        if (cell.rows < 2)
            continue;
        double have = 0;
        for (int l = cell.level; l < cell.level + cell.rows; ++l)
            have += m_levelH[l];
        const double need = cellHeight(int(m_cellLines[i].size()), m_lh);
        if (need > have)
            m_levelH[cell.level + cell.rows - 1] += need - have;
    }
    for (double h : m_levelH) {
        m_levelY.append(m_titlesH);
        m_titlesH += h;
    }
}

void ListColumns::placeTitles(Pager &pager) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        const TitleCell &cell = m_cells[i];
        double h = 0;
        for (int l = cell.level; l < cell.level + cell.rows; ++l)
            h += m_levelH[l];
        GridPrintBox box = makeBox(GridPrintBox::Kind::ColumnTitle,
                                   QRectF(m_xs[cell.first], pager.y() + m_levelY[cell.level], spanWidth(cell.first, cell.last), h),
                                   cell.text, m_cellLines[i], m_font, Qt::AlignHCenter, true);
        box.column = cell.first;
        box.lastColumn = cell.last;
        box.level = cell.level;
        pager.add(box);
    }
    pager.advance(m_titlesH);
}

void ListColumns::placeRow(Pager &pager, GridPrintBox::Kind kind, int row, const QList<GridPrintCell> &rowCells) const
{
    QList<QStringList> lines;
    QList<QFont> fonts;
    int most = 1;
    for (int c = 0; c < m_columns; ++c) {
        QFont cellFont;
        const GridPrintCell cell = rowCells.value(c);
        lines.append(fittedLines(cell.text, horizontal(cell.alignment), m_font, m_widths[c] - 2 * PadH, &cellFont));
        fonts.append(cellFont);
        most = qMax(most, int(lines.last().size()));
    }
    double h = cellHeight(most, m_lh);
    pager.need(h);
    // A row taller than a whole page is cut at the page's foot rather than lost.
    h = qMin(h, pager.room());
    for (int c = 0; c < m_columns; ++c) {
        GridPrintBox box = makeBox(kind, QRectF(m_xs[c], pager.y(), m_widths[c], h), rowCells.value(c).text, lines[c], fonts[c],
                                   rowCells.value(c).alignment, true);
        box.row = row;
        box.column = c;
        box.lastColumn = c;
        pager.add(box);
    }
    pager.advance(h);
}

// The titles, the rows and the footer; the titles repeat at the top of each further page. False
// when progress stopped it.
bool placeList(Pager &pager, const ListColumns &columns, const GridPrintData &data, const PageProgress &progress)
{
    // The titles go with the first row: neither stands alone at a page's foot.
    const double firstRow = cellHeight(1, columns.lineHeight());
    if (columns.titlesHeight() + firstRow > pager.room() && !pager.pageIsFresh())
        pager.newPage();
    columns.placeTitles(pager);
    pager.setOnNewPage([&columns](Pager &p) { columns.placeTitles(p); });
    const int rows = int(data.rows.size());
    for (int r = 0; r < rows; ++r) {
        columns.placeRow(pager, GridPrintBox::Kind::Cell, r, data.rows[r]);
        if (progress && (r + 1) % 32 == 0 && !progress(r + 1, rows))
            return false;
    }
    if (!data.footer.isEmpty())
        columns.placeRow(pager, GridPrintBox::Kind::Footer, -1, data.footer);
    pager.setOnNewPage(nullptr);
    pager.advance(Gap);
    return true;
}

// The page header and footer texts of every page, their page numbers known.
void addPageTexts(GridPrintLayout &layout, const GridPrintOptions &options, const QFont &font, const QRectF &area,
                  double headerH, double footerH)
{
    const QDate date = options.date.isValid() ? options.date : QDate::currentDate();
    const int pages = int(layout.pages.size());
    for (int p = 0; p < pages; ++p) {
        GridPrintPage &page = layout.pages[p];
        if (headerH > 0)
            addPageText(page, GridPrintBox::Kind::PageHeader, options.pageHeader, font,
                        QRectF(area.left(), area.top(), area.width(), headerH), date, p + 1, pages);
        if (footerH > 0)
            addPageText(page, GridPrintBox::Kind::PageFooter, options.pageFooter, font,
                        QRectF(area.left(), area.bottom() - footerH, area.width(), footerH), date, p + 1, pages);
    }
}
}

GridPrintOptions::GridPrintOptions()
    : pageLayout(gridPageLayout(QSizeF(210, 297))),
      font(printFont(9)),
      titleFont(printFont(16, true)),
      pageTextFont(printFont(9))
{
}

QPageLayout gridPageLayout(const QSizeF &sizeMm, const QMarginsF &marginsMm)
{
    QPageLayout layout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
    // Margins may be wider than a printer would allow; the layout keeps them as given.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(marginsMm);
    return layout;
}

QString gridPageText(const QString &text, const QDate &date, int page, int pages)
{
    QString out = text;
    out.replace(QLatin1String("&[Date]"), date.toString(QStringLiteral("yyyy-MM-dd")), Qt::CaseInsensitive);
    out.replace(QLatin1String("&[Pages]"), QString::number(pages), Qt::CaseInsensitive);
    out.replace(QLatin1String("&[Page]"), QString::number(page), Qt::CaseInsensitive);
    return out;
}

GridPrintData GridPrintData::fromGrid(DataGrid &grid)
{
    grid.fetchAll();
    GridPrintData data;
    QTableView *view = grid.view();
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    const QList<GridColumn> columns = grid.columns();
    const auto *gridView = qobject_cast<const GridView *>(view);
    const bool footer = grid.isFooterShown() && gridView;

    QList<int> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical))
            shown.append(logical);
    }
    for (int c : shown) {
        data.titles.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        data.widths.append(header->sectionSize(c));
        if (footer) {
            const bool sum = c < columns.size() && columns[c].footer == GridColumn::Footer::Sum;
            data.footer.append({ gridView->footer()->text(c), sum ? Qt::AlignRight : Qt::AlignLeft });
        }
    }
    const int rows = model->rowCount();
    data.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<GridPrintCell> cells;
        cells.reserve(shown.size());
        for (int c : shown) {
            const QModelIndex index = model->index(r, c);
            GridPrintCell cell;
            const QVariant check = model->data(index, Qt::CheckStateRole);
            cell.text = check.isValid() ? (check.toInt() == Qt::Checked ? QStringLiteral("√") : QString())
                                        : model->data(index, Qt::DisplayRole).toString();
            const QVariant align = model->data(index, Qt::TextAlignmentRole);
            cell.alignment = horizontal(align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft);
            cells.append(cell);
        }
        data.rows.append(cells);
    }
    return data;
}

namespace {
// The parts of a page the options leave: the area between the margins, the page texts' heights
// and the body between them; no body when the paper leaves no room.
struct PageFrame
{
    QRectF area;
    QRectF body;
    QFont pageFont;
    double headerH = 0;
    double footerH = 0;
};

PageFrame pageFrame(const GridPrintOptions &options)
{
    PageFrame f;
    const QRectF paper = options.pageLayout.fullRect(QPageLayout::Millimeter);
    f.area = QRectF(QPointF(0, 0), paper.size()).marginsRemoved(options.pageLayout.margins(QPageLayout::Millimeter));
    f.pageFont = scaledFont(options.pageTextFont, 1.0);
    f.headerH = pageTextHeight(options.pageHeader, f.pageFont, f.area.width());
    f.footerH = pageTextHeight(options.pageFooter, f.pageFont, f.area.width());
    const double top = f.area.top() + (f.headerH > 0 ? f.headerH + Gap : 0);
    const double bottom = f.area.bottom() - (f.footerH > 0 ? f.footerH + Gap : 0);
    if (f.area.width() > 2 * PadH && bottom - top > 0)
        f.body = QRectF(f.area.left(), top, f.area.width(), bottom - top);
    return f;
}

// Portrait unless some text of it wraps and its columns fit a landscape page better, or as well
// in a clearly larger size: a list printed across is easier to read than one squeezed small, wrapped
// or shown as "####".
QPageLayout::Orientation orientationFor(const GridPrintData &data, const QList<ColumnTexts> &texts,
                                        const GridPrintOptions &options)
{
    GridPrintOptions o = options;
    const QPageLayout::Orientation asked = options.pageLayout.orientation();
    if (!options.landscapeWhenNeeded || asked == QPageLayout::Landscape || data.titles.isEmpty())
        return asked;
    // How the columns fit, and the size of the smallest figure.
    auto fitOn = [&](QPageLayout::Orientation orientation) {
        o.pageLayout.setOrientation(orientation);
        const PageFrame f = pageFrame(o);
        if (f.body.isEmpty())
            return std::make_pair(Fit::Overfull, 0.0);
        const ListColumns columns(data, texts, o, f.body);
        return std::make_pair(columns.fit(), columns.smallestFigurePt());
    };
    const auto portrait = fitOn(QPageLayout::Portrait);
    if (portrait.first == Fit::Whole)
        return QPageLayout::Portrait;
    const auto landscape = fitOn(QPageLayout::Landscape);
    const bool better = landscape.first < portrait.first
                        || (landscape.first == portrait.first && landscape.second > portrait.second * 1.15);
    return better ? QPageLayout::Landscape : QPageLayout::Portrait;
}
}

namespace {
GridPrintLayout layoutWith(const GridPrintData &data, const QList<ColumnTexts> &texts, const GridPrintOptions &asked,
                           const PageProgress &progress)
{
    GridPrintOptions options = asked;
    options.pageLayout.setOrientation(orientationFor(data, texts, asked));
    GridPrintLayout layout;
    layout.orientation = options.pageLayout.orientation();
    layout.paperMm = options.pageLayout.fullRect(QPageLayout::Millimeter).size();
    const PageFrame frame = pageFrame(options);
    if (frame.body.isEmpty())
        return layout;
    layout.bodyMm = frame.body;
    const QRectF body = layout.bodyMm;
    const ListColumns columns(data, texts, options, body);
    layout.columnWidthsMm = columns.widths();

    Pager pager(layout, nullptr);
    pager.newPage();
    placeText(pager, GridPrintBox::Kind::Title, options.title, scaledFont(options.titleFont, 1.0), Qt::AlignHCenter,
              body);
    placeText(pager, GridPrintBox::Kind::TextBefore, options.textBefore, frame.pageFont, Qt::AlignLeft, body);
    if (columns.count() > 0 && !placeList(pager, columns, data, progress)) {
        layout.pages.clear();
        return layout;
    }
    placeText(pager, GridPrintBox::Kind::TextAfter, options.textAfter, frame.pageFont, Qt::AlignLeft, body);
    addPageTexts(layout, options, frame.pageFont, frame.area, frame.headerH, frame.footerH);
    return layout;
}
}

QPageLayout::Orientation gridPrintOrientation(const GridPrintData &data, const GridPrintOptions &options)
{
    return orientationFor(data, gatherTexts(data), options);
}

GridPrintLayout layoutGridPages(const GridPrintData &data, const GridPrintOptions &options, const PageProgress &progress)
{
    return layoutWith(data, gatherTexts(data), options, progress);
}

void renderGridPage(QPainter &painter, const GridPrintPage &page, double pxPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Fonts are sized in points for the device; a preview drawn larger or smaller scales them too.
    const double devicePxPerMm = painter.device()->logicalDpiY() / 25.4;
    const double fontScale = devicePxPerMm > 0 ? pxPerMm / devicePxPerMm : 1.0;
    auto px = [pxPerMm](const QRectF &mm) {
        return QRectF(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
    };
    QPen frame(Qt::black);
    frame.setWidthF(qMax(1.0, FramePenMm * pxPerMm));
    frame.setCosmetic(false);

    for (const GridPrintBox &box : page.boxes) {
        const QRectF rect = px(box.rect);
        if (box.framed) {
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
        }
        if (box.lines.isEmpty())
            continue;
        QFont font = box.font;
        font.setPointSizeF(box.font.pointSizeF() * fontScale);
        painter.setPen(Qt::black);
        painter.setClipRect(rect);
        const double padH = box.framed ? PadH : 0;
        const double textH = box.lines.size() * box.lineHeight;
        // Framed cells centre their lines; free text starts at the top of its box.
        double y = box.framed ? box.rect.top() + qMax(PadV, (box.rect.height() - textH) / 2) : box.rect.top();
        for (const QString &line : box.lines) {
            const QRectF lineRect(box.rect.left() + padH, y, box.rect.width() - 2 * padH, box.lineHeight);
            ScaledText::draw(painter, px(lineRect), font, int(horizontal(box.alignment) | Qt::AlignVCenter | Qt::TextDontClip), line);
            y += box.lineHeight;
        }
        painter.setClipping(false);
    }
    painter.restore();
}

GridPrinter::GridPrinter(DataGrid &grid) : m_data(GridPrintData::fromGrid(grid))
{
}

GridPrinter::GridPrinter(const GridPrintData &data) : m_data(data)
{
}

// A pass over every row: on a long list it takes as long as the layout that follows it.
struct GridPrinter::Texts
{
    QList<ColumnTexts> columns;
};

const GridPrinter::Texts &GridPrinter::texts() const
{
    if (!m_texts)
        m_texts = std::make_shared<const Texts>(Texts{ gatherTexts(m_data) });
    return *m_texts;
}

GridPrintLayout GridPrinter::layout() const
{
    return layout(m_options);
}

GridPrintLayout GridPrinter::layout(const GridPrintOptions &options, const PageProgress &progress) const
{
    return layoutWith(m_data, texts().columns, options, progress);
}

namespace {
bool paint(QPagedPaintDevice *device, const GridPrintLayout &layout, int from, int to,
           std::function<bool()> newPage, const PageProgress &progress)
{
    if (layout.pages.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const double pxPerMm = device->width() / layout.paperMm.width();
    from = qBound(1, from, int(layout.pages.size()));
    to = to < from ? int(layout.pages.size()) : qMin(to, int(layout.pages.size()));
    for (int p = from; p <= to; ++p) {
        if (p > from && !newPage())
            return false;
        renderGridPage(painter, layout.pages[p - 1], pxPerMm);
        if (progress && !progress(p - from + 1, to - from + 1)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}
}

bool GridPrinter::print(QPrinter *printer, const PageProgress &progress, const PageProgress &layoutProgress) const
{
    if (!printer)
        return false;
    // Our margins are drawn by ourselves, so the painter must start at the paper's corner.
    printer->setFullPage(true);
    GridPrintOptions options = m_options;
    options.pageLayout = printer->pageLayout();
    options.landscapeWhenNeeded = false; // the paper as chosen in the print dialog
    const GridPrintLayout layout = this->layout(options, layoutProgress);
    if (layout.pages.isEmpty())
        return false;
    const bool range = printer->printRange() == QPrinter::PageRange;
    bool stopped = false;
    const bool done = paint(printer, layout, range ? printer->fromPage() : 1, range ? printer->toPage() : 0,
                            [printer] { return printer->newPage(); },
                            [&](int done, int total) {
                                stopped = progress && !progress(done, total);
                                if (stopped)
                                    printer->abort(); // where the print system allows it
                                return !stopped;
                            });
    return done && !stopped;
}

bool GridPrinter::printWithDialog(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPageLayout paper = m_options.pageLayout;
    paper.setOrientation(orientationFor(m_data, texts().columns, m_options));
    printer.setPageLayout(paper);
    if (!m_options.title.isEmpty())
        printer.setDocName(m_options.title);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The rows are laid out again on the paper chosen in the dialog; that too shows its progress.
    auto layout = std::make_unique<OutputProgress>(QStringLiteral("正在排版"), parent, QStringLiteral("行"));
    std::unique_ptr<OutputProgress> progress;
    return print(&printer, [&](int done, int total) {
        if (!progress) {
            layout.reset(); // its notice closes as the pages start
            progress = std::make_unique<OutputProgress>(QStringLiteral("正在打印"), parent);
        }
        return progress->step(done, total);
    }, [&](int done, int total) { return layout->step(done, total); });
}

bool GridPrinter::exportPdf(const QString &fileName, const PageProgress &progress) const
{
    return exportPdf(fileName, layout(), progress);
}

bool GridPrinter::exportPdf(const QString &fileName, const GridPrintLayout &layout, const PageProgress &progress) const
{
    std::unique_ptr<PendingFile> file;
    try {
        file = std::make_unique<PendingFile>(fileName);
    } catch (const FileError &) {
        // A folder that takes no new file may still let a file in it be overwritten: written in place then.
    }
    bool written = false;
    {
        auto writer = file ? std::make_unique<QPdfWriter>(file->device()) : std::make_unique<QPdfWriter>(fileName);
        if (!m_options.title.isEmpty())
            writer->setTitle(m_options.title);
        // The paper alone, no margins: the layout carries its own.
        writer->setPageLayout(QPageLayout(QPageSize(layout.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                          QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
        bool stopped = false;
        written = paint(writer.get(), layout, 1, 0, [&writer] { return writer->newPage(); }, [&](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        });
        if (stopped && !file) {
            writer.reset();
            QFile::remove(fileName);
        }
    }
    if (!written || !file)
        return written;
    try {
        file->commit();
        return true;
    } catch (const FileError &) {
        return false;
    }
}

void GridPrinter::preview(QWidget *parent) const
{
    GridPrintLayout layout;
    {
        OutputProgress progress(QStringLiteral("正在排版"), parent, QStringLiteral("行"));
        layout = this->layout(m_options, progress.hook());
        if (progress.stopped())
            return;
    }
    GridPrinterPreview dialog(*this, layout, parent);
    dialog.exec();
}
