// The date of every record the clerk enters: 进货/出货 (add and edit), 调拨, 还款, 收支 and the
// timed SMS read what is typed or pasted as a whole; a text that is no day is refused by the
// box's name, nothing is stored or sent, and the focus goes back to the box.
#include "Books.h"
#include "LedgerSheets.h"
#include "SheetFixture.h"
#include "TypedText.h"

#include "accounts/UHK.h"
#include "accounts/UIncomeSheet.h"
#include "accounts/UPartnerSheet.h"
#include "accounts/Uckdb.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ledger/ULedgerSheet.h"
#include "prompt/Prompt.h"
#include "sms/SmsGateway.h"
#include "sms/UQFDXPT.h"
#include "widgets/DateBox.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>

using Host = HostWith<LedgerSheets>;

namespace {

// One action that reads a date box: how to fill the rest so it would pass, and what it leaves.
struct DatedAction {
    QString tag;
    QString name;                         // the box's name in the refusal
    std::function<DateBox *()> prepare;   // fills the other boxes; gives the date box
    std::function<void()> run;
    QString done;                         // the message of success
    std::function<QString()> left;        // all it stores or sends, for a refusal to leave as it was
    // Counts the records on the tested day: a read date must raise it by exactly one, and a
    // refusal must leave it unchanged.
    std::function<int()> onTheDay;        // what it stores or sends for 2025-06-08
};

// Returns the first column of the query's first row as an int; the onTheDay counts use it.
int scalar(const QString &sql)
{
    return Db::scalar(sql).toInt();
}

// Scans the grid for the row whose "id" cell equals the id and makes it current before returning
// its index, because RowClick alone is handed only the index; qFatal stops the whole run if the id
// is absent.
int rowOf(DataGrid *grid, int id)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, "id").toInt() == id) {
            grid->setCurrentRow(r);
            return r;
        }
    qFatal("no row %d", id);
}

// Combined with group_concat, this snapshots a whole table as one string, so any row added or
// changed by a refused action makes the before and after strings differ.
QString dump(const QString &sql)
{
    return Db::scalar(sql).toString();
}

} // namespace

