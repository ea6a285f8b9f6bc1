// The statistics charts on Qt Charts. The bar sets of the period chart are taken out of their
// series while unticked, since a bar set cannot be hidden on its own.
#include "analysis/USalesCharts.h"

#include "text/NumberText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPen>
#include <QPieLegendMarker>
#include <QPieSlice>
#include <QToolTip>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

const char *const AmountTitles[] = { "实际销售金额", "销售出货金额", "销售退货金额" };
const Qt::GlobalColor AmountColors[] = { Qt::blue, Qt::yellow, Qt::red };

// The fewest decimals that give every tick of the axis a text of its own that reads as its value:
// a month without sales spans 0 to 1.5, which whole numbers would label 0, 0, 1, 2, 2.
int TickDecimals(double low, double high, int ticks)
{
    const double step = ticks > 1 ? (high - low) / (ticks - 1) : 1;
    for (int decimals = 0; decimals < 10; ++decimals) {
        QSet<QString> texts;
        bool exact = true;
        for (int t = 0; t < ticks; ++t) {
            const double value = low + t * step;
            const QString text = QString::asprintf("%.*f", decimals, value);
            exact = exact && std::fabs(text.toDouble() - value) <= step * 1e-6;
            texts.insert(text);
        }
        if (exact && texts.size() == ticks)
            return decimals;
    }
    return 10;
}

