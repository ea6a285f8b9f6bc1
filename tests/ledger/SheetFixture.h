// The ledger tests' fixture: fresh books in a new program folder, the sheets opened on them
// as a user, and everything closed again after the test.
#pragma once

#include "HostDouble.h"
#include "TestSupport.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QTableView>
#include <QtTest>
#include <memory>

// A mouse click on a row of a list as the user gives it, Ctrl or Shift for more rows.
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

struct SheetFixture {
    std::unique_ptr<TestHome> home;
    HostDouble *w = nullptr;

    void openBooks()
    {
        home = std::make_unique<TestHome>();
        U_database::PrepareDatabase();
    }

    HostDouble *openWindow(const QString &user = QStringLiteral("超级用户"))
    {
        w = new HostDouble(user);
        w->show();
        Prompt::clearRecords();
        return w;
    }

    void closeAll()
    {
        delete w;
        w = nullptr;
        Udataconn::close();
        home.reset();
    }
};
