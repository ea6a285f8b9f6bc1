// The arrears and repayment statistics: per-partner sums of the rows that still carry arrears,
// each partner's rows on opening it, the period filter, and the log rows' delete.
#include "Books.h"
#include "HostDouble.h"
#include "TestBooks.h"

#include "accounts/UGHSqkhk.h"
#include "data/U_database.h"
#include "data/UPeriodSelector.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/MasterDetailGrid.h"
#include "data/Udjdy.h"
#include "prompt/Prompt.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

namespace {

// Hinges sold by 李强 at 1 each, so the quantity is the total; the rows name no warehouse.
void sale(const QString &customer, double total, double paid, double owed, const QString &date = "2026-03-01")
{
    // A price of 1 makes the quantity equal the total. The paid and owed amounts are set
    // separately, so a row can be settled (owed 0) or a return (negative amounts).
    Books::sell().category("五金").name("合页").code("HY").price(1).qty(total).total(total).paid(paid).owed(owed)
        .partner(customer).on(date).by("李强").noWarehouse().add();
}

// These are repayment log rows dated 2026-03-05. The kind "还供货商款" marks a supplier repayment,
// which stays off the customer history.
void logRow(const QString &partner, double amount, const QString &kind = "客户还款")
{
    Books::repay(partner, amount, kind).on("2026-03-05").by("李强").note("").add();
}

// Columns 1 to 4 are printed as "partner total/paid/owed", as sale("甲", 50, 20, 30) shows. The
// lines are sorted so the comparisons do not depend on the query's order.
QStringList masterRows(const ArrearsSide &side, const SqlConditions &where = {})
{
    const KeptQuery q = ArrearsMaster(side, where);
    Db::Query rows(q.sql, q.values);
    rows.exec();
    QStringList out;
    while (rows.next())
        out << QString("%1 %2/%3/%4").arg(rows.value(1).toString()).arg(rows.value(2).toDouble()).arg(rows.value(3).toDouble())
                   .arg(rows.value(4).toDouble());
    out.sort();
    return out;
}

} // namespace

class TestArrears : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    // False picks the customer side, which the sales rows feed. The purchase test passes true.
    const ArrearsSide &customers = ArrearsSideOf(false);

