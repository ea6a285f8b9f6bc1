// The main window frame: rights loaded once, openers refusing without their right,
// the first sheet, the status bar, the news ticker and the warehouse lists.
#include "TestBooks.h"

#include "app/tallbook.h"
#include "sms/UCYDX.h"
#include "sms/UQFDXPT.h"
#include "data/UXTsz.h"
#include "data/UGssz.h"
#include "accounts/Uckgl.h"
#include "app/about.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "ledger/ULedgerSheet.h"
#include "prompt/Prompt.h"
#include "widgets/GlobalWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// The exact refusal text the openers below must show; each is compared against a list holding only
// this string, so any second prompt from the same trigger also fails.
const QString NoRight = QStringLiteral("对不起，您无此权限");

// Inserts a userinfo row with an empty password, then sets each named flag column to 1 in its own
// UPDATE. The flag is spliced into the SQL as a column name while the id is bound, so every entry
// of flags must name a userinfo column. Columns not listed keep whatever the table's defaults give
// them.
void addUser(const QString &id, const QString &name, const QStringList &flags)
{
    Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES (?, '', ?)", { id, name });
    for (const QString &f : flags)
        Db::exec(QStringLiteral("UPDATE userinfo SET %1 = 1 WHERE userId = ?").arg(f), { id });
}
}