// The axis spans 0 and the amounts, with room above (and below, for negative amounts) for a
// value label of `share` of the plot's height, on round steps.
void fitAxis(QValueAxis *axis, double low, double high, double share)
{
    share = std::clamp(share, 0.05, 0.3);
    if (low == 0 && high == 0)
        high = 1;
    // Labels of 0 stand above the axis, so there is always room above.
    const int ends = low < 0 ? 2 : 1;
    const double pad = (high - low) / (1 - ends * share) * share;
    axis->setTickCount(5);
    axis->setRange(low < 0 ? low - pad : 0, high + pad);
    axis->applyNiceNumbers();
    // Qt Charts counts each tick from the lowest as min + i * step, and 0.1 has no exact binary
    // form: the tick of 0 can come out a hair below it and read "-0.0". A hundred-billionth of a
    // step higher, it reads 0, and nothing drawn moves by a pixel; a larger nudge would show in
    // the labels of large steps (half a unit on a step of 500000000 reads 0 as "1"), so it also
    // stays under half the last decimal the labels show (a step of 5e11 would read 0 as "5").
    const int decimals = TickDecimals(axis->min(), axis->max(), axis->tickCount());
    if (axis->min() < 0 && axis->tickCount() > 1) {
        const double nudge = std::min((axis->max() - axis->min()) / (axis->tickCount() - 1) * 1e-11, 0.4 * std::pow(10.0, -decimals));
        axis->setRange(axis->min() + nudge, axis->max() + nudge);
    }
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

struct BarAxes {
    QBarSeries *bars;
    QBarCategoryAxis *x;
    QValueAxis *y;
};

// A bar series over a category axis and a value axis. The series' own labels cut a long value to
// its bar, lie on each other and stand above the axis for negative amounts: the charts place
// their own (PlaceValueLabels).
BarAxes addBars(QChart *chart)
{
    auto *bars = new QBarSeries(chart);
    bars->setLabelsVisible(false);
    chart->addSeries(bars);
    auto *x = new QBarCategoryAxis(chart);
    auto *y = new QValueAxis(chart);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    return { bars, x, y };
}

// Many categories (the days of a month) share little room: their labels take a font small
// enough that "31日" shows whole instead of an ellipsis.
void fitCategoryLabels(QBarCategoryAxis *axis, double plotWidth)
{
    static const QFont normal = axis->labelsFont();
    QFont font = normal;
    const QStringList labels = axis->categories();
    if (!labels.isEmpty() && plotWidth > 0) {
        const double room = plotWidth / labels.size() - 10;
        for (double size = normal.pointSizeF(); size > 5; size -= 0.5) {
            font.setPointSizeF(size);
            const QFontMetricsF metrics(font);
            double widest = 0;
            for (const QString &label : labels)
                widest = std::max(widest, metrics.horizontalAdvance(label));
            if (widest <= room)
                break;
        }
    }
    if (font != axis->labelsFont())
        axis->setLabelsFont(font);
}

// Between a bar's end or a line's point and its label.
constexpr double BarGap = 2, PointGap = 5;

// The share of the plot's height a value label takes beyond its bar or point.
double labelShare(double plotHeight)
{
    return plotHeight > 0 ? (QFontMetricsF(QFont()).height() + PointGap + 2) / plotHeight : 0.1;
}

// The bars of a series: those of a category share its bar width in the order of their sets, as
// Qt Charts lays them out. A mark's series is its set's place in the series.
QList<ChartMark> BarMarks(QChart *chart, QBarSeries *bars)
{
    QList<ChartMark> out;
    const QList<QBarSet *> sets = bars->barSets();
    const double width = bars->barWidth() / std::max<qsizetype>(1, sets.size());
    for (int s = 0; s < sets.size(); ++s) {
        for (int n = 0; n < sets[s]->count(); ++n) {
            const double v = sets[s]->at(n);
            const double left = n - bars->barWidth() / 2 + s * width;
            const QPointF end = chart->mapToPosition(QPointF(left, v), bars);
            const QRectF bar = QRectF(end, chart->mapToPosition(QPointF(left + width, 0), bars)).normalized();
            out.append({ s, n, v, bar, QPointF(bar.center().x(), end.y()) });
        }
    }
    return out;
}

// The value labels of the marks that have room, in the chart's coordinates. The largest amounts
// speak first; a label that would touch one of them, cover another bar or leave the plot is left
// out: its tooltip still tells the value.
QList<QGraphicsItem *> PlaceValueLabels(const QChart *chart, const QList<ChartMark> &marks)
{
    QList<int> order(marks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return std::fabs(marks[a].value) > std::fabs(marks[b].value); });
    const QRectF area = chart->plotArea();
    QList<QGraphicsSimpleTextItem *> texts;
    QList<LabelWish> wishes;
    QList<const ChartMark *> labelled;
    for (int i : order) {
        const ChartMark &mark = marks[i];
        const QString value = NumberText::format(mark.value);
        // Two lines through one point with one value need one label.
        if (mark.bar.isNull() && std::any_of(labelled.begin(), labelled.end(), [&](const ChartMark *other) {
                return other->bar.isNull() && other->index == mark.index && other->value == mark.value
                    && QLineF(other->anchor, mark.anchor).length() < 1;
            }))
            continue;
        auto *text = new QGraphicsSimpleTextItem(value);
        text->setData(0, mark.series);
        text->setData(1, mark.index);
        QRectF box = text->boundingRect();
        const double gap = mark.bar.isNull() ? PointGap : BarGap;
        // A negative amount is labelled below its end, on its own side of the axis.
        box.moveTo(mark.anchor.x() - box.width() / 2,
                   mark.value < 0 ? mark.anchor.y() + gap : mark.anchor.y() - gap - box.height());
        // A label wider than its bar stays inside the plot at the sides.
        box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - box.width())));
        texts << text;
        wishes.append({ box, mark.index, mark.bar });
        labelled << &mark;
    }
    const QList<int> kept = KeepApart(wishes, area);
    QList<QGraphicsItem *> placed;
    for (int k = 0; k < texts.size(); ++k) {
        if (!kept.contains(k)) {
            delete texts[k];
            continue;
        }
        texts[k]->setPos(wishes[k].box.topLeft());
        placed << texts[k];
    }
    return placed;
}

// An item of the chart that draws nothing itself and holds a set of labels.
QGraphicsItem *LabelLayer(QChart *chart)
{
    auto *layer = new QGraphicsRectItem(chart);
    layer->setPen(Qt::NoPen);
    layer->setZValue(20);
    return layer;
}

// The layer's labels become `labels`, whatever it held. Fitting the value axis lays the chart out
// again from within, and the labels placed by that nested fit must go as well as the older ones.
void ReplaceLabels(QGraphicsItem *layer, const QList<QGraphicsItem *> &labels)
{
    qDeleteAll(layer->childItems());
    for (QGraphicsItem *label : labels)
        label->setParentItem(layer);
}

