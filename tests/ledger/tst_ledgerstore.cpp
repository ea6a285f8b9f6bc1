// Storing and deleting ledger rows without any window: the checks and their messages, the
// partner added with the row, the return set-off, and the one transaction around each write.
#include "Books.h"
#include "TestBooks.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "ledger/ULedgerStore.h"
#include "prompt/Prompt.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Builds an entry that passes every check as it stands: price 2.5 times count 4 gives the total
// and paid of 10 in the passing row of checks_data. The purchase flag keeps the LedgerEntry
// default, which the sales rows switch off.
LedgerEntry purchaseEntry()
{
    LedgerEntry e;
    e.cls = "文具";
    e.name = "铅笔";
    e.spec = "HB";
    e.code = "QB";
    e.price = "2.5";
    e.count = "4";
    e.arrears = "0";
    e.day = QDate(2026, 3, 1);
    e.partner = "晨光";
    e.warehouse = "总仓库";
    return e;
}

// Count is 1, so price equals total. A return carries paid 0 and other rows pay the full total, so
// no row owes anything unless the test changes it. For example, row(true, "晨光", 10) gives price
// 10, total 10, paid 10.
LedgerRow row(bool purchase, const QString &partner, double total, bool returns = false, const QDate &day = QDate(2026, 3, 1))
{
    LedgerRow r;
    r.purchase = purchase;
    r.returns = returns;
    r.cls = "文具";
    r.name = "铅笔";
    r.code = "QB";
    r.price = total;
    r.count = 1;
    r.total = total;
    r.paid = returns ? 0 : total;
    r.day = day;
    r.partner = partner;
    r.warehouse = "总仓库";
    return r;
}

// Returns the first value of the query as an int, which here is always a count(*). A missing or
// NULL result reads as 0.
int count(const QString &sql, const QVariantList &values = {}) { return Db::scalar(sql, values).toInt(); }

using Change = std::function<void(LedgerEntry &)>;

} // namespace

// Needed so that QTest::addColumn<Change> and QFETCH can carry a std::function through the data
// table.
Q_DECLARE_METATYPE(Change)

class TestLedgerStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;

