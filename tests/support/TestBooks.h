// A test's own books: a fresh program folder (TestHome) with a new database in it, and at the
// end every global window destroyed and the connection closed before the folder goes.
#pragma once

#include "TestSupport.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "widgets/GlobalWindows.h"

class TestBooks : public TestHome
{
public:
    TestBooks() { U_database::PrepareDatabase(); }
    ~TestBooks()
    {
        GlobalWindows::tearDown();
        Udataconn::close();
    }
};