QList<ChartValueLabel> LabelsOf(const QGraphicsItem *layer)
{
    QList<ChartValueLabel> out;
    for (const QGraphicsItem *item : layer->childItems())
        if (const auto *label = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            out.append({ label->text(), label->mapRectToItem(layer->parentItem(), label->boundingRect()),
                         label->text().toDouble(), label->data(0).toInt(), label->data(1).toInt() });
    return out;
}

// The mark at a place in the chart, or null. A bar of a small amount beside a large one is a
// pixel high, and one of 0 has no height: the whole height of the plot above and below a bar
// counts as the bar. Of several points near, the nearest.
const ChartMark *MarkAt(const QChart *chart, const QList<ChartMark> &marks, const QPointF &at)
{
    if (!chart->plotArea().contains(at))
        return nullptr;
    const ChartMark *found = nullptr;
    double nearest = 8;
    for (const ChartMark &mark : marks) {
        if (!mark.bar.isNull()) {
            if (at.x() >= mark.bar.left() && at.x() < mark.bar.right())
                return &mark;
            continue;
        }
        const double distance = QLineF(mark.anchor, at).length();
        if (distance <= nearest) {
            nearest = distance;
            found = &mark;
        }
    }
    return found;
}

// Shows at the help event's place what `tipAt` says there.
void ShowToolTip(QChartView *view, const QHelpEvent *help, const std::function<QString(const QPointF &)> &tipAt)
{
    const QString text = tipAt(view->chart()->mapFromScene(view->mapToScene(help->pos())));
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, view->viewport());
}

} // namespace

QList<int> KeepApart(const QList<LabelWish> &wishes, const QRectF &area, QSizeF spacing)
{
    QList<int> kept;
    QSet<int> cut;   // the points that lost a label
    for (int i = 0; i < wishes.size(); ++i) {
        const LabelWish &wish = wishes[i];
        const QRectF spaced = wish.box.adjusted(-spacing.width(), -spacing.height(), spacing.width(), spacing.height());
        const bool free = area.contains(wish.box) && !(wish.point >= 0 && cut.contains(wish.point))
            && std::none_of(kept.begin(), kept.end(), [&](int k) { return spaced.intersects(wishes[k].box); })
            && std::none_of(wishes.begin(), wishes.end(), [&](const LabelWish &other) {
                   return &other != &wish && !other.bar.isEmpty() && wish.box.intersects(other.bar);
               });
        if (free)
            kept << i;
        else if (wish.point >= 0)
            cut.insert(wish.point);
    }
    return kept;
}

TPeriodChart::TPeriodChart(const QString &name, QWidget *parent) : QChartView(new QChart, parent)
{
    setObjectName(name);
    setRenderHint(QPainter::Antialiasing);
    // The view owns the chart it was made with; one set later would leave the first behind.
    QChart *chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_valueLayer = LabelLayer(chart);
    const BarAxes bars = addBars(chart);
    m_bars = bars.bars;
    m_axisX = bars.x;
    m_axisY = bars.y;
    for (int i = 0; i < 3; ++i) {
        m_sets[i] = new QBarSet(QString::fromUtf8(AmountTitles[i]), this);
        m_sets[i]->setColor(AmountColors[i]);
        m_lines[i] = new QLineSeries(chart);
        m_lines[i]->setName(QString::fromUtf8(AmountTitles[i]));
        m_lines[i]->setColor(AmountColors[i]);
        m_lines[i]->setPointsVisible(true);
        chart->addSeries(m_lines[i]);
        m_lines[i]->attachAxis(m_axisX);
        m_lines[i]->attachAxis(m_axisY);
    }
    applyMode(false, { true, false, false });
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF &area) {
        fitCategoryLabels(m_axisX, area.width());
        // The room kept for the labels is counted in pixels: a new height asks for a new range.
        if (std::fabs(area.height() - m_fittedHeight) > 0.5)
            fitValueAxis();
        placeValueLabels();
    });
}

// The chart goes after this part of the view: it must not place labels for a view half gone.
TPeriodChart::~TPeriodChart() { disconnect(chart(), nullptr, this, nullptr); }

QList<ChartMark> TPeriodChart::marks() const
{
    QList<ChartMark> out = BarMarks(chart(), m_bars);
    // The bars' series are numbered by the set's place in the series: the chart's own numbers.
    const QList<QBarSet *> sets = m_bars->barSets();
    for (ChartMark &mark : out)
        mark.series = int(std::find(m_sets.begin(), m_sets.end(), sets[mark.series]) - m_sets.begin());
    for (int i = 0; i < 3; ++i) {
        if (!m_shown[ActualLine + i])
            continue;
        const QList<QPointF> points = m_lines[i]->points();
        for (int n = 0; n < points.size(); ++n)
            out.append({ ActualLine + i, n, points[n].y(), QRectF(), chart()->mapToPosition(points[n], m_lines[i]) });
    }
    return out;
}

