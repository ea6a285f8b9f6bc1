// The ledger tests' fixture: fresh books in a new program folder, the main window opened on
// them as a user, and everything closed again after the test.
#pragma once

#include "TestSupport.h"

#include "app/tallbook.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "prompt/Prompt.h"

#include <QApplication>
#include <memory>

struct SheetFixture {
    std::unique_ptr<TestHome> home;
    TFrm_dudizuzuva *w = nullptr;

    void openBooks()
    {
        home = std::make_unique<TestHome>();
        U_database::PrepareDatabase();
    }

    TFrm_dudizuzuva *openWindow(const QString &user = QStringLiteral("超级用户"))
    {
        w = Frm_dudizuzuva = new TFrm_dudizuzuva(user);
        w->show();
        QApplication::setActiveWindow(w);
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
