// The ledger tests' fixture: fresh books in a new program folder, the sheets opened on them
// as a user, and everything closed again after the test.
#pragma once

#include "GridClicks.h"
#include "HostDouble.h"
#include "TestSupport.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QTableView>
#include <QtTest>
#include <memory>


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
