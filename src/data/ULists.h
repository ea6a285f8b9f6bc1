// What the lists of every part of the program share: the pattern of a text search, the one shown
// spelling of a name written in several cases, columns that fill a grid, and the layout files in cknewcolumn.
#pragma once

#include "grid/DataGrid.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// A condition value that matches texts containing `text` literally (LIKE … ESCAPE '\').
QString ContainsPattern(const QString &text);

// Names compare without regard to ASCII letter case, so ABC商行 and abc商行 are one party. Every
// list that groups them shows the spelling that sorts first by character code (ABC商行), whatever
// the order its rows come in. As SQL, an aggregate over the group: min(column COLLATE BINARY).
QString PartySpelling(const QString &column);
// The same rule for UTF-8 texts read one at a time: whether `a` is the spelling to show before `b`.
bool SpellsBefore(QByteArrayView a, QByteArrayView b);

// Keeps a grid's columns filling its width, each in proportion to its weight, also when the
// window changes size; a column never narrower than its figures need (`DataGrid::figureWidth`).
// The grid's own widths hold until `apply`; call it after each load.
class ColumnFit : public QObject
{
public:
    // A column of this weight is as wide as its title, its footer and the widest of its first
    // MeasuredRows cells the grid holds show whole; the weighted columns share what these leave.
    static constexpr int Content = -1;
    static constexpr int MeasuredRows = 2000;
    // In a header that wraps its titles, the columns of this weight are as narrow as the fewest
    // title lines that let them all show within the list allow (their values still whole), and
    // share what is left over; a title under a group title has one line fewer for each level above it.
    static constexpr int Wrapped = -2;
    static constexpr int MostTitleLines = 4;

    // The weights of the shown columns, in their order; a column of weight 0, or past the list,
    // keeps its width.
    ColumnFit(DataGrid *grid, QList<int> weights);
    // For a list whose shown columns change from load to load; apply() fits by them.
    void setWeights(QList<int> weights) { m_weights = std::move(weights); }
    // Measures the Content columns again and fits every column.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measure();
    void distribute();

    DataGrid *m_grid;
    QList<int> m_weights;
    QHash<int, int> m_contentWidths;   // by logical column
    QHash<int, QList<int>> m_wrappedWidths; // by logical column: the width for 1, 2, … title lines
    bool m_applied = false;
};

// The widest value a column of this title (its own level) shows in full, for a grid that fits its
// columns before their rows are read: a date, a time, a rate, an amount, a partner's or an
// operator's name; empty when the title says nothing of its values.
QString WidestValueOf(const QString &title);
// A column that holds money, by its title or field (the lower level of a two-level title): shown
// and exported with two decimals at least, as wide as an amount. Quantities, rates, people and
// days are not money.
bool IsMoneyTitle(const QString &title);

// The folder of the layout files, created when missing.
QString LayoutFolder();
// Applies a list's layout file: the first column is hidden; an existing file gives the columns,
// a missing one gets the default widths (columns 1, 2, …) and is written.
QList<GridColumn> GridLayoutFile(QList<GridColumn> columns, const QString &fileName, const QList<int> &defaultWidths);
