// The repayment window: its checks, the spread of a payment over the ticked rows in whole units
// of 1/10000 with one log row per row, all or nothing, and the ticks in the window.
#include "AccountsWindows.h"
#include "Books.h"
#include "TypedText.h"
#include "HostDouble.h"
#include "LedgerSheets.h"
#include "TestBooks.h"

#include "accounts/UHK.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A goods-out row of a customer: its total, what was paid, what is owed. Returns its id.
qlonglong sale(const QString &customer, double total, double paid, double arrears, const QString &code = "QB", bool ticked = false)
{
    // One at 1 each, so the quantity is the total; the rows of these books name no warehouse.
    return Books::sell().product("文具", "铅笔", "HB", code).price(1).qty(total).total(total).paid(paid).owed(arrears)
        .partner(customer).on("2026-03-01").settled(ticked).noWarehouse().add();
}

QString goods(qlonglong id)
{
    Db::Query q("SELECT 已付金额, 欠款金额, 是否还款 FROM ypck WHERE ID = ?", { id });
    q.exec();
    q.next();
    return QString("%1/%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toInt());
}

QStringList logRows()
{
    QStringList out;
    Db::Query q("SELECT PeoHYcode, HKRQ, HKJE, HDLX, JSR, bz FROM hkjl ORDER BY ID");
    q.exec();
    while (q.next())
        out << QString("%1 %2 %3 %4 %5 %6").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble())
                   .arg(q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    return out;
}

Repayment request(const QList<RepaymentRow> &rows, const QString &amount)
{
    Repayment r;
    r.date = QDate(2026, 12, 1);
    r.handler = "张三";
    r.note = "现金";
    r.amountText = amount;
    r.rows = rows;
    return r;
}

} // namespace