class TestEntryDates : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;
    // A reference to the fixture's pointer rather than a copy, so it sees the window that
    // f.openWindow() sets in init.
    Host *&w = f.w;
    TIncomeSheet *income = nullptr;
    TFrmCKDB *transfers = nullptr;
    TFrmQFDXPT *sms = nullptr;
    std::shared_ptr<Sms::RecordingGateway> gateway;

    // Fails the run at once by name when the box is missing, rather than handing a null box to the
    // checks.
    DateBox *dateBox(QWidget *window, const char *name)
    {
        auto *box = window->findChild<DateBox *>(QString::fromLatin1(name));
        if (!box)
            qFatal("no date box %s", name);
        return box;
    }

    // Rebuilt on each call so that every lambda uses the windows made by the current init;
    // purchase and sales are captured by value as pointers.
    QList<DatedAction> actions()
    {
        // Every stock-in row as "ID/date", joined by commas.
        const QString goodsIn = "SELECT group_concat(ID || '/' || 入库日期, ',') FROM ypRk";
        // Also carries the arrears amount and repaid flag, so a refused repayment proves that no
        // sale row was marked as paid.
        const QString goodsOut = "SELECT group_concat(ID || '/' || 出库日期 || '/' || 欠款金额 || '/' || 是否还款, ',') FROM ypck";
        TLedgerSheet *purchase = w->PurchaseSheet;
        TLedgerSheet *sales = w->SalesSheet;
        return {
            { "进货 增加", "进货日期",
              [=] {
                  w->open(Opener::PurchaseGoods);
                  purchase->ClassBox->setEditText("文具");
                  purchase->ProductBox->setEditText("铅笔");
                  purchase->ModelBox->setEditText("HB");
                  purchase->CodeBox->setEditText("QB");
                  purchase->CountEdit->setText("1");
                  purchase->PriceEdit->setText("2");
                  return dateBox(purchase, "Edit_Date");
              },
              [=] { purchase->AddClick(); }, "进货登记成功！", [=] { return dump(goodsIn); },
              [] { return scalar("SELECT count(*) FROM ypRk WHERE 入库日期 LIKE '2025-06-08%'"); } },
            { "进货 修改", "进货日期",
              [=] {
                  // Tested with an existing row, so a read date moves that row onto the tested day
                  // and raises the count by one, the same as the add cases.
                  w->open(Opener::PurchaseGoods);
                  // The row bought on 2026-01-05, not one added on the day tested.
                  purchase->RowClick(rowOf(purchase->Grid, 1));
                  return dateBox(purchase, "Edit_Date");
              },
              [=] { purchase->EditClick(); }, "修改成功！", [=] { return dump(goodsIn); },
              [] { return scalar("SELECT count(*) FROM ypRk WHERE 入库日期 LIKE '2025-06-08%'"); } },
            { "出货 增加", "出货日期",
              [=] {
                  w->open(Opener::SalesGoods);
                  sales->CodeEdit->setText("QB");
                  sales->CountEdit->setText("1");
                  sales->PriceEdit->setText("3");
                  return dateBox(sales, "cEdit_Date");
              },
              [=] { sales->AddClick(); }, "出货登记成功！", [=] { return dump(goodsOut); },
              [] { return scalar("SELECT count(*) FROM ypck WHERE 出库日期 LIKE '2025-06-08%'"); } },
            { "调拨", "调拨日期",
              [this] {
                  // The transfer window stays open across actions, so its entry is reset before
                  // the boxes are filled.
                  transfers->ResetEntry();
                  transfers->SourceBox->setEditText("总仓库");
                  transfers->DestinationBox->setEditText("北仓");
                  transfers->CodeEdit->setText("QB");
                  return dateBox(transfers, "Datedb");
              },
              [this] { transfers->AddClick(); }, "调拨成功！",
              [] { return dump("SELECT group_concat(ID || '/' || 调拨日期, ',') FROM ckdb"); },
              [] { return scalar("SELECT count(*) FROM ckdb WHERE 调拨日期 LIKE '2025-06-08%'"); } },
            { "还款", "还款日期",
              [] {
                  // FrmHK is a global window that is made here and destroyed by
                  // GlobalWindows::tearDown in cleanup.
                  GlobalWindows::make(FrmHK);
                  FrmHK->SupplierMode = false;
                  FrmHK->UserDisplayName = "超级用户";
                  FrmHK->show();
                  // Partner 甲 is the buyer whose sale in init owes 100, so there is a debt to
                  // repay.
                  FrmHK->PartnerBox->setEditText("甲");
                  FrmHK->PartnerPicked();
                  FrmHK->AllClick();
                  // May return null; the QVERIFY2 in the test then fails under this action's tag.
                  return FrmHK->findChild<DateBox *>("HKRQ");
              },
              [] { FrmHK->RepayClick(); }, "还款成功",
              [=] { return dump("SELECT group_concat(ID || '/' || HKRQ || '/' || HKJE, ',') FROM hkjl") + '|' + dump(goodsOut); },
              [] { return scalar("SELECT count(*) FROM hkjl WHERE HKRQ LIKE '2025-06-08%'"); } },
            { "收支 增加", "日期",
              [this] {
                  w->open(Opener::IncomeExpense);
                  income->ActivityBox->setEditText("杂项收入");
                  income->AmountEdit->setText("100");
                  return dateBox(income, "SZDate");
              },
              [this] { income->AddClick(); }, "登记成功！",
              [] { return dump("SELECT group_concat(ID || '/' || 日期, ',') FROM zjsz"); },
              [] { return scalar("SELECT count(*) FROM zjsz WHERE 日期 LIKE '2025-06-08%'"); } },
            { "定时发送", "定时发送时间",
              [this] {
                  sms->setSendIndex(1);
                  sms->PhoneEdit->setPlainText("13800000001");
                  sms->MessageEdit->setPlainText("新品到店");
                  sms->SignatureEdit->setText("好邻居");
                  // The send time is combined with the date, so a read date sends a SendScheSMS
                  // call whose fourth argument is the tested day followed by 080500.
                  sms->SendTimeEdit->setTime(QTime(8, 5, 0));
                  return dateBox(sms, "TDate");
              },
              [this] { sms->SendClick(); }, "成功!",
              [this] { return QString::number(gateway->calls().size()); },
              [this] {
                  // Counts only the timed sends for the tested day at 08:05:00, as one
                  // run-together string of digits from year to second.
                  int n = 0;
                  for (const auto &call : gateway->callsOf("SendScheSMS"))
                      n += call.args[3] == "20250608080500" ? 1 : 0;
                  return n;
              } },
        };
    }

