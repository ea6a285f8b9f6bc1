// The statistics charts on Qt Charts. The bar sets of the period chart are taken out of their
// series while unticked, since a bar set cannot be hidden on its own.
#include "analysis/USalesCharts.h"

#include "text/NumberText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLineItem>
#include <QHelpEvent>
#include <QGraphicsSimpleTextItem>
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
// value label of `labelShare` of the plot's height, on round steps.
void fitAxis(QValueAxis *axis, double low, double high, double labelShare)
{
    labelShare = std::clamp(labelShare, 0.05, 0.3);
    if (low == 0 && high == 0)
        high = 1;
    // Labels of 0 stand above the axis, so there is always room above.
    const int ends = low < 0 ? 2 : 1;
    const double pad = (high - low) / (1 - ends * labelShare) * labelShare;
    axis->setTickCount(5);
    axis->setRange(low < 0 ? low - pad : 0, high + pad);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(TickDecimals(axis->min(), axis->max(), axis->tickCount())));
}

// Bar labels in full: the default six digits turn 1234567.89 into 1.23457e+06.
void showWholeLabels(QBarSeries *bars)
{
    bars->setLabelsVisible(true);
    bars->setLabelsFormat(QStringLiteral("@value"));
    bars->setLabelsPrecision(15);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
}

struct BarAxes {
    QBarSeries *bars;
    QBarCategoryAxis *x;
    QValueAxis *y;
};

// A bar series with its labels in full, over a category axis and a value axis of whole numbers.
BarAxes addBars(QChart *chart)
{
    auto *bars = new QBarSeries(chart);
    showWholeLabels(bars);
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

} // namespace

QList<int> KeepApart(const QList<QRectF> &boxes, const QRectF &area, QSizeF spacing)
{
    QList<int> kept;
    for (int i = 0; i < boxes.size(); ++i) {
        if (!area.contains(boxes[i]))
            continue;
        const QRectF spaced = boxes[i].adjusted(-spacing.width(), -spacing.height(), spacing.width(), spacing.height());
        if (std::none_of(kept.begin(), kept.end(), [&](int k) { return spaced.intersects(boxes[k]); }))
            kept << i;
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
    const BarAxes bars = addBars(chart);
    m_bars = bars.bars;
    m_axisX = bars.x;
    m_axisY = bars.y;
    // The chart's own labels cut a long value to its bar and lie on each other; the chart places
    // its own (placeValueLabels).
    m_bars->setLabelsVisible(false);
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

namespace {

// Between a bar's end or a line's point and its label.
constexpr double BarGap = 2, PointGap = 5;

double labelRoom() { return QFontMetricsF(QFont()).height() + PointGap + 2; }

} // namespace

QList<TPeriodChart::Mark> TPeriodChart::marks() const
{
    QList<Mark> out;
    // The bars of a category share its bar width in the order of their sets, as Qt Charts lays
    // them out.
    const QList<QBarSet *> sets = m_bars->barSets();
    const double width = m_bars->barWidth();
    for (int s = 0; s < sets.size(); ++s) {
        const int series = int(std::find(m_sets.begin(), m_sets.end(), sets[s]) - m_sets.begin());
        for (int n = 0; n < sets[s]->count(); ++n) {
            const double v = sets[s]->at(n);
            const double left = n - width / 2 + s * width / sets.size();
            const QPointF end = chart()->mapToPosition(QPointF(left, v), m_bars);
            const QPointF base = chart()->mapToPosition(QPointF(left + width / sets.size(), 0), m_bars);
            const QRectF bar = QRectF(end, base).normalized();
            out.append({ series, n, v, bar, QPointF(bar.center().x(), end.y()) });
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!m_shown[ActualLine + i])
            continue;
        const QList<QPointF> points = m_lines[i]->points();
        for (int n = 0; n < points.size(); ++n)
            out.append({ ActualLine + i, n, points[n].y(), QRectF(), chart()->mapToPosition(points[n], m_lines[i]) });
    }
    return out;
}

void TPeriodChart::placeValueLabels()
{
    qDeleteAll(m_valueLabels);
    m_valueLabels.clear();
    const QList<Mark> all = marks();
    // The largest amounts speak first; a label that would touch one of them, or leave the plot,
    // is left out: its tooltip still tells the value.
    QList<int> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return std::fabs(all[a].value) > std::fabs(all[b].value); });
    const QRectF area = chart()->plotArea();
    QList<QGraphicsSimpleTextItem *> texts;
    QList<QRectF> boxes;
    for (int i : order) {
        const Mark &mark = all[i];
        auto *text = new QGraphicsSimpleTextItem(NumberText::format(mark.value));
        QRectF box = text->boundingRect();
        const double gap = mark.bar.isNull() ? PointGap : BarGap;
        // A negative amount is labelled below its end, on its own side of the axis.
        box.moveTo(mark.anchor.x() - box.width() / 2,
                   mark.value < 0 ? mark.anchor.y() + gap : mark.anchor.y() - gap - box.height());
        // A label wider than its bar stays inside the plot at the sides.
        box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - box.width())));
        texts << text;
        boxes << box;
    }
    const QList<int> kept = KeepApart(boxes, area);
    for (int k = 0; k < texts.size(); ++k) {
        if (!kept.contains(k)) {
            delete texts[k];
            continue;
        }
        texts[k]->setParentItem(chart());
        texts[k]->setPos(boxes[k].topLeft());
        texts[k]->setZValue(20);
        m_valueLabels << texts[k];
    }
}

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
    fitAxis(m_axisY, low, high, m_fittedHeight > 0 ? labelRoom() / m_fittedHeight : 0.1);
}

