// The sheets' fixture: fresh books in a new program folder, a host with the sheets the test
// builds opened on them as a user, and everything closed again after the test.
#pragma once

#include "GridClicks.h"
#include "HostDouble.h"
#include "TestBooks.h"

#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QTableView>
#include <QtTest>
#include <memory>

template<class Host = HostDouble>
struct SheetFixture {
    std::unique_ptr<TestBooks> home;
    Host *w = nullptr;

    void openBooks() { home = std::make_unique<TestBooks>(); }

    Host *openWindow(const QString &user = QStringLiteral("超级用户"))
    {
        w = new Host(user);
        w->show();
        Prompt::clearRecords();
        return w;
    }

    void closeAll()
    {
        delete w;
        w = nullptr;
        home.reset();
    }
};