class TestRepayment : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    const RepaymentSide &customers = RepaymentSideOf(false);

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
    }

    void cleanup()
    {
        home.reset();
    }

    void checks_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("tickSecond");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << "" << true << "请输入还款金额";
        QTest::newRow("not a number") << "1.2.3" << true << "还款金额输入有误,应为数字！";
        QTest::newRow("exponent") << "1e2" << true << "还款金额输入有误,应为数字！";
        QTest::newRow("too long to print") << "1000000000000" << true << "还款金额超出范围,整数部分最多12位！";
        QTest::newRow("negative") << "-5" << true << "还款金额不能为负数，请重新输入还款金额";
        QTest::newRow("nothing ticked") << "50" << false << "请勾取需要还款的记录";
        QTest::newRow("above the partner") << "300" << true << "您输入的还款金额大于该客户的累计欠款金额250,请重新输入还款金额";
        QTest::newRow("above the ticked") << "200" << true << "您输入的还款金额大于已勾取记录的累计欠款金额150，请重新输入还款金额";
        QTest::newRow("the ticked sum") << "150" << true << "";
        QTest::newRow("zero") << "0" << true << "还款金额不能为0，请重新输入还款金额";
        QTest::newRow("below the money unit") << "0.00004" << true << "还款金额输入有误,小数部分最多4位！";
        QTest::newRow("five decimals") << "12.34567" << true << "还款金额输入有误,小数部分最多4位！";
        QTest::newRow("one unit") << "0.0001" << true << "";
    }

    void checks()
    {
        QFETCH(QString, amount);
        QFETCH(bool, tickSecond);
        QFETCH(QString, refusal);
        const QList<RepaymentRow> rows{ { 1, "甲", 100, false }, { 2, "甲", 150, tickSecond } };
        QCOMPARE(CheckRepayment(customers, false, request(rows, amount)), refusal);
        QCOMPARE(CheckRepayment(customers, true, request(rows, amount)), QStringLiteral("没有需要还款的客户"));
        QCOMPARE(CheckRepayment(customers, false, request({}, amount)), QStringLiteral("表格记录为空，不能还款"));
    }

    void paymentIsSpreadInGridOrder()
    {
        const qlonglong a = sale("甲", 100, 0, 100, "QB", true), b = sale("甲", 200, 50, 150, "QB", true);
        const qlonglong ret = sale("甲", -20, 0, -20, "QB", true), untouched = sale("甲", 30, 0, 30, "QB", true);
        const QList<RepaymentRow> rows{ { ret, "甲", -20, true }, { a, "甲", 100, true }, { b, "甲", 150, true },
                                        { untouched, "甲", 30, true } };
        QCOMPARE(CheckRepayment(customers, false, request(rows, "200")), QString());
        QCOMPARE(SettleRepayment(customers, request(rows, "200")), 2);
        QCOMPARE(goods(a), QStringLiteral("100/0/0"));
        QCOMPARE(goods(b), QStringLiteral("150/50/0"));
        // A return is never settled and keeps its tick; rows after the money ran out keep theirs.
        QCOMPARE(goods(ret), QStringLiteral("0/-20/1"));
        QCOMPARE(goods(untouched), QStringLiteral("0/30/1"));
        QCOMPARE(logRows(), QStringList({ "甲 2026-12-01 100 客户还款 张三 现金", "甲 2026-12-01 100 客户还款 张三 现金" }));
    }

    void floatNoiseWritesNoExtraLogRow()
    {
        const qlonglong a = sale("乙", 0.1, 0, 0.1, "QB", true), b = sale("乙", 0.2, 0, 0.2, "QB", true);
        const qlonglong c = sale("乙", 50, 0, 50, "QB", true);
        const QList<RepaymentRow> rows{ { a, "乙", 0.1, true }, { b, "乙", 0.2, true }, { c, "乙", 50, true } };
        QCOMPARE(SettleRepayment(customers, request(rows, "0.3")), 2);
        QCOMPARE(goods(c), QStringLiteral("0/50/1"));
        QCOMPARE(goods(b), QStringLiteral("0.2/0/0"));
    }

    void failingWriteLeavesEverythingAsItWas()
    {
        const qlonglong a = sale("甲", 100, 0, 100, "QB", true);
        Repayment r = request({ { a, "甲", 100, true } }, "100");
        r.handler = QString(21, QChar(u'张'));   // longer than the log's handler column
        QVERIFY_THROWS_EXCEPTION(AppError, SettleRepayment(customers, r));
        QCOMPARE(goods(a), QStringLiteral("0/100/1"));
        QVERIFY(logRows().isEmpty());
    }

    void partnerListShowsOneSpellingPerParty()
    {
        // Written in two cases, the party is one entry, spelt as every other list that folds case shows it.
        sale("ABC商行", 100, 0, 100);
        sale("abc商行", 50, 0, 50);
        sale("Zeta", 10, 0, 10);
        QCOMPARE(RepaymentPartners(customers), QStringList({ "ABC商行", "Zeta" }));
    }

    void windowTicksAndRepays()
    {
        const qlonglong a = sale("晨光文具店", 100, 0, 100, "A1"), b = sale("晨光文具店", 150, 0, 150, "B1");
        sale("晨光文具店", -10, 0, -10, "C1");
        // A tick left behind by a crash.
        const qlonglong other = sale("晨光书店", 80, 0, 80, "A2", true);
        sale("tiny", 1, 0, 0.00000005);
        GlobalWindows::make(FrmHK);
        FrmHK->SupplierMode = false;
        FrmHK->UserDisplayName = "超级用户";
        FrmHK->show();
        QCOMPARE(FrmHK->windowTitle(), QStringLiteral("客户还款"));
        QCOMPARE(FrmHK->HandlerBox->currentText(), QStringLiteral("超级用户"));
        QStringList partners;
        for (int i = 0; i < FrmHK->PartnerBox->count(); ++i)
            partners << FrmHK->PartnerBox->itemText(i);
        QCOMPARE(partners, QStringList({ "晨光书店", "晨光文具店" }));
        QVERIFY(FrmHK->Grid->isEmpty());

        // Enter on a typed fragment leaves the partner list as it was.
        FrmHK->PartnerBox->setFocus();
        FrmHK->PartnerBox->setEditText("晨光");
        QTest::keyClick(FrmHK->PartnerBox, Qt::Key_Return);
        QCOMPARE(FrmHK->PartnerBox->count(), 2);

        // A fragment finds both partners' rows; the stale tick is gone.
        FrmHK->PartnerBox->setEditText("晨光");
        FrmHK->FuzzyClick();
        QCOMPARE(FrmHK->Grid->rowCount(), 4);
        QCOMPARE(goods(other), QStringLiteral("0/80/0"));
        QCOMPARE(FrmHK->ReturnNote->text(), QStringLiteral("提示：下表中的负数代表退货抵消欠款"));

        // Row clicks tick rows and move the amount; a second typed key hands the amount to the user.
        auto rowOf = [](qlonglong id) {
            for (int r = 0; r < FrmHK->Grid->rowCount(); ++r)
                if (FrmHK->Grid->value(r, "id").toLongLong() == id)
                    return r;
            return -1;
        };
        FrmHK->RowClick(rowOf(a));
        FrmHK->RowClick(rowOf(other));
        QCOMPARE(FrmHK->AmountEdit->text(), QStringLiteral("180"));
        FrmHK->RowClick(rowOf(other));
        QCOMPARE(FrmHK->AmountEdit->text(), QStringLiteral("100"));
        // Nothing to pay is refused, not reported as a repayment.
        FrmHK->AmountEdit->setText("0");
        Prompt::clearRecords();
        FrmHK->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "还款金额不能为0，请重新输入还款金额" });
        QVERIFY(FrmHK->isVisible());
        QCOMPARE(goods(a), QStringLiteral("0/100/1"));
        FrmHK->AmountEdit->clear();
        QTest::keyClicks(FrmHK->AmountEdit, "12");
        FrmHK->RowClick(rowOf(b));
        QCOMPARE(goods(b), QStringLiteral("0/150/0"));
        QCOMPARE(FrmHK->AmountEdit->text(), QStringLiteral("12"));
        // A letter stays in the box and is refused, rather than changing the amount unseen.
        QTest::keyClicks(FrmHK->AmountEdit, "x");
        QCOMPARE(FrmHK->AmountEdit->text(), QStringLiteral("12x"));
        Prompt::clearRecords();
        FrmHK->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "还款金额输入有误,应为数字！" });
        QTest::keyClick(FrmHK->AmountEdit, Qt::Key_Backspace);
        // A row click refuses a typed amount as 还款 does: one too long to print by its size.
        FrmHK->AmountEdit->setText("1000000000000");
        Prompt::clearRecords();
        FrmHK->RowClick(rowOf(b));
        QCOMPARE(Prompt::texts(), QStringList{ "还款金额超出范围,整数部分最多12位！" });
        QCOMPARE(goods(b), QStringLiteral("0/150/0"));
        FrmHK->AmountEdit->setText("12");

        Prompt::clearRecords();
        FrmHK->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "还款成功" });
        QCOMPARE(FrmHK->result(), int(QDialog::Accepted));
        QCOMPARE(goods(a), QStringLiteral("12/88/0"));
        // The log names the row's own partner, not the fragment typed.
        QCOMPARE(logRows().value(0).section(' ', 0, 0), QStringLiteral("晨光文具店"));

        // The next showing starts without the last repayment's note.
        FrmHK->NoteEdit->setText("part1");
        FrmHK->hide();
        FrmHK->show();
        QVERIFY(FrmHK->NoteEdit->text().isEmpty());
    }

    void tickAllAndCloseClearsTicks()
    {
        const qlonglong a = sale("甲", 100, 0, 100), b = sale("甲", 150, 0, 150);
        GlobalWindows::make(FrmHK);
        FrmHK->show();
        FrmHK->PartnerBox->setEditText("甲");
        FrmHK->PartnerPicked();
        QCOMPARE(FrmHK->ArrearsLabel->text(), QStringLiteral("该客户累计欠款金额：250"));
        FrmHK->AllClick();
        QCOMPARE(FrmHK->AmountEdit->text(), QStringLiteral("250"));
        QCOMPARE(FrmHK->AllButton->text(), QStringLiteral("取消全部还清"));
        QCOMPARE(goods(a) + goods(b), QStringLiteral("0/100/10/150/1"));
        FrmHK->reject();
        QCOMPARE(goods(a) + goods(b), QStringLiteral("0/100/00/150/0"));
        QVERIFY(logRows().isEmpty());
    }

    // 全部还清 fills the whole arrears to the last unit, typed or pasted over it the same rule
    // holds, and 还款 then leaves nothing owing.
    void settleAllToTheLastUnit()
    {
        const qlonglong a = sale("甲", 999999999585.6544, 0, 999999999585.6544);
        GlobalWindows::make(FrmHK);
        FrmHK->show();
        FrmHK->PartnerBox->setEditText("甲");
        FrmHK->PartnerPicked();
        QCOMPARE(FrmHK->ArrearsLabel->text(), QStringLiteral("该客户累计欠款金额：999999999585.6544"));
        FrmHK->AllClick();
        QCOMPARE(FrmHK->AmountEdit->text(), QStringLiteral("999999999585.6544"));
        Prompt::clearRecords();
        FrmHK->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "还款成功" });
        QCOMPARE(Db::scalar("SELECT 欠款金额 FROM ypck WHERE ID = ?", { a }).toDouble(), 0.0);
        QCOMPARE(Db::scalar("SELECT 已付金额 FROM ypck WHERE ID = ?", { a }).toDouble(), 999999999585.6544);
    }

    // A fifth decimal is refused by the box's name, typed or pasted; nothing is written.
    void fifthDecimalRefused()
    {
        const qlonglong a = sale("甲", 100, 0, 100);
        GlobalWindows::make(FrmHK);
        for (const bool pasted : { false, true }) {
            FrmHK->show();
            FrmHK->PartnerBox->setEditText("甲");
            FrmHK->PartnerPicked();
            FrmHK->AllClick();
            FrmHK->AmountEdit->clear();
            FrmHK->AmountEdit->setFocus();
            if (pasted)
                pasteText(FrmHK->AmountEdit, "12.34567");
            else
                typeText(FrmHK->AmountEdit, "12.34567");
            Prompt::clearRecords();
            FrmHK->RepayClick();
            QCOMPARE(Prompt::texts(), QStringList{ "还款金额输入有误,小数部分最多4位！" });
            QCOMPARE(goods(a), QStringLiteral("0/100/1"));
            QVERIFY(logRows().isEmpty());
            FrmHK->reject();
        }
    }

    void openedFromTheSheets()
    {
        HostWith<AccountsWindows, LedgerSheets> host("超级用户");
        Prompt::clearRecords();
        host.open(Opener::CustomerRepays);
        host.open(Opener::RepaySupplier);
        QCOMPARE(Prompt::texts(), QStringList({ "没有需要还款的客户", "没有需要还款的供货商" }));
        sale("甲", 100, 0, 100);
        Prompt::clearRecords();
        ModalAnswerer answer;
        host.open(Opener::CustomerRepays);
        QCOMPARE(answer.count(), 1);
        QCOMPARE(FrmHK->windowTitle(), QStringLiteral("客户还款"));
        QVERIFY(Prompt::texts().isEmpty());
    }
};

QTEST_MAIN(TestRepayment)
#include "tst_repayment.moc"