QList<ChartValueLabel> TPeriodChart::valueLabels() const
{
    QList<ChartValueLabel> out;
    for (const QGraphicsSimpleTextItem *label : m_valueLabels)
        out.append({ label->text(), label->mapRectToParent(label->boundingRect()), label->text().toDouble() });
    return out;
}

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
    // A bar of a small amount beside a large one is a pixel high, and one of 0 has no height: the
    // whole height of the plot above and below a bar counts as the bar. Of several points near,
    // the nearest.
    const QRectF plot = chart()->plotArea();
    const Mark *found = nullptr;
    double nearest = 8;
    const QList<Mark> all = marks();
    for (const Mark &mark : all) {
        if (!mark.bar.isNull()) {
            if (plot.contains(at) && at.x() >= mark.bar.left() && at.x() < mark.bar.right()) {
                found = &mark;
                break;
            }
            continue;
        }
        const double distance = QLineF(mark.anchor, at).length();
        if (distance <= nearest) {
            nearest = distance;
            found = &mark;
        }
    }
    if (!found)
        return QString();
    return m_labels.value(found->index) + QStringLiteral(" ") + seriesTitle(found->series) + QStringLiteral("：")
        + NumberText::format(found->value);
}

bool TPeriodChart::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(chart()->mapFromScene(mapToScene(help->pos())));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QChartView::viewportEvent(event);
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
        if (barsShown())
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
    if (labels.isEmpty())
        return;
    m_axisX->append(labels);
    auto *set = new QBarSet(QStringLiteral("销售金额"));
    set->setLabelColor(Qt::black);
    double low = 0, high = 0;
    QList<qreal> bars;
    for (int i = 0; i < labels.size(); ++i) {
        bars << values.value(i);
        low = std::min(low, values.value(i));
        high = std::max(high, values.value(i));
    }
    set->append(bars);
    m_bars->append(set);
    for (QLegendMarker *marker : chart()->legend()->markers(m_bars))
        marker->setVisible(barsShown());
    fitAxis(m_axisY, low, high, 0.1);
    if (barsShown())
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
    if (bars)
        fitBars();
    placePieLabels();
}

void TShareChart::fitBars()
{
    const double width = chart()->plotArea().width();
    fitCategoryLabels(m_axisX, width);
    // Hundreds of customers leave each bar a few pixels: their values would lie on each other.
    const QList<QBarSet *> sets = m_bars->barSets();
    bool room = true;
    if (!sets.isEmpty() && sets[0]->count() > 0) {
        const QFontMetricsF metrics(sets[0]->labelFont());
        double widest = 0;
        for (int i = 0; i < sets[0]->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(NumberText::format(sets[0]->at(i))));
        room = width / sets[0]->count() >= widest + 2;
    }
    if (m_bars->isLabelsVisible() != room)
        m_bars->setLabelsVisible(room);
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
    qDeleteAll(m_pieLabels);
    m_pieLabels.clear();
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
        text->setParentItem(chart());
        text->setPos(box.topLeft());
        auto *line = new QGraphicsLineItem(QLineF(edge, end), chart());
        line->setPen(QPen(slice->color(), 1));
        m_pieLabels << text << line;
    }
}

QList<QPair<QString, QRectF>> TShareChart::pieLabels() const
{
    QList<QPair<QString, QRectF>> out;
    for (const QGraphicsItem *item : m_pieLabels)
        if (const auto *text = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            out.append({ text->text(), text->mapRectToParent(text->boundingRect()) });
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

bool TShareChart::barsShown() const { return m_bars && m_bars->isVisible(); }
bool TShareChart::pieShown() const { return m_pie->isVisible(); }
int TShareChart::sliceCount() const { return int(m_pie->count()); }
QString TShareChart::sliceLabel(int i) const { return i < m_pie->count() ? m_pie->slices().at(i)->label() : QString(); }
QStringList TShareChart::barLabels() const { return m_axisX ? m_axisX->categories() : QStringList(); }