private slots:
    // Each test gets fresh books, so ids start again from 1, and an empty prompt record, so
    // Prompt::texts() holds only this test's messages.
    void init()
    {
        home = std::make_unique<TestBooks>();
        Prompt::clearRecords();
    }

    // Dropping the books here means the next init never sees rows from the test before it.
    void cleanup()
    {
        home.reset();
    }

    // Each row edits the passing entry from purchaseEntry. The total and paid columns are the
    // texts the check leaves behind; when both are empty they are not compared.
    void checks_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("total");   // the total and paid texts after the checks
        QTest::addColumn<QString>("paid");
        // Shared by the sales rows so that the code and price checks run with sales wording.
        auto sales = [](LedgerEntry &e) { e.purchase = false; };
        QTest::newRow("passes, total and paid filled") << Change([](LedgerEntry &) {}) << "" << "10" << "10";
        QTest::newRow("no class") << Change([](LedgerEntry &e) { e.cls = " "; }) << "商品大类不能为空！" << "" << "";
        QTest::newRow("no name") << Change([](LedgerEntry &e) { e.name.clear(); }) << "商品名称不能为空！" << "" << "";
        QTest::newRow("no code") << Change([](LedgerEntry &e) { e.code.clear(); }) << "商品编码不能为空！" << "" << "";
        QTest::newRow("sales, unknown code") << Change([=](LedgerEntry &e) { sales(e); e.cls.clear(); })
                                             << "您输入的商品编码不存在，请重新输入" << "" << "";
        QTest::newRow("no quantity") << Change([](LedgerEntry &e) { e.count.clear(); }) << "进货数量不能为空！" << "" << "";
        QTest::newRow("return, no price") << Change([](LedgerEntry &e) { e.returns = true; e.price.clear(); })
                                          << "退货单价不能为空！" << "" << "";
        QTest::newRow("sales, price no number") << Change([=](LedgerEntry &e) { sales(e); e.price = "2,5"; })
                                                << "出货单价输入有误,应为数字！" << "" << "";
        QTest::newRow("quantity no number") << Change([](LedgerEntry &e) { e.count = "x"; }) << "进货数量输入有误,应为数字！" << "" << "";
        // The total is filled before the paid box is refused, and stays filled.
        QTest::newRow("paid empty while owing") << Change([](LedgerEntry &e) { e.arrears = "5"; })
                                                << "已付金额不能为空！" << "10" << "";
        // A total that is not a number is refused but left as typed, so the row expects "十" and
        // "1" back unchanged.
        QTest::newRow("total no number") << Change([](LedgerEntry &e) { e.total = "十"; e.paid = "1"; })
                                         << "合计输入有误,应为数字！" << "十" << "1";
        QTest::newRow("paid over total") << Change([](LedgerEntry &e) { e.total = "100"; e.paid = "120"; })
                                         << "已付金额大于合计，请重新输入" << "100" << "120";
        // With the paid panel hidden, the paid-over-total check does not apply, so the same
        // amounts pass.
        QTest::newRow("paid over total, panel hidden") << Change([](LedgerEntry &e) { e.total = "100"; e.paid = "120"; e.paidShown = false; })
                                                       << "" << "100" << "120";
        // A return skips the paid box entirely, so "abc" passes and is left as it was.
        QTest::newRow("return ignores paid") << Change([](LedgerEntry &e) { e.returns = true; e.paid = "abc"; e.arrears = "7"; })
                                             << "" << "10" << "abc";
    }

    void checks()
    {
        QFETCH(Change, change);
        QFETCH(QString, refusal);
        QFETCH(QString, total);
        QFETCH(QString, paid);
        LedgerEntry e = purchaseEntry();
        change(e);
        const EntryCheck check = CheckLedgerEntry(e);
        QCOMPARE(check.refusal, refusal);
        // focusPaid is expected to be true only for the paid-over-total refusal and false for
        // every other row, including rows that pass.
        QCOMPARE(check.focusPaid, refusal == QStringLiteral("已付金额大于合计，请重新输入"));
        // Refusals made before the total is filled leave the amounts unspecified, so those rows
        // skip this comparison.
        if (!total.isEmpty() || !paid.isEmpty()) {
            QCOMPARE(check.total, total);
            QCOMPARE(check.paid, paid);
        }
    }

    // The checked row holds numbers parsed from the texts: "100", "60" and "40" become 100, 60 and
    // 40, and price and count become 2.5 and 4.
    void checkedRowCarriesTheAmounts()
    {
        LedgerEntry e = purchaseEntry();
        e.total = "100";
        e.paid = "60";
        e.arrears = "40";
        const EntryCheck check = CheckLedgerEntry(e);
        QVERIFY(check.ok());
        QCOMPARE(check.row.total, 100.0);
        QCOMPARE(check.row.paid, 60.0);
        QCOMPARE(check.row.arrears, 40.0);
        QCOMPARE(check.row.price, 2.5);
        QCOMPARE(check.row.count, 4.0);
    }

    // " 晨光 " and "晨光" yield one supplier of kind '2', so the padded name is stored trimmed. The
    // sale adds the same name once more as kind '1', and an empty partner adds no partner row. The
    // outcome is two ypRk rows, two ypck rows and no prompt.
    void newPartnerIsAddedOnceWithItsKind()
    {
        QVERIFY(StoreLedgerRow(row(true, " 晨光 ", 10)));
        QVERIFY(StoreLedgerRow(row(true, "晨光", 20)));
        QVERIFY(StoreLedgerRow(row(false, "晨光", 30)));
        QVERIFY(StoreLedgerRow(row(false, "", 30)));
        QCOMPARE(count("SELECT count(*) FROM KhGHS WHERE Peocode = '晨光' AND Peotype = '2'"), 1);
        QCOMPARE(count("SELECT count(*) FROM KhGHS WHERE Peocode = '晨光' AND Peotype = '1'"), 1);
        QCOMPARE(count("SELECT count(*) FROM KhGHS WHERE ifnull(Peocode, '') = ''"), 0);
        QCOMPARE(count("SELECT count(*) FROM ypRk WHERE 供货商 = '晨光'"), 2);
        QCOMPARE(count("SELECT count(*) FROM ypck"), 2);
        QVERIFY(Prompt::texts().isEmpty());
    }

    // The return is set off against arrears up to its own day. Here that is 100 + 50 = 150, and
    // the 70 from 2026-03-02 is excluded. A return of 80 fits inside 150, so it is stored negated
    // with paid 0 and arrears -80.
    void returnIsSetAgainstArrearsAndEditLeavesItselfOut()
    {
        // Arrears 150 on the day of the return; a later row does not count.
        Books::buy().code("QB").qty(1).total(100).paid(0).owed(100).partner("晨光").on("2026-03-01").noWarehouse().add();
        Books::buy().code("QB").qty(1).total(50).paid(0).owed(50).partner("晨光").on("2026-02-01").noWarehouse().add();
        Books::buy().code("QB").qty(1).total(70).paid(0).owed(70).partner("晨光").on("2026-03-02").noWarehouse().add();
        LedgerRow r = row(true, "晨光", 80, true);
        r.count = 3;
        QVERIFY(StoreLedgerRow(r));
        // The return was stored last, so it holds the highest ID.
        const qlonglong id = Db::scalar("SELECT max(ID) FROM ypRk").toLongLong();
        Db::Query q("SELECT 入库数量, 合计, 已付金额, 欠款金额 FROM ypRk WHERE ID = ?", { id });
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), -3.0);
        QCOMPARE(q.value(1).toDouble(), -80.0);
        QCOMPARE(q.value(2).toDouble(), 0.0);
        QCOMPARE(q.value(3).toDouble(), -80.0);
        // Saved again as an edit of itself for 200: its own old set-off does not count.
        r.total = 200;
        // Passing the id makes this an edit. The row's own -80 is left out, so the arrears stay
        // 150. The new total of 200 exceeds that, so arrears become -150 and the remaining 50 is
        // paid back as -50.
        QVERIFY(StoreLedgerRow(r, QString::number(id)));
        QCOMPARE(Db::scalar("SELECT 已付金额 FROM ypRk WHERE ID = ?", { id }).toDouble(), -50.0);
        QCOMPARE(Db::scalar("SELECT 欠款金额 FROM ypRk WHERE ID = ?", { id }).toDouble(), -150.0);
        // Three purchases plus the one return: the edit updated the row in place.
        QCOMPARE(count("SELECT count(*) FROM ypRk"), 4);
    }

    // The memo has 51 characters against a 50-character column. The write fails, and the supplier
    // added with it is gone too, because both sit in one transaction.
    void refusedRowTakesItsPartnerBack()
    {
        LedgerRow r = row(true, "新供货商", 10);
        r.memo = QString(51, QLatin1Char('x'));    // longer than the column holds
        QVERIFY(!StoreLedgerRow(r));
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n备注的长度不能超过50个字符" });
        QCOMPARE(count("SELECT count(*) FROM KhGHS WHERE Peocode = '新供货商'"), 0);
        QCOMPARE(count("SELECT count(*) FROM ypRk"), 0);
        // An edit of a row that is gone changes nothing and says so.
        Prompt::clearRecords();
        // The books are empty, so id 99 names no row and the edit must fail.
        QVERIFY(!StoreLedgerRow(row(true, "晨光", 10), "99"));
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n这条记录已经不存在" });
        QCOMPARE(count("SELECT count(*) FROM ypRk"), 0);
    }

    // With fresh books the four sales rows get IDs 1 to 4.
    void deleteTakesEveryIdOrNone()
    {
        for (int i = 0; i < 4; ++i)
            QVERIFY(StoreLedgerRow(row(false, "老王", 10 + i)));
        QVERIFY(DeleteLedgerRows(false, { 1, 3 }));
        QCOMPARE(Db::texts("SELECT ID FROM ypck ORDER BY ID"), (QStringList{ "2", "4" }));
        // One row that cannot go keeps the others too.
        Db::exec("CREATE TRIGGER keep4 BEFORE DELETE ON ypck WHEN old.ID = 4 BEGIN SELECT RAISE(ABORT, 'kept'); END");
        // The trigger aborts the delete of 4, and 2 survives with it, so the delete is all or
        // nothing.
        QVERIFY(!DeleteLedgerRows(false, { 2, 4 }));
        QCOMPARE(Db::texts("SELECT ID FROM ypck ORDER BY ID"), (QStringList{ "2", "4" }));
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n数据不符合数据库的要求" });
        // Ids of rows already gone delete nothing, which is a failure too.
        Prompt::clearRecords();
        QVERIFY(!DeleteLedgerRows(false, { 1, 3 }));
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n要删除的记录已经不存在" });
        // Purchase id 2 does not exist in ypRk, so this fails and leaves the sales rows alone.
        QVERIFY(!DeleteLedgerRows(true, { 2 }));
        QCOMPARE(count("SELECT count(*) FROM ypck"), 2);
    }

    // A delete says what money leaves whose account; rows without paid amount or arrears keep the plain question.
    void deleteQuestionNamesWhatTheRowsCarry_data()
    {
        // IDs follow the insertion order in the test below: sales rows 1 to 8 in ypck, and in ypRk
        // the purchase is 1 and the purchase returns are 2 and 3.
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<QString>("question");
        // The closing question that every one-row case with amounts ends with.
        const QString one = "\n您确定要删除这条记录吗？！";
        QTest::newRow("part paid") << false << QVariantList{ 1 } << "该记录已付 90 元、欠款 150 元，删除后不再计入客甲的账目" + one;
        QTest::newRow("neither") << false << QVariantList{ 2 } << "您确定要删除这条记录吗？！";
        QTest::newRow("several with neither") << false << QVariantList{ 2, 8 } << "您确定要删除选中的这2条记录吗？！";
        QTest::newRow("return") << false << QVariantList{ 3 } << "该退货记录已退还 10 元、抵消欠款 50 元，删除后不再计入客甲的账目" + one;
        // A partner of only a space counts as none, so the text names no account. The paid and
        // owed amounts print at full precision.
        QTest::newRow("no partner, large amount") << false << QVariantList{ 4 }
                                                  << "该记录已付 1234567890.25 元、欠款 0.0001 元，删除后不再计入账目" + one;
        // Row 8 carries nothing, so the sums are row 1's alone, but the question still counts two
        // rows.
        QTest::newRow("several, one with neither") << false << QVariantList{ 8, 1 }
                                                   << "这2条记录共已付 90 元、欠款 150 元，删除后不再计入客甲的账目\n您确定要删除选中的这2条记录吗？！";
        QTest::newRow("goods and a return") << false << QVariantList{ 1, 3 }
                                            << "这2条记录中，出货记录已付 90 元、欠款 150 元，退货记录已退还 10 元、抵消欠款 50 元，"
                                               "删除后不再计入客甲的账目\n您确定要删除选中的这2条记录吗？！";
        // Amounts add up in the books' money unit: 0.1 + 0.2 is 0.3. Of four partners three are named.
        QTest::newRow("four partners") << false << QVariantList{ 7, 6, 5, 1 }
                                       << "这4条记录共已付 95.3 元、欠款 150.6 元，删除后不再计入客甲、客乙、客丙等4个客户的账目"
                                          "\n您确定要删除选中的这4条记录吗？！";
        // Paid 0 + 4 and arrears 6 + 0 across the two returns, naming both suppliers.
        QTest::newRow("purchase returns") << true << QVariantList{ 2, 3 }
                                          << "这2条退货记录共已退还 4 元、抵消欠款 6 元，删除后不再计入晨光、宏达的账目"
                                             "\n您确定要删除选中的这2条记录吗？！";
        QTest::newRow("purchase, goods and a return") << true << QVariantList{ 1, 2 }
                                                      << "这2条记录中，进货记录已付 100 元、欠款 50 元，退货记录已退还 0 元、抵消欠款 6 元，"
                                                         "删除后不再计入晨光的账目\n您确定要删除选中的这2条记录吗？！";
    }

    // Rows 2 and 8 have no paid amount or arrears. Row 4 has a blank partner.
    void deleteQuestionNamesWhatTheRowsCarry()
    {
        QFETCH(bool, purchase);
        QFETCH(QVariantList, ids);
        QFETCH(QString, question);
        Books::sell().coded("A").qty(1).total(240).paid(90).owed(150).partner("客甲").add();
        Books::sell().coded("A").qty(1).total(0).paid(0).owed(0).partner("客甲").add();
        Books::salesReturn().coded("A").qty(1).total(60).paid(10).owed(50).partner("客甲").add();
        Books::sell().coded("A").qty(1).total(1234567890.2501).paid(1234567890.25).owed(0.0001).partner(" ").add();
        Books::sell().coded("A").qty(1).total(0.1).paid(0.1).owed(0).partner("客乙").add();
        Books::sell().coded("A").qty(1).total(0.8).paid(0.2).owed(0.6).partner("客丙").add();
        Books::sell().coded("A").qty(1).total(5).paid(5).owed(0).partner("客丁").add();
        Books::sell().coded("A").qty(1).total(0).paid(0).owed(0).partner("客乙").add();
        Books::buy().coded("A").qty(1).total(150).paid(100).owed(50).partner("晨光").add();
        Books::purchaseReturn().coded("A").qty(1).total(6).paid(0).owed(6).partner("晨光").add();
        Books::purchaseReturn().coded("A").qty(1).total(4).paid(4).owed(0).partner("宏达").add();
        // DeleteQuestion only builds the text; the check below confirms it shows no prompt.
        QCOMPARE(DeleteQuestion(purchase, ids), question);
        QVERIFY(Prompt::texts().isEmpty());
    }

    // QB belongs to 文具/铅笔 (row 1) and XP to 文具/橡皮 (row 2).
    void codeOwnership()
    {
        Books::buy().category("文具").name("铅笔").code("QB").noWarehouse().add();
        Books::buy().category("文具").name("橡皮").code("XP").noWarehouse().add();
        QVERIFY(!CodeTakenByOther("QB", "文具", "铅笔"));
        QVERIFY(!CodeTakenByOther("NEW", "文具", "钢笔"));
        QVERIFY(CodeTakenByOther("QB", "文具", "钢笔"));
        // The only row with the code may rename its product; another row may not take its code.
        QVERIFY(!CodeTakenByOther("XP", "文具", "擦子", "2"));
        QVERIFY(CodeTakenByOther("XP", "文具", "擦子", "1"));
    }
};

// Creates the application and runs each private slot in turn. The moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLedgerStore)
#include "tst_ledgerstore.moc"
