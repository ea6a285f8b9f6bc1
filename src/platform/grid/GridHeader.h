// The title row of the data grid: titles split at "|" into levels, adjacent columns
// that share the upper parts of their titles standing under one upper cell.
#pragma once

#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>

class QStyleOptionHeader;

// One cell of a multi-level title over the shown columns first..last (positions in display order).
struct TitleCell
{
    int level = 0;    // 0 is the top row
    int rows = 1;     // rows the cell reaches down
    int first = 0;
    int last = 0;
    QString text;
    bool own = false; // the column's own (lowest) part; a click there sorts, a click on a group cell does not
};

int titleLevels(const QStringList &titles);
// The cells of the titles of the shown columns, given in display order; every level is covered once per column.
QList<TitleCell> titleCells(const QStringList &titles);

// A horizontal header that paints the titles of the model (Qt::DisplayRole, "Top|Sub") in levels.
class TitleHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TitleHeader(QWidget *parent = nullptr);

    // The column that shows the sort arrow; -1 for none. The header never changes it by itself.
    void setSortMark(int logicalIndex, Qt::SortOrder order);
    int sortMarkSection() const { return m_sortSection; }

    // Off by default: a title wider than its cell keeps one line and ends in "…". On, it wraps
    // over as many lines as it needs (between words, or between any two characters where no word
    // boundary falls, as in Chinese) and the header grows to hold the tallest title.
    void setTitlesWrap(bool wrap);
    bool titlesWrap() const { return m_wrap; }
    // The lines the column's own title shows, as painted: whole, wrapped, or ended in "…".
    QStringList titleLines(int logicalIndex) const;
    // The narrowest section in which a title shows whole in at most that many wrapped lines,
    // beside a sort arrow if it has one.
    int narrowestWidth(const QString &title, int lines, bool sorted = false) const;

    QSize sizeHint() const override;

signals:
    // A click on the column's own title part (not on a group cell above it).
    void ownTitleClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The cells of the shown titles with the lines each shows, and the height of each level's row.
    struct Layout
    {
        QList<int> sections;
        QList<TitleCell> cells;
        QList<QStringList> lines;
        QList<int> textHeights;
        QList<int> rowHeights;
    };

    int rowHeight() const;
    QList<int> shownSections() const;
    QStringList titlesOf(const QList<int> &sections) const;
    const Layout &layout() const;
    // Where each level's row starts in a header of this height, and where the last one ends.
    QList<int> rowEdges(const Layout &layout, int height) const;
    int labelWidth(int cellWidth, bool sorted) const;
    // The option's text as a cell that does not wrap shows it, on one line.
    QString oneLine(const QStyleOptionHeader &opt) const;
    bool onOwnPart(const QPoint &pos) const;

    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_pressOnOwn = false;
    bool m_wrap = false;
    // The last layout and what it was made from; titles, widths, font and mark rarely change.
    mutable Layout m_layout;
    mutable QString m_layoutKey;
};