private slots:
    // Each test starts from fresh books with these five sales. 甲 has one row owing 30 and one
    // settled row. 乙 owes 100 and returns it a day later. 丙 owes 70 in December 2025.
    void init()
    {
        home = std::make_unique<TestBooks>();
        sale("甲", 50, 20, 30);
        sale("甲", 80, 80, 0);
        sale("乙", 100, 0, 100, "2026-02-10");
        sale("乙", -100, 0, -100, "2026-02-11");
        sale("丙", 70, 0, 70, "2025-12-30");
    }

    void cleanup()
    {
        home.reset();
    }

    void masterSumsTheRowsThatStillOwe()
    {
        // 甲's settled row stays out of its sums; 乙's return nets its arrears to nothing.
        QCOMPARE(masterRows(customers), QStringList({ "丙 70/0/70", "甲 50/20/30" }));
        // The range runs from March 1 up to April 1, so 乙's February rows and 丙's 2025 row fall
        // outside.
        SqlConditions march;
        march.addRange("出库日期", DateRange{ QDate(2026, 3, 1), QDate(2026, 4, 1) });
        QCOMPARE(masterRows(customers, march), QStringList({ "甲 50/20/30" }));
        // Only sales exist, so the supplier side has nothing.
        QVERIFY(masterRows(ArrearsSideOf(true)).isEmpty());
    }

    void windowShowsPartnersAndTheirRows()
    {
        GlobalWindows::make(FrmKHqkhk, false);
        FrmKHqkhk->show();
        DataGrid *master = FrmKHqkhk->Arrears->master();
        // The footer sums the two partners' arrears: 30 + 70 = 100.
        QCOMPARE(master->rowCount(), 2);
        QCOMPARE(master->footerText("欠款金额"), QStringLiteral("100"));
        // The master's row order is not fixed, so 甲's row is looked up.
        const int row = master->value(0, "客户").toString() == "甲" ? 0 : 1;
        FrmKHqkhk->Arrears->toggleDetail(row);
        DataGrid *detail = FrmKHqkhk->Arrears->detail();
        QCOMPARE(detail->rowCount(), 1);
        // 甲's settled row of 80 does not show. The open row's quantity is 50 because its price is
        // 1.
        QCOMPARE(detail->value(0, "出货数量").toDouble(), 50.0);
        QCOMPARE(detail->footerText("欠款金额"), QStringLiteral("30"));
        // A second toggle on the same row closes it, leaving no open row.
        FrmKHqkhk->Arrears->toggleDetail(row);
        QCOMPARE(FrmKHqkhk->Arrears->openRow(), -1);

        // A search by a piece of the name within a year.
        FrmKHqkhk->OpenArrearsFind();
        // 丙's only sale is dated 2025-12-30, so the year 2025 finds it, while 甲 has only 2026
        // rows.
        FrmKHqkhk->ArrearsPeriod->setItem(TPeriodSelector::ByYear);
        FrmKHqkhk->ArrearsPeriod->MonthBox->setEditText("2025");
        FrmKHqkhk->ArrearsPartnerBox->setEditText("丙");
        FrmKHqkhk->SearchArrears();
        QCOMPARE(master->rowCount(), 1);
        QCOMPARE(master->value(0, "客户").toString(), QStringLiteral("丙"));
        FrmKHqkhk->ArrearsPartnerBox->setEditText("甲");
        FrmKHqkhk->SearchArrears();
        QVERIFY(master->isEmpty());

        // Enter on a typed name leaves the partner list as it was.
        const int partners = FrmKHqkhk->ArrearsPartnerBox->count();
        FrmKHqkhk->ArrearsPartnerBox->setFocus();
        FrmKHqkhk->ArrearsPartnerBox->setEditText("无此客户");
        QTest::keyClick(FrmKHqkhk->ArrearsPartnerBox, Qt::Key_Return);
        QCOMPARE(FrmKHqkhk->ArrearsPartnerBox->count(), partners);
    }

    void deletingLogRowsLeavesTheGoodsRows()
    {
        // Two customer repayments and one supplier repayment. The customer history shows the two,
        // with 20 + 5 = 25 in the footer.
        logRow("甲", 20);
        logRow("丙", 5);
        logRow("供货甲", 9, "还供货商款");
        GlobalWindows::make(FrmKHqkhk, false);
        FrmKHqkhk->show();
        FrmKHqkhk->Pages->setCurrentIndex(1);
        DataGrid *history = FrmKHqkhk->History;
        QCOMPARE(history->rowCount(), 2);
        QCOMPARE(history->footerText("还款金额"), QStringLiteral("25"));

        Prompt::clearRecords();
        FrmKHqkhk->DeleteHistory();
        QCOMPARE(Prompt::texts(), QStringList{ "请指定要删除的记录。" });

        // Clicking the cell records the selected ID. answerNext(true) then answers yes to the
        // confirmation.
        history->setCurrentRow(0);
        emit history->cellClicked(0);
        const QString id = FrmKHqkhk->selectedId();
        QVERIFY(!id.isEmpty());
        Prompt::clearRecords();
        Prompt::answerNext(true);
        FrmKHqkhk->DeleteHistory();
        QCOMPARE(Prompt::texts(), QStringList{ "您确定要删除这条记录吗？！" });
        QCOMPARE(Db::scalar("SELECT count(*) FROM hkjl WHERE ID = ?", { id }).toInt(), 0);
        // Three log rows less the deleted one leaves 2. The master sums stay as before because the
        // goods rows are untouched.
        QCOMPARE(Db::scalar("SELECT count(*) FROM hkjl").toInt(), 2);
        QCOMPARE(masterRows(customers), QStringList({ "丙 70/0/70", "甲 50/20/30" }));
        QVERIFY(FrmKHqkhk->selectedId().isEmpty());

        // Under the restriction the button refuses and stays off.
        FrmKHqkhk->noeditright = true;
        emit history->cellClicked(0);
        Prompt::clearRecords();
        FrmKHqkhk->DeleteHistory();
        QCOMPARE(Prompt::texts(), QStringList{ "您无此权限。" });
        QVERIFY(!FrmKHqkhk->DeleteButton->isEnabled());
        QCOMPARE(Db::scalar("SELECT count(*) FROM hkjl").toInt(), 2);
    }

    void openersShowTheDeleteOnlyFromTheRepaymentLists()
    {
        // Each of the three openings is answered by the answerer, hence its count of 3. Only the
        // opener from the sales list shows the delete button.
        HostDouble host("超级用户");
        RegisterArrearsOpeners(host);
        ModalAnswerer answer;
        host.open(Opener::CustomerArrears);
        QVERIFY(FrmKHqkhk->DeleteButton->isHidden());
        host.open(Opener::CustomerArrearsFromSales);
        QVERIFY(!FrmKHqkhk->DeleteButton->isHidden());
        host.open(Opener::SupplierArrears);
        QCOMPARE(FrmGHSqkhk->windowTitle(), QStringLiteral("供货商欠款还款统计"));
        QVERIFY(FrmGHSqkhk->DeleteButton->isHidden());
        QCOMPARE(answer.count(), 3);
    }

    void printsEachPartnerWithItsRows()
    {
        GlobalWindows::make(FrmKHqkhk, false);
        // The display name is printed as the "开单人" line.
        FrmKHqkhk->UserDisplayName = "张三";
        FrmKHqkhk->show();
        PreviewReader answer;
        FrmKHqkhk->PrintArrears();
        QVERIFY2(Prompt::texts().isEmpty(), qPrintable(Prompt::texts().join('|')));
        QCOMPARE(answer.count(), 1);
        QVERIFY(answer.pageCount() >= 1);
        const QStringList texts = answer.pageTexts(0);
        // Each partner, then its own rows: 甲's one open row of 50 and 丙's of 70.
        const int a = texts.indexOf("甲"), c = texts.indexOf("丙");
        QVERIFY(a >= 0 && c >= 0);
        QVERIFY(texts.contains("开单人：张三"));
        QVERIFY(texts.contains("欠款：30.00") && texts.contains("欠款：70.00"));
        // "合页" appears once per printed row: 甲's open row and 丙's. 乙's netted rows print nothing.
        QCOMPARE(texts.count("合页"), 2);
    }

    void upgradedPurchaseRowsAddUp()
    {
        // Purchases of an earlier layout that kept their arrears but had no paid column.
        Udataconn::close();
        {
            // The inner scope ends the database handle and query before removeDatabase, since Qt
            // warns when a connection is removed while still in use.
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            old.setDatabaseName(home->file("dbOffice.db"));
            QVERIFY(old.open());
            QSqlQuery q(old);
            for (const char *statement :
                 { "DROP TABLE ypRk",
                   "CREATE TABLE ypRk (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品大类 TEXT, 商品名称 TEXT, 商品规格 TEXT, "
                   "商品编码 TEXT, 入库单价 REAL, 入库数量 REAL, 合计 REAL, 欠款金额 REAL, 供货商 TEXT, 入库人 TEXT, 入库日期 TEXT, 备注 TEXT)",
                   "INSERT INTO ypRk (商品大类, 商品名称, 商品编码, 入库单价, 入库数量, 合计, 欠款金额, 供货商, 入库日期) "
                   "VALUES ('五金', '合页', 'HY', 20, 10, 200, 50, '甲供', '2026-03-01')",
                   "INSERT INTO ypRk (商品大类, 商品名称, 商品编码, 入库单价, 入库数量, 合计, 欠款金额, 供货商, 入库日期) "
                   "VALUES ('五金', '合页', 'HY', 4, -10, -40, -15, '甲供', '2026-03-02')" })
                QVERIFY2(q.exec(QString::fromUtf8(statement)), qPrintable(q.lastError().text()));
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        // Preparing the database upgrades the old table, and the check after it expects no
        // prompts.
        U_database::PrepareDatabase();
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));
        // Paid and arrears add up to the total, for the partner as for each row.
        QCOMPARE(masterRows(ArrearsSideOf(true)), QStringList({ "甲供 160/125/35" }));
    }
};

QTEST_MAIN(TestArrears)
#include "tst_arrears.moc"