// init builds a fresh TestBooks before every test function and cleanup destroys it afterwards, so
// each test starts from the books TestBooks sets up rather than from what an earlier test changed.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;

    // Goes through GlobalWindows::make with the global Frm_dudizuzuva, so the window is counted
    // among the windows GlobalWindows::tearDown later deletes.
    TFrm_dudizuzuva *open(const QString &loginId)
    {
        return GlobalWindows::make(Frm_dudizuzuva, loginId);
    }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
    }

    void cleanup()
    {
        home.reset();
    }

    // One MainState is reused across three logins. The check after "wang" therefore also shows
    // that LoadUserRights clears every right and the name, not only sets the ones it finds.
    void rightsAreLoadedOnce()
    {
        // The flags are written in mixed case, while the MainState fields they must turn on are
        // spelled differently (noeditright, ggyhright); the test relies on the column match, not
        // on the case of the names.
        addUser("zhang", "张三", { "ckright", "Noeditright", "ggyhright" });
        MainState s;
        LoadUserRights("zhang", s);
        QCOMPARE(s.UserDisplayName, QStringLiteral("张三"));
        QVERIFY(s.R.ckright && s.R.noeditright && s.R.ggyhright);
        QVERIFY(!s.R.rkright && !s.R.yhright && !s.R.nohkright && !s.R.dbright);

        // 超级用户 has no userinfo row in this test, yet gets its own name and a fixed set of rights.
        // The five flags used as restrictions in everyOpenerTestsItsRow stay off for it.
        LoadUserRights("超级用户", s);
        QCOMPARE(s.UserDisplayName, QStringLiteral("超级用户"));
        QVERIFY(s.R.rkright && s.R.ckright && s.R.ckdbright && s.R.kcright && s.R.splrright && s.R.SZright);
        QVERIFY(s.R.yhright && s.R.khglright && s.R.statright && s.R.Sjbfright && s.R.Sjhyright && s.R.Zxsjright);
        QVERIFY(!s.R.noeditright && !s.R.nohkright && !s.R.Nockqtyhright && !s.R.ggyhright && !s.R.dbright);

        // A name without a row holds nothing.
        LoadUserRights("wang", s);
        // After the super user's full set, an unknown login must leave the name empty and the
        // rights off, so values from the previous call may not survive.
        QVERIFY(s.UserDisplayName.isEmpty());
        QVERIFY(!s.R.rkright && !s.R.ckright && !s.R.yhright);

        // Rights changed after the window was made do not reach the running program.
        TFrm_dudizuzuva *w = open("zhang");
        // The UPDATE has no WHERE and grants yhright to every row. ClockTick, which does read the
        // user row each tick (see failingUserRowIsReportedOnce), must still keep the rights loaded
        // when the window was made.
        Db::exec("UPDATE userinfo SET yhright = 1");
        w->ClockTick();
        QVERIFY(!w->S.R.yhright);
    }

    void openersRefuseWithoutTheirRight()
    {
        // The clerk holds only ckright, which is enough for the sales sheet to be the first sheet
        // shown.
        addUser("clerk", "店员", { "ckright" });
        TFrm_dudizuzuva *w = open("clerk");
        w->show();
        QWidget *before = w->currentSheet();
        QCOMPARE(before, w->page(Page::Sales)); // the first sheet this user may enter

        // Each named action must exist in the window (QVERIFY2 names it when it does not). It must
        // show exactly NoRight, captioned 提示, and keep the current sheet.
        const QStringList refused = { "NYGGL", "MenuItem1", "MenuItem2", "N17", "N34", "N19", "N41", "NYGXSYJ", "NYGTC",
                                      "NQTSZ", "N24", "N25", "N35", "N21", "NRXSTJ", "N22", "NKHXSTJ", "KHQKTJ",
                                      "GHSQKTJ", "NZXSJ", "SBCKDBAction" };
        for (const QString &name : refused) {
            QAction *a = w->action(name);
            QVERIFY2(a, qPrintable(name));
            // The records are cleared before each trigger, so the comparison sees only the prompts
            // from that one action.
            Prompt::clearRecords();
            a->trigger();
            QVERIFY2(Prompt::texts() == QStringList{ NoRight }, qPrintable(name + Prompt::texts().join('|')));
            QCOMPARE(Prompt::records().first().caption, QStringLiteral("提示"));
            QCOMPARE(w->currentSheet(), before);
        }
        // Unguarded openers and the sheets this user may enter say nothing.
        Prompt::clearRecords();
        {
            // The answerer lives only inside this block, so any modal windows the six triggers
            // open are answered and counted before the prompt records are checked. Four modal
            // windows come from six triggers because two of the openers only switch sheets.
            ModalAnswerer answer;
            for (const char *name : { "NCKGL", "NXTSZ", "N7", "NQFDX", "MenuItem3", "MenuItem4" })
                w->action(name)->trigger();
            QCOMPARE(answer.count(), 4); // the warehouse list, the system settings, the about and the SMS window
        }
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));

        // The commission opener leaves both ledger modes at 0 even when it refuses.
        w->S.PurchaseMode = 1;
        // The modes are set to non-zero values first, so the reset to 0 can be seen. This user
        // lacks the right the commission opener needs, so the reset happens on the refusing path.
        w->S.SalesMode = 2;
        w->open(Opener::StaffCommission);
        QCOMPARE(w->S.PurchaseMode, 0);
        QCOMPARE(w->S.SalesMode, 0);
    }

    // The windows made for the run go at its end, the newest first, with their pointers emptied;
    // one closed for good by hand in between is passed over.
    void everyWindowGoesAtTheEnd()
    {
        // The super user passes every right, so the three openers below all open their windows.
        TFrm_dudizuzuva *w = open("超级用户");
        w->show();
        {
            ModalAnswerer answer;
            // These triggers must leave FrmQFDXPT set. CommonTextsClick on it then makes FrmCYDX,
            // which the list below expects to be non-null.
            for (const char *name : { "NXTSZ", "N7", "NQFDX" })
                w->action(name)->trigger();
            QVERIFY(FrmQFDXPT);
            FrmQFDXPT->CommonTextsClick();
        }
        TFrmckgl *warehouses = &WarehouseDialog();
        const QList<QPair<QString, QWidget *>> made = {
            { "about", Frmabout }, { "print header", FrmGSSZ }, { "main", Frm_dudizuzuva }, { "settings", FrmXTSZ },
            { "sms", FrmQFDXPT }, { "common texts", FrmCYDX }, { "warehouses", warehouses },
        };
        QStringList gone;
        QList<QPointer<QWidget>> watched;
        for (const auto &[name, window] : made) {
            QVERIFY2(window, qPrintable(name));
            watched.append(window);
            // name = name copies the structured binding into the lambda, because a structured
            // binding cannot be captured directly before C++20.
            connect(window, &QObject::destroyed, this, [&gone, name = name] { gone.append(name); });
        }
        delete FrmXTSZ;  // its pointer is left as it was
        gone.clear();

        GlobalWindows::tearDown();
        // The expected order is the made list reversed with settings removed; tearDown must delete
        // newest first.
        QCOMPARE(gone, QStringList({ "warehouses", "common texts", "sms", "main", "print header", "about" }));
        for (const QPointer<QWidget> &p : watched)
            QVERIFY(!p);
        QVERIFY(!Frmabout && !FrmGSSZ && !Frm_dudizuzuva && !FrmXTSZ && !FrmQFDXPT && !FrmCYDX);
        // No window registered through GlobalWindows may remain once tearDown returns.
        QCOMPARE(GlobalWindows::alive(), 0);
    }

    // Every opener of the table, for a user without any right and under every restriction, and
    // for the super user: the refusal follows the row, and a refused opener changes no page.
    void everyOpenerTestsItsRow()
    {
        // nobody holds only the five restriction flags and no granting right, so every opener that
        // has a test must refuse this user.
        addUser("nobody", "无权", { "Noeditright", "NoHKright", "Nockqtyhright", "ggyhright", "dbright" });
        for (const QString &login : { QStringLiteral("nobody"), QStringLiteral("超级用户") }) {
            TFrm_dudizuzuva *w = open(login);
            w->show();
            const bool super = login == QStringLiteral("超级用户");
            for (const OpenerRule &rule : OpenerTable()) {
                // Looking up a row's own opener must give back this same row. A table that listed
                // one opener twice with different handlers fails here.
                QCOMPARE(RuleOf(rule.opener).handler, rule.handler);
                // rule.runs names the opener whose test decides this row. A row may borrow another
                // row's test and refusal text.
                const OpenerRule &tested = RuleOf(rule.runs);
                QWidget *before = w->currentSheet();
                Prompt::clearRecords();
                // A new answerer is made on each pass and goes at the end of the pass, so a modal
                // window one opener shows is answered before the next opener runs.
                ModalAnswerer answer;
                const bool opened = w->open(rule.opener);
                // Refusal is expected only for the unprivileged login and only for rows whose test
                // is not None; the super user passes every test.
                const bool refused = !super && tested.test != OpenerRule::Test::None;
                QCOMPARE(opened, !refused);
                // An allowed opener may still say why it has nothing to show, but never refuses.
                const QStringList said = Prompt::texts();
                // Either of the two refusal texts counts as a refusal. An allowed opener may show
                // other prompts but neither of these.
                const bool saidRefusal = said.contains(NoRightText) || said.contains(NoRightRestrictedText);
                QVERIFY2(refused ? said == QStringList{ tested.refusal() } : !saidRefusal,
                         qPrintable(QString::fromLatin1(rule.handler) + ": " + said.join('|')));
                if (refused)
                    QCOMPARE(w->currentSheet(), before);
            }
            // Tearing down after each login lets the next login open a new main window, with no
            // windows left from the one before.
            GlobalWindows::tearDown();
        }
    }

    void noRightGivesAnEmptyPage()
    {
        // Sjbfright alone grants no sheet. The window then shows the Empty page without any
        // prompt, unlike an opener refused later.
        addUser("guest", "访客", { "Sjbfright" });
        TFrm_dudizuzuva *w = open("guest");
        w->show();
        QCOMPARE(w->currentSheet(), w->page(Page::Empty));
        QVERIFY(Prompt::records().isEmpty());
    }

    void repaymentItemsFollowTheRestriction()
    {
        // NoHKright on top of ckright blocks repayment. The two arrears openers and the sales
        // sheet's repay button each give 您无此权限。, a different text from NoRight, and the order and
        // count must match exactly.
        addUser("cashier", "收银", { "ckright", "NoHKright" });
        TFrm_dudizuzuva *w = open("cashier");
        Prompt::clearRecords();
        w->open(Opener::CustomerArrearsFromSales);
        w->open(Opener::SupplierArrearsFromPurchase);
        w->findChild<TLedgerSheet *>("SalesSheet")->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList({ "您无此权限。", "您无此权限。", "您无此权限。" }));
    }

    void firstSheetFollowsTheRights()
    {
        // With both yhright and khglright granted, the staff sheet must win as the first sheet,
        // and the partner sheet must never be entered on the way.
        addUser("boss", "老板", { "yhright", "khglright" });
        TFrm_dudizuzuva *w = open("boss");
        bool staffShown = false;
        // The hooks are set before show because show is where the first sheet is chosen and
        // entered; set afterwards, staffShown would stay false.
        w->setSheetHooks(w->page(Page::Staff), [&] { staffShown = true; });
        w->setSheetHooks(w->page(Page::Partners), [] { QFAIL("the partner sheet comes after the staff sheet"); });
        w->show();
        QVERIFY(staffShown);
        QCOMPARE(w->currentSheet(), w->page(Page::Staff));

        // Leaving a sheet runs its leave hook.
        bool left = false;
        // The staff sheet's enter hook is emptied and a leave hook set. The partner hook is
        // cleared so its QFAIL does not fire when the switch below enters that sheet.
        w->setSheetHooks(w->page(Page::Staff), {}, [&] { left = true; });
        w->setSheetHooks(w->page(Page::Partners), {});
        // The Customers opener is registered here as a bare activateSheet, so the leave hook is
        // tested apart from whatever the real opener checks first.
        w->registerOpener(Opener::Customers, [w] { w->activateSheet(w->page(Page::Partners)); });
        w->open(Opener::Customers);
        QVERIFY(left);
        QCOMPARE(w->currentSheet(), w->page(Page::Partners));
    }

    void statusBarAndCaption()
    {
        addUser("zhang", "张三", {});
        TFrm_dudizuzuva *w = open("zhang");
        QVERIFY(w->statusText().startsWith("用户:  zhang  姓名:  张三  时间:  "));
        delete w;
        w = open("超级用户");
        QVERIFY(w->statusText().startsWith("用户:    姓名:  超级用户  时间:  "));
        // After the windows are made, the settings file's Sys/filename entry must read 商店进销存.
        QCOMPARE(IniFile(Usettings::iniPath()).readString("Sys", "filename"), QStringLiteral("商店进销存"));
    }

    void extractBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("result");
        // "count" takes the text after the first TOPCNT and up to ENDCNT: in "xxTOPCNT3ENDCNT1."
        // that is "3", the form setNewsPage reads its item count from.
        QTest::newRow("count") << "xxTOPCNT3ENDCNT1." << "TOPCNT" << "ENDCNT" << "3";
        QTest::newRow("item") << "1.甲2.乙3." << "2." << "3." << "乙";
        // The only "2." comes before the "1.", so the end is searched for only after the start. A
        // missing end and an empty span both give "", so callers cannot tell them apart.
        QTest::newRow("end before start") << "2.b1.a" << "1." << "2." << "";
        QTest::newRow("no end") << "1.a" << "1." << "2." << "";
        QTest::newRow("adjacent") << "1.2." << "1." << "2." << "";
    }

    void extractBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, result);
        QCOMPARE(ExtractBetween(text, start, end), result);
    }

    // Ticks is set to 0 so the five-tick step below starts from a known point. The page declares 3
    // items, and item n lies between "n." and "n+1.", so "4." only closes item 3.
    void newsTickerCyclesItems()
    {
        TFrm_dudizuzuva *w = open("超级用户");
        w->News.Ticks = 0;
        w->setNewsPage("TOPCNT3ENDCNT1.甲2.乙3.丙4.");
        QCOMPARE(w->News.Count, 3);
        QStringList shown;
        // The item advances every fifth tick: ticks 5, 10, 15 and 20 show 甲, 乙, 丙, then 甲 again
        // after wrapping past the count of 3. Before tick 5 no item is shown.
        for (int tick = 1; tick <= 20; ++tick) {
            w->ClockTick();
            if (tick % 5 == 0)
                shown << w->News.Item;
            if (tick < 5)
                QVERIFY(w->News.Item.isEmpty());
        }
        QCOMPARE(shown, QStringList({ "甲", "乙", "丙", "甲" }));
        QVERIFY(w->statusText().endsWith("  新闻中心: 甲"));

        // A count that is not a number leaves the ticker on item 1.
        TFrm_dudizuzuva *w2 = w;
        // w2 is the same window with its ticker reset to a default NewsTicker. "x" is no number,
        // so Count is 0, and after 10 ticks the item stays "A" where a count of 3 would have moved
        // it on to "B".
        w2->News = NewsTicker();
        w2->setNewsPage("TOPCNTxENDCNT1.A2.B3.");
        QCOMPARE(w2->News.Count, 0);
        for (int tick = 1; tick <= 10; ++tick)
            w2->ClockTick();
        QCOMPARE(w2->News.Item, QStringLiteral("A"));
    }

    void newsPageIsFetchedFromTheServer()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray request;
        connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket *s = server.nextPendingConnection();
            // Data may arrive in pieces, so the request is gathered until the blank line that ends
            // the headers. Only then is the one reply written.
            connect(s, &QTcpSocket::readyRead, [s, &request] {
                request += s->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                // Content-Length is the UTF-8 byte size of the body, which is larger than its
                // character count because of the Chinese items.
                const QByteArray body = QString("TOPCNT2ENDCNT1.新品到店2.周末特价3.").toUtf8();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                         + "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
        // The address has no path; the request-line check below shows the window adds /xw.htm to
        // it.
        IniFile(Usettings::iniPath()).writeString("Sys", "NewsAddress", QString("http://127.0.0.1:%1").arg(server.serverPort()));
        TFrm_dudizuzuva *w = open("超级用户");
        w->show();
        // The fetch runs asynchronously, so QTRY_COMPARE spins the event loop until the page has
        // been parsed or the timeout passes.
        QTRY_COMPARE(w->News.Count, 2);
        QVERIFY(request.startsWith("GET /xw.htm "));
        QVERIFY(request.contains("Accept: text/html, */*"));
        QVERIFY(Prompt::records().isEmpty());
    }

    void unreachableNewsServerIsIgnored()
    {
        // Listening and then closing gives a local port with no listener, so the window's request
        // to it cannot connect.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        IniFile(Usettings::iniPath()).writeString("Sys", "NewsAddress", QString("http://127.0.0.1:%1/").arg(port));
        QElapsedTimer t;
        t.start();
        TFrm_dudizuzuva *w = open("超级用户");
        w->show();
        // Making and showing the window must take under a second, so the failed fetch does not
        // hold up the start. After a further 300 ms the page is still empty and nothing has been
        // prompted.
        QVERIFY(t.elapsed() < 1000);
        QTest::qWait(300);
        QVERIFY(w->News.Page.isEmpty());
        QVERIFY(Prompt::records().isEmpty());
    }

    void failingUserRowIsReportedOnce()
    {
        TFrm_dudizuzuva *w = open("超级用户");
        // With userinfo renamed, every ClockTick's read of the user row fails. Three ticks must
        // give exactly one Error prompt, and the tick after the table is renamed back adds none.
        Db::exec("ALTER TABLE userinfo RENAME TO userinfo_gone");
        for (int i = 0; i < 3; ++i)
            w->ClockTick();
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Error);
        Db::exec("ALTER TABLE userinfo_gone RENAME TO userinfo");
        w->ClockTick();
        QCOMPARE(Prompt::records().size(), 1);
    }

    // A sheet whose set-up or list cannot be read when it is shown says why, once, whichever way
    // it is entered, and is shown all the same; with the books repaired the same way in works.
    void failingSheetSaysWhyOnce_data()
    {
        // Page is stored as an int so that the column type is one QTest already knows, without
        // registering the enum with QMetaType.
        QTest::addColumn<QString>("first");   // entered before the table breaks, if any
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("breaking");
        QTest::addColumn<QString>("repair");
        QTest::addColumn<int>("page");
        // row writes the breaking and repairing statements for a whole table: rename it to broken,
        // then rename it back.
        const auto row = [](const char *name, const char *first, const char *control, const QString &table, Page page) {
            QTest::newRow(name) << QString(first) << QString(control) << QString("ALTER TABLE %1 RENAME TO broken").arg(table)
                                << QString("ALTER TABLE broken RENAME TO %1").arg(table) << int(page);
        };
        // Only the list reads the note: the rest of the set-up goes through.
        QTest::newRow("销售出货, a column gone") << QString() << QString("SBXschAction")
                                                 << QString("ALTER TABLE ypck DROP COLUMN 备注")
                                                 << QString("ALTER TABLE ypck ADD COLUMN 备注 TEXT") << int(Page::Sales);
        // An empty first enters the sheet directly through the control. Rows that give a first
        // enter the sheet before the table breaks and then use the control on the sheet already
        // shown.
        row("销售出货 tool bar", "", "SBXschAction", "ypck", Page::Sales);
        row("销售出货 menu", "", "MenuItem3", "ypck", Page::Sales);
        row("销售退货 menu", "", "MenuItem4", "ypck", Page::Sales);
        row("销售退货 on the sales sheet", "SBXschAction", "MenuItem4", "ypck", Page::Sales);
        // But_findall is a button rather than an action, so press falls back to clicking it.
        row("全部记录 of the sales sheet", "SBXschAction", "But_findall", "ypck", Page::Sales);
        row("采购进货 tool bar", "", "SBCgjhAction", "ypRk", Page::Purchase);
        row("采购退货 menu", "", "MenuItem2", "ypRk", Page::Purchase);
        row("其他收支", "", "SBSZAction", "zjsz", Page::Income);
        row("客户管理", "", "SBKhglAction", "KhGHS", Page::Partners);
        row("供货商管理 on the partner sheet", "SBKhglAction", "N25", "KhGHS", Page::Partners);
        row("员工管理", "", "SBYGGLAction", "userinfo", Page::Staff);
        row("月销售统计", "", "N21", "ypck", Page::MonthlyStats);
        row("日销售统计", "", "NRXSTJ", "ypck", Page::DailyStats);
        row("员工销售统计", "", "N22", "ypck", Page::StaffStats);
        row("客户销售统计", "", "NKHXSTJ", "ypck", Page::CustomerStats);
        row("库存查看", "", "sbkcckAction", "ypRk", Page::StockProfit);
        row("客户利润", "", "N41", "ypck", Page::CustomerProfit);
        row("员工销售业绩", "", "NYGXSYJ", "ypck", Page::StaffProfit);
        row("各仓库库存", "", "N34", "ypRk", Page::WarehouseStock);
    }

    void failingSheetSaysWhyOnce()
    {
        QFETCH(QString, first);
        QFETCH(QString, control);
        QFETCH(QString, breaking);
        QFETCH(QString, repair);
        QFETCH(int, page);
        TFrm_dudizuzuva *w = open("超级用户");
        // Controls are found by object name, an action before a button. QFAIL inside the lambda
        // records the failure and returns from the lambda.
        const auto press = [w](const QString &name) {
            if (QAction *a = w->findChild<QAction *>(name))
                a->trigger();
            else if (auto *b = w->findChild<QAbstractButton *>(name))
                b->click();
            else
                QFAIL(qPrintable("no control " + name));
        };
        if (!first.isEmpty())
            press(first);
        // The table breaks only after first has run, so first's set-up succeeded and only
        // control's own reads fail.
        Db::exec(breaking);
        // Cleared after first and after the break, so the single-prompt check counts only what
        // control shows.
        Prompt::clearRecords();
        press(control);
        const QList<Prompt::Record> said = Prompt::records();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().kind, Prompt::Kind::Error);
        QCOMPARE(said.first().text, QString("数据库文件缺少表或字段"));
        // The sheet is shown even though its set-up or list failed.
        QCOMPARE(w->currentSheet(), w->page(Page(page)));

        Db::exec(repair);
        // Going to the Empty page first makes the repaired run enter the sheet again with its full
        // set-up, instead of finding it already shown.
        w->activateSheet(w->page(Page::Empty));
        Prompt::clearRecords();
        if (!first.isEmpty())
            press(first);
        press(control);
        QCOMPARE(Prompt::texts(), QStringList());
        QCOMPARE(w->currentSheet(), w->page(Page(page)));
    }

    void closingWithTheFocusInAProductBox()
    {
        // The sheets' focus handlers must not run on a window that is half gone (the sanitizer
        // run catches a handler that does).
        TFrm_dudizuzuva *w = open("超级用户");
        // The window is shown and made active so that setting focus in the box below really gives
        // focus and runs the sheets' focus handlers.
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *box = w->findChild<QComboBox *>(QStringLiteral("Com_product"));
        QVERIFY(box);
        box->setFocus();
        // An editable combo box passes its focus to its line edit, so either one having focus is
        // accepted.
        QTRY_VERIFY(box->hasFocus() || box->lineEdit()->hasFocus());
        // ProductTyping being set shows that the purchase sheet's focus handler ran before the
        // window is deleted with the focus still in the box.
        QVERIFY(w->findChild<TLedgerSheet *>(QStringLiteral("PurchaseSheet"))->Kept.ProductTyping);
        delete w;
        // The window was deleted directly, so the global is emptied by hand.
        Frm_dudizuzuva = nullptr;
    }

    void warehouseListsAreRefilled()
    {
        // 东仓 is inserted twice, so the refilled lists must drop the duplicate and keep the
        // first-seen order.
        Db::exec("INSERT INTO ckxx (仓库名称) VALUES ('东仓'), ('西仓'), ('东仓')");
        TFrm_dudizuzuva *w = open("超级用户");
        // Boxes named com_ck and Com_zjck1 are made on two different pages. The refill finds them
        // by those names, wherever they sit, and replaces their old item 旧.
        auto *box = new QComboBox(w->page(Page::Purchase));
        box->setObjectName("com_ck");
        box->addItem("旧");
        auto *other = new QComboBox(w->page(Page::Income));
        other->setObjectName("Com_zjck1");
        w->RefillWarehouseLists();
        for (QComboBox *b : { box, other }) {
            QStringList items;
            for (int i = 0; i < b->count(); ++i)
                items << b->itemText(i);
            // Each list starts with 总仓库, followed by the distinct warehouse names: 总仓库, 东仓, 西仓.
            QCOMPARE(items, QStringList({ "总仓库", "东仓", "西仓" }));
        }
    }
};

// The Q_OBJECT class is declared in this .cpp, so the moc output is included at the end of the
// file for its meta-object code.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
