// Customer profit and staff sales performance: the master and detail statements on a small
// ledger, and the two sheets with their opener, presets, filter panel, opened rows and prints.
#include "GridClicks.h"
#include "TestBooks.h"

#include "Books.h"
#include "HostDouble.h"
#include "accounts/UGHSqkhk.h"
#include "accounts/UYGTC.h"
#include "analysis/UProfitLists.h"
#include "analysis/UProfitSheets.h"
#include "analysis/USalesStats.h"
#include "data/U_database.h"
#include "data/UPeriodSelector.h"
#include "data/Udataconn.h"
#include "data/Ukcdd.h"
#include "data/Usettings.h"
#include "ini/IniFile.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/MasterDetailGrid.h"
#include "data/Udjdy.h"
#include "prompt/Prompt.h"
#include "shell/MainState.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Pencils (文具/铅笔, spec HB) under the given code, in 总仓库 unless a row names another.
Books::Goods pencils(Books::Goods row, const char *code)
{
    return row.product(u("文具"), u("铅笔"), u("HB"), u(code));
}

// Every row of a statement, the given columns joined by "|".
QStringList rows(const SqlPiece &p, const QStringList &columns)
{
    Db::Query q(p.sql, p.values);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (const QString &c : columns)
            cells << q.value(c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}


const QStringList MasterColumns{ u("客户"), u("销售数量合计"), u("销售金额合计"), u("销售成本"), u("客户利润") };

ProfitRequest september(ProfitBy by = ProfitBy::Customer)
{
    ProfitRequest r;
    r.by = by;
    r.period = { TPeriodSelector::ByMonth, MonthRange(2015, 9), {} };
    r.warehouse = u("所有仓库");
    return r;
}

QStringList master(const ProfitRequest &r, const QStringList &columns = MasterColumns)
{
    BuildProfitTables(r);
    return rows(MasterStatement(r), columns);
}

} // namespace

class TestProfitSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    HostDouble *w = nullptr;
    TProfitSheet *customers = nullptr, *staff = nullptr;

    void open(const QString &login)
    {
        w = new HostDouble(login);
        customers = new TProfitSheet(CustomerProfitNames, *w, w->page(Page::CustomerProfit));
        staff = new TProfitSheet(StaffProfitNames, *w, w->page(Page::StaffProfit));
        w->show();
        Prompt::clearRecords();
    }

    // The filter panel set to September 2015 in all warehouses, then its query.
    void querySeptember(TProfitSheet *sheet)
    {
        sheet->FindButton->click();
        sheet->Period->setItem(TPeriodSelector::ByMonth);
        sheet->Period->MonthBox->setEditText(u("9"));
        sheet->Period->YearBox->setEditText(u("2015"));
        sheet->WarehouseBox->setEditText(u("所有仓库"));
        sheet->RunButton->click();
    }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
        // Twenty bought in August at 4, ten in September at 10: the ten cover the seven sold.
        pencils(Books::buy(), "QB").qty(20).total(80).on("2015-08-20").add();
        pencils(Books::buy(), "QB").qty(10).total(100).on("2015-09-05").add();
        pencils(Books::sell(), "QB").qty(4).price(15).total(60).paid(60).owed(0).on("2015-09-10").partner("甲").by("王五").add();
        pencils(Books::sell(), "QB").qty(3).price(15).total(45).paid(45).owed(0).on("2015-09-12").partner("乙").by("超级用户").add();
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        home.reset();
    }

    void costPerCustomerAndOperator()
    {
        QCOMPARE(master(september()), QStringList({ u("甲|4|60|40|20"), u("乙|3|45|30|15") }));
        QCOMPARE(master(september(ProfitBy::Staff), { u("员工"), u("销售数量合计"), u("销售金额合计"), u("销售成本"), u("员工利润") }),
                 QStringList({ u("超级用户|3|45|30|15"), u("王五|4|60|40|20") }));
        // Detail: each row with its cost and profit, newest first; one party's rows alone.
        const QStringList detailColumns{ u("客户"), u("出货日期"), u("出货数量"), u("销售成本"), u("利润"), u("出货人") };
        QCOMPARE(rows(DetailStatement(september()), detailColumns),
                 QStringList({ u("乙|2015-09-12|3|30|15|超级用户"), u("甲|2015-09-10|4|40|20|王五") }));
        QCOMPARE(rows(DetailStatement(september(), u("甲")), detailColumns), QStringList{ u("甲|2015-09-10|4|40|20|王五") });
        // Rows without a customer form a master row of their own, which opens onto them alone.
        Db::exec(u("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 合计, 出库日期, 仓库, 客户, 出库人) "
                   "VALUES ('文具', '铅笔', 'HB', 'QB', 1, 15, '2015-09-13', '总仓库', NULL, '王五')"));
        QCOMPARE(master(september()).last(), u("|1|15|10|5"));
        QCOMPARE(rows(DetailStatement(september(), QVariant()), detailColumns), QStringList{ u("|2015-09-13|1|10|5|王五") });
    }

    void chainFollowsTheChosenParty()
    {
        // Five more sold in September: the ten bought then no longer cover the twelve, and the
        // purchases up to the month's end (30 for 180) price every row at 6.
        pencils(Books::sell(), "QB").qty(5).price(15).total(75).paid(75).owed(0).on("2015-09-20").partner("丙").by("王五").add();
        QCOMPARE(master(september()), QStringList({ u("丙|5|75|30|45"), u("甲|4|60|24|36"), u("乙|3|45|18|27") }));
        // Only 甲's four count against the period's purchases when the box names 甲.
        ProfitRequest r = september();
        r.customer = u("甲");
        QCOMPARE(master(r), QStringList{ u("甲|4|60|40|20") });
        // A preset leaves the box out.
        r.allParties = true;
        QCOMPARE(master(r).size(), 3);
    }

    void warehousesAndKeys()
    {
        // A product with no specification at all still finds its cost.
        pencils(Books::buy(), "XP").qty(2).total(6).on("2015-09-01").warehouse("东仓").spec(QVariant(QMetaType(QMetaType::QString))).add();
        pencils(Books::sell(), "XP").qty(1).price(5).total(5).paid(5).owed(0).on("2015-09-02").partner("甲").by("王五").warehouse("东仓").spec(QVariant(QMetaType(QMetaType::QString))).add();
        ProfitRequest r = september();
        r.warehouse = u("东仓");
        QCOMPARE(master(r), QStringList{ u("甲|1|5|3|2") });
        // The empty box names the empty warehouse: nothing here.
        r.warehouse = QString();
        QVERIFY(master(r).isEmpty());
        // Never bought anywhere: cost 0, the whole amount is profit.
        pencils(Books::sell(), "ZZ").qty(2).price(4.5).total(9).paid(9).owed(0).on("2015-09-03").partner("丁").by("王五").add();
        QVERIFY(master(september()).contains(u("丁|2|9|0|9")));
        // A row without a class never qualifies, even with the class box empty.
        Db::exec(u("UPDATE ypck SET 商品大类 = NULL WHERE 客户 = '丁'"));
        QVERIFY(!master(september()).join(QLatin1Char(' ')).contains(u("丁")));
        // Typed text is matched as typed: a "%" is no wildcard.
        r = september();
        r.customer = u("%");
        QVERIFY(master(r).isEmpty());
        r.customer = QString();
        r.product.code = u("q_");
        QVERIFY(master(r).isEmpty());
        r.product.code = u("q");
        QCOMPARE(master(r), QStringList({ u("甲|4|60|40|20"), u("乙|3|45|30|15") }));
    }

    // The master's sums against one statement that joins each goods-out row to its cost and
    // groups, on books whose parties and product keys differ in letter case, lack a text or hold
    // an empty one, with rows lacking a quantity or an amount and products never bought; over all
    // time, a month, and one warehouse with the customer and specification boxes.
    void sumsMatchGroupedJoin()
    {
        QRandomGenerator random(20150908);
        const QVariant none(QMetaType(QMetaType::QString));
        const QVariantList codes{ u("QB"), u("qb"), u("Qb"), u("ZX"), u(""), none, u("x'y") };
        const QVariantList specs{ u("HB"), u("hb"), u(""), none };
        const QVariantList classes{ u("文具"), u("Pen"), u("PEN") };
        const QVariantList warehouses{ u("总仓库"), u("总仓库"), u("分仓") };
        const QVariantList parties{ u("甲"), u("Amy"), u("AMY"), u("amy"), u(""), none, u("王五"), u("x'y") };
        const auto pick = [&random](const QVariantList &from) { return from[random.bounded(int(from.size()))]; };
        const auto number = [&random, &none](int in) {
            return random.bounded(10) == 0 ? none : QVariant((1 + random.bounded(in)) / 4.0);
        };
        for (int i = 0; i < 400; ++i) {
            const QString date = QDate(2015, 8, 1).addDays(random.bounded(60)).toString(Qt::ISODate);
            if (i % 3 == 0)
                Books::buy().category(pick(classes)).name(u("铅笔")).spec(pick(specs)).code(pick(codes)).qty(number(30)).total(number(300)).on(date).warehouse(pick(warehouses)).add();
            Books::sell().category(pick(classes)).name(u("铅笔")).spec(pick(specs)).code(pick(codes)).qty(number(9)).total(number(200)).on(date).warehouse(pick(warehouses)).partner(pick(parties)).by(pick(parties)).add();
        }
        struct Case {
            int item;
            const char *warehouse, *customer, *spec, *where;
        };
        const Case cases[] = {
            { TPeriodSelector::AllTime, "所有仓库", "", "", "" },
            { TPeriodSelector::ByMonth, "所有仓库", "", "", "AND k.出库日期 >= '2015-09-01' AND k.出库日期 < '2015-10-01'" },
            { TPeriodSelector::AllTime, "分仓", "y", "h", "AND k.仓库 = '分仓' AND k.客户 LIKE '%y%' AND k.商品规格 LIKE '%h%'" },
        };
        for (const ProfitBy by : { ProfitBy::Customer, ProfitBy::Staff }) {
            for (const Case &test : cases) {
                ProfitRequest r = september(by);
                r.period.item = test.item;
                r.warehouse = u(test.warehouse);
                r.customer = u(test.customer);
                r.product.spec = u(test.spec);
                const QString field = PartyField(by), party = by == ProfitBy::Customer ? u("客户") : u("出库人");
                const QString profit = by == ProfitBy::Customer ? u("客户利润") : u("员工利润");
                // Keyed by the party as the column compares it; null apart from empty.
                QMap<QString, QList<QVariant>> got, expected;
                int gotRows = 0, expectedRows = 0;
                const auto keyOf = [](const QVariant &v) { return v.isNull() ? u("<null>") : v.toString().toLower(); };
                BuildProfitTables(r);
                Db::Query m(MasterStatement(r).sql, MasterStatement(r).values);
                m.exec();
                for (; m.next(); ++gotRows)
                    got.insert(keyOf(m.value(field)), { m.value(u("销售数量合计")), m.value(u("销售金额合计")),
                                                        m.value(u("销售成本")), m.value(profit) });
                Db::Query ref(u("SELECT k.%1, round(sum(k.出库数量), 3), round(exact_sum(k.合计), 3), exact_sum(k.出库数量 * c.单件成本), "
                                "exact_sum(k.合计 - k.出库数量 * c.单件成本) FROM ypck k LEFT JOIN %2 c ON c.商品编码 IS k.商品编码 "
                                "AND c.商品规格 IS k.商品规格 AND c.商品名称 IS k.商品名称 AND c.商品大类 IS k.商品大类 "
                                "WHERE k.商品大类 IS NOT NULL AND k.商品名称 IS NOT NULL AND k.商品编码 IS NOT NULL %3 GROUP BY k.%1")
                                  .arg(party, CostTableName(by), u(test.where)));
                ref.exec();
                for (; ref.next(); ++expectedRows)
                    expected.insert(keyOf(ref.value(0)), { ref.value(1), ref.value(2), ref.value(3), ref.value(4) });
                QVERIFY(expectedRows > 1);
                QCOMPARE(gotRows, expectedRows);
                QCOMPARE(got.keys(), expected.keys());
                for (auto e = expected.cbegin(); e != expected.cend(); ++e)
                    for (int i = 0; i < 4; ++i) {
                        const QVariant a = got[e.key()][i], b = e.value()[i];
                        QVERIFY2(a.isNull() == b.isNull() && qAbs(a.toDouble() - b.toDouble()) < 1e-6,
                                 qPrintable(e.key() + u(" column ") + QString::number(i) + u(": ") + a.toString()
                                            + u(" against ") + b.toString()));
                    }
            }
        }
    }

    void contactsAndNames()
    {
        Books::partner("甲", "1").phone("0571-1").mobile("139").company("甲公司").set("PeoAddr", "文三路").add();
        Books::partner("乙", "2").phone("0571-2").mobile("138").company("乙厂").set("PeoAddr", "城东").add();
        Db::exec(u("INSERT INTO userinfo (userId, userName) VALUES ('ww', '王五')"));
        // 乙 is a supplier, not a customer: its columns stay empty.
        QCOMPARE(master(september(), { u("客户"), u("联系电话"), u("手机"), u("公司名"), u("地址") }),
                 QStringList({ u("甲|0571-1|139|甲公司|文三路"), u("乙||||") }));
        QCOMPARE(master(september(ProfitBy::Staff), { u("员工"), u("员工名") }), QStringList({ u("超级用户|"), u("王五|王五") }));
    }

    // A party written in several letter cases is one party, shown with one spelling on every sheet
    // that groups by it, whichever of its rows comes first by id or by product.
    void oneSpellingPerParty()
    {
        pencils(Books::sell(), "QB").qty(1).price(10).total(10).paid(10).owed(0).on("2015-09-03").partner("abc商行").by("zhang").add();
        pencils(Books::sell(), "QB").qty(1).price(20).total(20).paid(20).owed(0).on("2015-09-04").partner("ABC商行").by("ZHANG").add();
        pencils(Books::sell(), "QA").qty(1).price(30).total(30).paid(30).owed(0).on("2015-09-05").partner("Abc商行").by("Zhang").add();
        Db::exec(u("UPDATE ypck SET 欠款金额 = 1 WHERE 客户 = 'abc商行'"));
        // The rows of this party, whatever the fixture's other parties.
        const auto party = [](const QStringList &all) {
            return all.filter(QRegularExpression(u("^(abc商行|zhang)\\|"), QRegularExpression::CaseInsensitiveOption));
        };
        const QStringList customer{ u("ABC商行|60") }, seller{ u("ZHANG|60") };

        QCOMPARE(party(master(september(), { u("客户"), u("销售金额合计") })), customer);
        QCOMPARE(party(master(september(ProfitBy::Staff), { u("员工"), u("销售金额合计") })), seller);
        QCOMPARE(party(rows(ShareSalesStatement(ShareBy::Customer, u("2015"), u("9"), u("所有仓库")), { u("客户"), u("销售金额") })),
                 customer);
        QCOMPARE(party(rows(ShareSalesStatement(ShareBy::Staff, u("所有年"), u("所有月份"), u("所有仓库")), { u("员工"), u("销售金额") })),
                 seller);
        const KeptQuery arrears = ArrearsMaster(ArrearsSideOf(false), SqlConditions());
        QCOMPARE(party(rows(SqlPiece{ arrears.sql, arrears.values }, { u("客户"), u("合计") })), customer);
        Commission::Request commission;
        commission.warehouse = u("所有仓库");
        QCOMPARE(party(rows(Commission::Build(commission), { u("员工"), u("销售金额合计") })), seller);
    }

    void captions_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("day") << int(TPeriodSelector::ByDay) << u("日期") << u("客户:甲总仓库9月8日客户利润");
        QTest::newRow("month") << int(TPeriodSelector::ByMonth) << u("9月") << u("客户:甲总仓库9月客户利润");
        QTest::newRow("year") << int(TPeriodSelector::ByYear) << u("2015年") << u("客户:甲总仓库2015年客户利润");
        QTest::newRow("range") << int(TPeriodSelector::ByRange) << u("时间段") << u("客户:甲总仓库2015-09-08至2015-09-30客户利润");
        QTest::newRow("all") << int(TPeriodSelector::AllTime) << u("所有时间") << u("客户:甲总仓库所有时间客户利润");
    }

    void captions()
    {
        QFETCH(int, item);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        ProfitRequest r;
        r.customer = u(" 甲 ");
        r.warehouse = u("总仓库");
        const QDate day(2015, 9, 8);
        r.period.item = item;
        r.period.range = item == TPeriodSelector::ByDay ? DayRange(day)
                       : item == TPeriodSelector::ByYear ? YearRange(2015) : MonthRange(2015, 9);
        r.period.range.from = item == TPeriodSelector::ByRange ? day : r.period.range.from;
        r.period.lastDay = QDate(2015, 9, 30);
        const ProfitCaptions c = ProfitCaptionsOf(r);
        QCOMPARE(c.periodKind, kind);
        QCOMPARE(c.caption, caption);
        r.by = ProfitBy::Staff;
        r.operatorName = u("王五");
        QVERIFY(ProfitCaptionsOf(r).caption.startsWith(u("出货人:王五客户:甲总仓库")));
        QVERIFY(ProfitCaptionsOf(r).caption.endsWith(u("员工销售业绩(利润)")));
    }

    void customerSheet()
    {
        Db::exec(u("INSERT INTO userinfo (userId, userName, splrright) VALUES ('tj', '统计', 0)"));
        open(u("tj"));
        w->open(Opener::CustomerProfit);
        QCOMPARE(Prompt::texts(), QStringList{ u("对不起，您无此权限") });
        QVERIFY(!w->isCurrent(customers->Page));
        delete w;
        w = nullptr;

        open(u("超级用户"));
        customers->CustomerBox->setEditText(u("甲"));
        w->S.SalesMode = 1;
        customers->ToCustomers->click();
        // The opener empties the boxes and runs this month's preset.
        QVERIFY(w->isCurrent(customers->Page));
        QCOMPARE(w->S.SalesMode, 0);
        QVERIFY(customers->CustomerBox->currentText().isEmpty());
        QCOMPARE(ProfitCaptionsOf(customers->lastRequest()).periodKind, QString::number(QDate::currentDate().month()) + u("月"));

        // A list elsewhere with rows still to fetch does not keep a query from rebuilding its costs.
        QSqlQuery pending(Db::database());
        QVERIFY(pending.exec(u("SELECT * FROM ypck")) && pending.next());
        querySeptember(customers);
        QVERIFY(Prompt::texts().isEmpty());
        DataGrid *m = customers->Master;
        QVERIFY(customers->Panel->isHidden());
        QCOMPARE(customers->Caption->text(), u("所有仓库9月客户利润"));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->value(0, u("客户")).toString(), u("甲"));
        QCOMPARE(m->footerText(u("客户")), u("合计"));
        QCOMPARE(m->footerText(u("销售数量合计")), u("7"));
        QCOMPARE(m->footerText(u("销售金额合计")), u("105"));
        QCOMPARE(m->footerText(u("销售成本")), u("70"));
        QCOMPARE(m->footerText(u("客户利润")), u("35"));
        QCOMPARE(m->columns().at(2).title, u("9月销售数量合计"));
        for (int row = 0; row < 2; ++row) {
            QStringList cells;
            for (const QString &f : MasterColumns)
                cells << m->value(row, f).toString();
            QCOMPARE(cells.join(QLatin1Char('|')), row == 0 ? u("甲|4|60|40|20") : u("乙|3|45|30|15"));
        }

        // A click on 乙's row opens its rows under the list; a second click closes them.
        QVERIFY(!customers->Detail->isVisible());
        QCOMPARE(m->value(1, MasterDetailGrid::marker()).toString(), MasterDetailGrid::marker());
        clickRow(m, 1);
        QVERIFY(customers->Detail->isVisible());
        QCOMPARE(customers->Detail->rowCount(), 1);
        QCOMPARE(customers->Detail->value(0, u("利润")).toDouble(), 15.0);
        QCOMPARE(customers->Detail->footerText(u("客户")), u("合计"));
        QCOMPARE(customers->Detail->footerText(u("利润")), u("15"));
        clickRow(m, 1);
        QVERIFY(!customers->Detail->isVisible());

        // The keys of the panel: F5 runs, Esc closes.
        customers->FindButton->click();
        QVERIFY(!customers->Panel->isHidden());
        QTest::keyClick(customers->RunButton, Qt::Key_Escape);
        QVERIFY(customers->Panel->isHidden());

        // The print carries the master and every detail row, under the shop's name and the caption.
        IniFile(Usettings::iniPath()).writeString(u("Sys"), u("top1"), u("鑫源"));
        PreviewReader answer;
        customers->PrintButton->click();
        QCOMPARE(answer.count(), 1);
        QVERIFY(Prompt::texts().isEmpty());
        QCOMPARE(fpreview().RMDBDataSet1.sourceCount(), 2);
        QCOMPARE(fpreview().RMDBDataSet2.sourceCount(), 2);
        QCOMPARE(fpreview().PurchaseMode + fpreview().SalesMode, 0);
        const QStringList printed = answer.texts();
        QVERIFY(printed.contains(u("鑫源所有仓库9月客户利润")));
        QVERIFY(printed.contains(u("2015-09-12")));

        // The month preset keeps a month already chosen, and names the default warehouse.
        QTest::keyClick(m->view(), Qt::Key_F7);
        QCOMPARE(ProfitCaptionsOf(customers->lastRequest()).periodKind, u("9月"));
        QCOMPARE(customers->Caption->text(), u("总仓库9月客户利润"));
        QCOMPARE(m->rowCount(), 2);
    }

    void staffSheet()
    {
        Books::warehouse("东仓").isDefault(true).add();
        open(u("超级用户"));
        w->open(Opener::StaffProfit);
        QVERIFY(w->isCurrent(staff->Page));
        QCOMPARE(staff->WarehouseBox->currentText(), u("东仓"));
        querySeptember(staff);
        QCOMPARE(staff->Caption->text(), u("所有仓库9月员工销售业绩(利润)"));
        QCOMPARE(staff->Master->rowCount(), 2);
        QCOMPARE(staff->Master->value(0, u("员工")).toString(), u("超级用户"));
        QCOMPARE(staff->Master->value(1, u("员工利润")).toDouble(), 20.0);
        clickRow(staff->Master, 1);
        QCOMPARE(staff->Detail->value(0, u("客户")).toString(), u("甲"));
        // The all-time preset keeps the warehouse the panel chose; the customer sheet's takes the default.
        QTest::keyClick(staff->Master->view(), Qt::Key_F6);
        QCOMPARE(staff->WarehouseBox->currentText(), u("所有仓库"));
        QCOMPARE(ProfitCaptionsOf(staff->lastRequest()).periodKind, u("所有时间"));
        QCOMPARE(staff->Master->rowCount(), 2);
    }
};

QTEST_MAIN(TestProfitSheets)
#include "tst_profitsheets.moc"
