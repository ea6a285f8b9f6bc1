// The charts of the sales statistics: a period's three amounts as bars or lines, and the shares
// of the staff or the customers as a pie or as bars.
#pragma once

#include <QChartView>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QSet>
#include <QStringList>

#include <array>

class QBarCategoryAxis;
class QGraphicsItem;
class QGraphicsSimpleTextItem;
class QBarSeries;
class QBarSet;
class QLineSeries;
class QPieSeries;
class QPieSlice;
class QValueAxis;

// A value label a chart would show: where it would stand, the point (category) it belongs to,
// -1 for none, and the bar it labels, empty for a point of a line.
struct LabelWish {
    QRectF box;
    int point = -1;
    QRectF bar;
};

// Of the value labels wished for, in order of precedence, those that can stand: inside `area`,
// more than `spacing` away from every label kept before (sideways by its width, above and below
// by its height), and lying on no other bar, where they would read as that bar's value. Once a
// label of a point is left out, the later ones of that point are too: a small value left alone
// there would read as the point's value. Returns their indices. Two numbers a space apart would
// read as one, so the default keeps labels side by side two spaces apart.
QList<int> KeepApart(const QList<LabelWish> &wishes, const QRectF &area, QSizeF spacing = QSizeF(6, 1));

// A value label as a chart shows it, where it stands in the chart.
struct ChartValueLabel {
    QString text;
    QRectF box;
    double value;
    int series;   // as ChartMark numbers them
    int index;    // the category
};

// A shown bar or point of a chart and where it stands in the chart.
struct ChartMark {
    int series;   // the series, or the bar set of a one-series chart, as the chart numbers them
    int index;    // the category
    double value;
    QRectF bar;   // a bar's rectangle; empty for a point
    QPointF anchor;   // the end of the bar, or the point: its label stands beyond it
};

// Six series in a fixed order: bars of 实际, 出货 and 退货, then lines of the same three.
class TPeriodChart : public QChartView
{
    Q_OBJECT
public:
    enum { ActualBars, OutBars, ReturnBars, ActualLine, OutLine, ReturnLine, SeriesCount };

    explicit TPeriodChart(const QString &name, QWidget *parent = nullptr);
    ~TPeriodChart() override;

    void setTitle(const QString &title);
    QString title() const;
    // Empties every series, then gives each one point per label: the first amount to series 0
    // and 3, the second to 1 and 4, the third to 2 and 5.
    void setPoints(const QStringList &labels, const std::array<QList<double>, 3> &amounts);
    // Every series off, then the bars (or with `lines` the lines) of the ticked amounts on.
    void applyMode(bool lines, const std::array<bool, 3> &ticks);

    bool isShown(int series) const;
    int pointCount(int series) const;
    QString seriesTitle(int series) const;
    QColor seriesColor(int series) const;
    QStringList labels() const { return m_labels; }

    // The value labels of the shown bars or points that have room, as the chart shows them.
    QList<ChartValueLabel> valueLabels() const;
    // The texts of the value axis, bottom to top.
    QStringList valueAxisLabels() const;
    // What a tooltip says at a place in the chart (its own coordinates): the label, series and
    // value of the bar or point there, or nothing.
    QString toolTipAt(const QPointF &at) const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    QList<ChartMark> marks() const;
    void fitValueAxis();
    void placeValueLabels();

    std::array<QBarSet *, 3> m_sets{};
    std::array<QLineSeries *, 3> m_lines{};
    std::array<bool, SeriesCount> m_shown{};
    QGraphicsItem *m_valueLayer;   // the value labels, its children
    QBarSeries *m_bars;
    QBarCategoryAxis *m_axisX;
    QValueAxis *m_axisY;
    QStringList m_labels;
    double m_fittedHeight = -1;   // the plot's height the value axis left room for
};

// A pie of shares, and with `withBars` a bar series of the same values that can take its place.
class TShareChart : public QChartView
{
    Q_OBJECT
public:
    TShareChart(const QString &name, bool withBars, QWidget *parent = nullptr);
    ~TShareChart() override;

    void setTitle(const QString &title);
    QString title() const;
    // One slice (and bar) per label, all in one step; a slice is labelled with its name and the
    // share the grid shows. A negative amount has no room in a pie: its slice is empty, and the
    // legend names it with its share.
    void setSlices(const QStringList &labels, const QList<double> &values, const QStringList &shares);
    void showBars(bool bars);

    bool barsShown() const;
    bool pieShown() const;
    int sliceCount() const;
    QString sliceLabel(int i) const;
    QStringList barLabels() const;
    // The labels shown beside the pie, with where each stands in the chart.
    QList<QPair<QString, QRectF>> pieLabels() const;
    // The texts of the legend's visible entries.
    QStringList legendTexts() const;
    // The value labels of the bars that have room, as the chart shows them.
    QList<ChartValueLabel> valueLabels() const;
    // What a tooltip says at a place in the chart (its own coordinates): the name and value of
    // the bar there, or nothing.
    QString toolTipAt(const QPointF &at) const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    static constexpr int MaxLegendEntries = 30;
    void showPieLegend();
    void fitBars();   // category texts, value axis and value labels to the bars' room
    void placePieLabels();

    QPieSeries *m_pie;
    QGraphicsItem *m_pieLayer;   // the pie's labels and their arms, its children
    QSet<const QPieSlice *> m_negative;   // the slices of negative amounts, kept empty
    QBarSeries *m_bars = nullptr;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    std::array<double, 2> m_span{};   // the lowest and highest amount of the bars
    double m_fittedHeight = -1;   // the plot's height the value axis left room for
    QGraphicsItem *m_valueLayer;   // the bars' value labels, its children
};