private slots:
    void init()
    {
        f.openBooks();
        // 北仓 must exist for the transfer's destination box.
        Books::warehouse("北仓").add();
        // The purchase and the sale are dated away from the tested day, so they never add to the
        // onTheDay counts.
        Books::buy().product("文具", "铅笔", "HB", "QB").price(1.5).qty(100).total(150).paid(150).owed(0).on("2026-01-05").add();
        Books::sell().product("文具", "铅笔", "HB", "QB").price(2).qty(50).total(100).paid(0).owed(100).partner("甲")
            .on("2026-03-01").add();
        f.openWindow();
        new TPartnerSheet(*w, w->page(Page::Partners));
        income = new TIncomeSheet(*w, w->page(Page::Income));
        transfers = new TFrmCKDB(*w);
        // Carries over the main window's user name, which the transfer window otherwise would not
        // have.
        transfers->UserDisplayName = w->S.UserDisplayName;
        transfers->show();
        sms = new TFrmQFDXPT;
        gateway = std::make_shared<Sms::RecordingGateway>();
        sms->setGateway(gateway);
        // Replaces the pause with one that returns at once, so sending does not wait.
        sms->setPause([](int) {});
        sms->FormShow();
        sms->show();
    }

    void cleanup()
    {
        // The windows made here are deleted before the global windows are torn down and the
        // fixture closes the books.
        delete sms;
        delete transfers;
        sms = nullptr;
        transfers = nullptr;
        GlobalWindows::tearDown();
        f.closeAll();
    }

    void typedOrPastedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paste");
        // A refused text must produce the refusal and leave everything untouched.
        QTest::addColumn<bool>("read");       // read as 2025-06-08, else refused
        QTest::newRow("plain") << "2025-06-08" << false << true;
        QTest::newRow("full width") << "２０２５－０６－０８" << false << true;
        QTest::newRow("full width pasted") << "２０２５－０６－０８" << true << true;
        QTest::newRow("eight digits") << "20250608" << false << true;
        QTest::newRow("slashes pasted") << "2025/6/8" << true << true;
        // The digits are well formed but name no real day.
        QTest::newRow("30 February") << "2026-02-30" << false << false;
        QTest::newRow("30 February pasted") << "2026-02-30" << true << false;
        QTest::newRow("month 13") << "2026/13/45" << false << false;
        QTest::newRow("eight digits, month 13") << "20261301" << true << false;
        QTest::newRow("letters") << "abc" << false << false;
        // An empty box gets its own "不能为空" refusal instead of the invalid-date text.
        QTest::newRow("empty") << "" << false << false;
    }

    void typedOrPastedDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, paste);
        QFETCH(bool, read);
        // The refusal quotes today's date in yyyy-MM-dd form as its example, so the expected text
        // is built the same way.
        const QString example = QDate::currentDate().toString("yyyy-MM-dd");
        for (const DatedAction &a : actions()) {
            DateBox *box = a.prepare();
            QVERIFY2(box, qPrintable(a.tag));
            // As the clerk fills it: all of it chosen and typed or pasted over, then left.
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            if (paste)
                pasteText(box, text);
            else
                typeText(box, text);
            // The focus-out event is sent directly, then focus is cleared, so the box has handled
            // being left before the action reads it.
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(box, &out);
            box->clearFocus();
            // Both snapshots are taken after the typing and before the action, so they show only
            // what the action itself changes.
            const int onTheDay = a.onTheDay();
            const QString before = a.left();
            Prompt::clearRecords();
            a.run();
            const QStringList said = Prompt::texts();
            if (read) {
                // Earlier prompts are allowed; only the last one must be the success message.
                QVERIFY2(!said.isEmpty() && said.last() == a.done, qPrintable(a.tag + ": " + said.join('|')));
                QVERIFY2(a.onTheDay() == onTheDay + 1, qPrintable(a.tag));
                continue;
            }
            // For example, "abc" in the purchase box must give 进货日期“abc”输入有误,应为合法的日期值,如 followed
            // by today's date.
            const QString refusal = text.isEmpty() ? a.name + "不能为空！"
                                                   : a.name + "“" + text + "”输入有误,应为合法的日期值,如" + example;
            QVERIFY2(said == QStringList{ refusal }, qPrintable(a.tag + ": " + said.join('|')));
            QCOMPARE(box->window()->focusWidget(), box);
            // The refused text is kept exactly as typed or pasted, so the clerk can correct it.
            QCOMPARE(box->typedText(), text);
            QCOMPARE(a.onTheDay(), onTheDay);
            // Nothing stored or sent.
            QCOMPARE(a.left(), before);
        }
    }
};

QTEST_MAIN(TestEntryDates)
#include "tst_entrydates.moc"