void TPeriodChart::placeValueLabels() { ReplaceLabels(m_valueLayer, PlaceValueLabels(chart(), marks())); }

void TPeriodChart::setTitle(const QString &title) { chart()->setTitle(title); }
QString TPeriodChart::title() const { return chart()->title(); }

void TPeriodChart::setPoints(const QStringList &labels, const std::array<QList<double>, 3> &amounts)
{
    m_labels = labels;
    m_axisX->clear();
    if (!labels.isEmpty())
        m_axisX->append(labels);
    for (int i = 0; i < 3; ++i) {
        if (m_sets[i]->count())
            m_sets[i]->remove(0, m_sets[i]->count());
        m_lines[i]->clear();
        for (int n = 0; n < labels.size(); ++n) {
            const double v = amounts[i].value(n);
            m_sets[i]->append(v);
            // On a category axis the n-th category stands at x = n.
            m_lines[i]->append(n, v);
        }
    }
    fitCategoryLabels(m_axisX, chart()->plotArea().width());
    fitValueAxis();
    placeValueLabels();
}

void TPeriodChart::applyMode(bool lines, const std::array<bool, 3> &ticks)
{
    for (QBarSet *set : m_sets) {
        if (m_bars->barSets().contains(set)) {
            m_bars->take(set);
            set->setParent(this);
        }
    }
    m_shown.fill(false);
    for (int i = 0; i < 3; ++i) {
        m_shown[i] = !lines && ticks[i];
        m_shown[ActualLine + i] = lines && ticks[i];
        if (m_shown[i])
            m_bars->append(m_sets[i]);
        m_lines[i]->setVisible(m_shown[ActualLine + i]);
    }
    // A hidden series keeps no place in the legend.
    for (QLegendMarker *marker : chart()->legend()->markers())
        if (marker->series() != m_bars)
            marker->setVisible(marker->series()->isVisible());
    fitValueAxis();
    placeValueLabels();
}

void TPeriodChart::fitValueAxis()
{
    // The axis spans the amounts shown, and 0.
    double low = 0, high = 0;
    for (int i = 0; i < 3; ++i) {
        if (!m_shown[i] && !m_shown[ActualLine + i])
            continue;
        for (int n = 0; n < m_sets[i]->count(); ++n) {
            low = std::min(low, m_sets[i]->at(n));
            high = std::max(high, m_sets[i]->at(n));
        }
    }
    m_fittedHeight = chart()->plotArea().height();
    fitAxis(m_axisY, low, high, labelShare(m_fittedHeight));
}

QList<ChartValueLabel> TPeriodChart::valueLabels() const { return LabelsOf(m_valueLayer); }

QStringList TPeriodChart::valueAxisLabels() const
{
    // As the axis writes them: its format applied to each tick.
    QStringList out;
    const int ticks = m_axisY->tickCount();
    const QByteArray format = m_axisY->labelFormat().toLatin1();
    for (int t = 0; t < ticks; ++t)
        out << QString::asprintf(format.constData(), m_axisY->min() + t * (m_axisY->max() - m_axisY->min()) / (ticks - 1));
    return out;
}

QString TPeriodChart::toolTipAt(const QPointF &at) const
{
    const QList<ChartMark> all = marks();
    const ChartMark *mark = MarkAt(chart(), all, at);
    if (!mark)
        return QString();
    return m_labels.value(mark->index) + QStringLiteral(" ") + seriesTitle(mark->series) + QStringLiteral("：")
        + NumberText::format(mark->value);
}

bool TPeriodChart::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QChartView::viewportEvent(event);
    ShowToolTip(this, static_cast<QHelpEvent *>(event), [this](const QPointF &at) { return toolTipAt(at); });
    return true;
}

bool TPeriodChart::isShown(int series) const { return series >= 0 && series < SeriesCount && m_shown[series]; }

int TPeriodChart::pointCount(int series) const
{
    if (series < 0 || series >= SeriesCount)
        return 0;
    return series < ActualLine ? int(m_sets[series]->count()) : int(m_lines[series - ActualLine]->count());
}

QString TPeriodChart::seriesTitle(int series) const
{
    return series < ActualLine ? m_sets[series]->label() : m_lines[series - ActualLine]->name();
}

QColor TPeriodChart::seriesColor(int series) const
{
    return series < ActualLine ? m_sets[series]->color() : m_lines[series - ActualLine]->color();
}

// ---- Shares ----

