// Clicks on a list as the user gives them, shared by the tests and the benchmark.
#pragma once

#include "grid/DataGrid.h"

#include <QTableView>
#include <QTest>

// A mouse click on a row's first shown cell, Ctrl or Shift for more rows; the row is scrolled
// into view first, as the user would.
inline void clickRow(DataGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTableView *view = grid->view();
    int column = 0;
    while (column < view->model()->columnCount() && view->isColumnHidden(column))
        ++column;
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

inline void clickRow(DataGrid &grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    clickRow(&grid, row, modifiers);
}