TShareChart::TShareChart(const QString &name, bool withBars, QWidget *parent) : QChartView(new QChart, parent)
{
    setObjectName(name);
    setRenderHint(QPainter::Antialiasing);
    // The view owns the chart it was made with; one set later would leave the first behind.
    QChart *chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_valueLayer = LabelLayer(chart);
    m_pieLayer = LabelLayer(chart);
    m_pie = new QPieSeries(chart);
    m_pie->setPieSize(0.6);
    chart->addSeries(m_pie);
    if (withBars) {
        const BarAxes bars = addBars(chart);
        m_bars = bars.bars;
        m_axisX = bars.x;
        m_axisY = bars.y;
    }
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        fitBars();
        placePieLabels();
    });
}

TShareChart::~TShareChart() { disconnect(chart(), nullptr, this, nullptr); }

void TShareChart::setTitle(const QString &title) { chart()->setTitle(title); }
QString TShareChart::title() const { return chart()->title(); }

void TShareChart::setSlices(const QStringList &labels, const QList<double> &values, const QStringList &shares)
{
    // Slices added one at a time make the chart and its legend lay out every slice again for each
    // one; a list of them is laid out once.
    m_pie->clear();
    QList<QPieSlice *> slices;
    slices.reserve(labels.size());
    m_negative.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto *slice = new QPieSlice(labels[i] + QStringLiteral(" ") + shares.value(i), std::max(0.0, values.value(i)));
        if (values.value(i) < 0)
            m_negative.insert(slice);
        // The chart places the labels itself, so that small slices' labels do not lie on each other.
        slice->setLabelVisible(false);
        slices << slice;
    }
    if (!slices.isEmpty())
        m_pie->append(slices);
    showPieLegend();
    placePieLabels();
    if (!m_bars)
        return;
    m_bars->clear();
    m_axisX->clear();
    m_span = { 0, 0 };
    // New amounts ask for a new range whatever the plot's height.
    m_fittedHeight = -1;
    if (!labels.isEmpty()) {
        m_axisX->append(labels);
        auto *set = new QBarSet(QStringLiteral("销售金额"));
        QList<qreal> bars;
        for (int i = 0; i < labels.size(); ++i) {
            bars << values.value(i);
            m_span = { std::min(m_span[0], values.value(i)), std::max(m_span[1], values.value(i)) };
        }
        set->append(bars);
        m_bars->append(set);
        for (QLegendMarker *marker : chart()->legend()->markers(m_bars))
            marker->setVisible(barsShown());
    }
    fitBars();
}

void TShareChart::showBars(bool bars)
{
    // Each query sets the mode again; only a change has anything to lay out.
    if (!m_bars || (bars == m_bars->isVisible() && bars != m_pie->isVisible()))
        return;
    m_bars->setVisible(bars);
    m_axisX->setVisible(bars);
    m_axisY->setVisible(bars);
    m_pie->setVisible(!bars);
    for (QLegendMarker *marker : chart()->legend()->markers(m_bars))
        marker->setVisible(bars);
    showPieLegend();
    fitBars();
    placePieLabels();
}

void TShareChart::fitBars()
{
    if (!barsShown()) {
        ReplaceLabels(m_valueLayer, {});
        return;
    }
    fitCategoryLabels(m_axisX, chart()->plotArea().width());
    // The room kept for the labels is counted in pixels: a new height asks for a new range.
    const double height = chart()->plotArea().height();
    if (std::fabs(height - m_fittedHeight) > 0.5) {
        m_fittedHeight = height;
        fitAxis(m_axisY, m_span[0], m_span[1], labelShare(m_fittedHeight));
    }
    // The axis' new texts may have narrowed the plot.
    const QRectF area = chart()->plotArea();
    // Hundreds of customers leave each bar a few pixels: a label could not tell whose it is. Wider
    // bars each take the label that has room (one wider than its bar where it covers no other).
    const QList<QBarSet *> sets = m_bars->barSets();
    const double shortFigure = QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("00000"));
    const bool room = !sets.isEmpty() && sets[0]->count() > 0 && area.width() / sets[0]->count() >= shortFigure;
    ReplaceLabels(m_valueLayer, room ? PlaceValueLabels(chart(), BarMarks(chart(), m_bars)) : QList<QGraphicsItem *>());
}

void TShareChart::showPieLegend()
{
    // A legend of hundreds of entries has no room to name any: beyond a column's worth it names
    // only the parties whose negative amount has no slice to show.
    const QList<QLegendMarker *> markers = chart()->legend()->markers(m_pie);
    const bool all = markers.size() <= MaxLegendEntries;
    for (QLegendMarker *marker : markers) {
        const auto *slice = static_cast<QPieLegendMarker *>(marker)->slice();
        const bool shown = pieShown() && (all || m_negative.contains(slice));
        if (marker->isVisible() != shown)
            marker->setVisible(shown);
    }
}

void TShareChart::placePieLabels()
{
    ReplaceLabels(m_pieLayer, {});
    if (!pieShown() || m_pie->count() == 0 || m_pie->sum() <= 0)
        return;
    // The pie's place as the chart draws it: centred in the plot area, its diameter the shorter
    // side times the pie size; angles run clockwise from twelve o'clock.
    const QRectF area = chart()->plotArea();
    const QPointF centre(area.left() + area.width() * m_pie->horizontalPosition(),
                         area.top() + area.height() * m_pie->verticalPosition());
    const double radius = std::min(area.width(), area.height()) / 2 * m_pie->pieSize();
    const double arm = radius * 0.12;
    const QRectF room = chart()->rect();
    const auto at = [&](double degrees, double r) {
        const double a = qDegreesToRadians(degrees);
        return QPointF(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
    };

    // The largest slices choose first; a label that would touch one already placed, or leave the
    // chart, is left out: the grid beside the chart lists every party with its share.
    const QList<QPieSlice *> slices = m_pie->slices();
    QList<int> order;
    for (int i = 0; i < slices.size(); ++i)
        if (slices[i]->value() > 0)
            order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return slices[a]->value() > slices[b]->value(); });
    QList<QRectF> taken;
    for (int i : order) {
        QPieSlice *slice = slices[i];
        const double middle = slice->startAngle() + slice->angleSpan() / 2;
        const QPointF edge = at(middle, radius), end = at(middle, radius + arm);
        auto *text = new QGraphicsSimpleTextItem(slice->label());
        QRectF box = text->boundingRect();
        const bool right = end.x() >= centre.x();
        box.moveTo(right ? end.x() + 3 : end.x() - 3 - box.width(), end.y() - box.height() / 2);
        const QRectF spaced = box.adjusted(-1, -1, 1, 1);
        bool free = room.contains(box);
        for (const QRectF &other : taken)
            free = free && !spaced.intersects(other);
        if (!free) {
            delete text;
            continue;
        }
        taken << box;
        text->setParentItem(m_pieLayer);
        text->setPos(box.topLeft());
        auto *line = new QGraphicsLineItem(QLineF(edge, end), m_pieLayer);
        line->setPen(QPen(slice->color(), 1));
    }
}

QList<QPair<QString, QRectF>> TShareChart::pieLabels() const
{
    QList<QPair<QString, QRectF>> out;
    for (const QGraphicsItem *item : m_pieLayer->childItems())
        if (const auto *text = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            out.append({ text->text(), text->mapRectToItem(m_pieLayer->parentItem(), text->boundingRect()) });
    return out;
}

QStringList TShareChart::legendTexts() const
{
    QStringList out;
    for (QLegendMarker *marker : chart()->legend()->markers())
        if (marker->isVisible())
            out << marker->label();
    return out;
}

QList<ChartValueLabel> TShareChart::valueLabels() const { return LabelsOf(m_valueLayer); }

QString TShareChart::toolTipAt(const QPointF &at) const
{
    if (!barsShown())
        return QString();
    const QList<ChartMark> all = BarMarks(chart(), m_bars);
    const ChartMark *mark = MarkAt(chart(), all, at);
    if (!mark)
        return QString();
    return m_axisX->categories().value(mark->index) + QStringLiteral(" ") + m_bars->barSets().at(mark->series)->label()
        + QStringLiteral("：") + NumberText::format(mark->value);
}

bool TShareChart::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QChartView::viewportEvent(event);
    ShowToolTip(this, static_cast<QHelpEvent *>(event), [this](const QPointF &at) { return toolTipAt(at); });
    return true;
}

bool TShareChart::barsShown() const { return m_bars && m_bars->isVisible(); }
bool TShareChart::pieShown() const { return m_pie->isVisible(); }
int TShareChart::sliceCount() const { return int(m_pie->count()); }
QString TShareChart::sliceLabel(int i) const { return i < m_pie->count() ? m_pie->slices().at(i)->label() : QString(); }
QStringList TShareChart::barLabels() const { return m_axisX ? m_axisX->categories() : QStringList(); }
