// The purchase and sales sheets: modes and captions, the set-up, the record ranges and their
// default, and the amounts while typing.
#include "Books.h"
#include "SheetFixture.h"
#include "AccountsWindows.h"
#include "LedgerSheets.h"
#include "TypedText.h"
#include "keys/KeyPanel.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/GridHeader.h"
#include "data/UJMCSSZ.h"
#include "ledger/ULedgerSheet.h"
#include "ledger/ULedgerSearch.h"
#include "prompt/Prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<AccountsWindows, LedgerSheets>;

class TestLedgerSheet : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;
    Host *&w = f.w;

    Host *open(const QString &user = "超级用户") { return f.openWindow(user); }

private slots:
    void init()
    {
        f.openBooks();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        Books::buy().name("笔").qty(5).total(50).paid(50).owed(0).partner("晨光").by("超级用户").on(today).noWarehouse().add();
        Books::purchaseReturn().name("纸").qty(2).total(20).paid(0).owed(0).partner("晨光").by("超级用户").on(today).noWarehouse().add();
        Books::buy().name("墨").qty(1).total(10).paid(5).owed(5).partner("晨光").by("张三").on("2001-01-01").noWarehouse().add();
        Books::partner("晨光", "2").add();
        Books::partner("老王", "1").add();
    }

    void cleanup() { f.closeAll(); }

    void modesAndCaptions()
    {
        open();
        TLedgerSheet *p = w->PurchaseSheet;
        QCOMPARE(w->currentSheet(), w->PurchaseSheet->Page);
        QCOMPARE(w->S.PurchaseMode, 1);
        QCOMPARE(p->EntryBox->title(), QStringLiteral("采购进货"));
        QCOMPARE(p->ListBox->title(), QStringLiteral("全部采购进货记录合计"));
        QCOMPARE(p->Grid->rowCount(), 2);
        QCOMPARE(p->Grid->footerText("合计"), QStringLiteral("60"));
        QCOMPARE(p->PartnerBox->count(), 1);
        QCOMPARE(p->WarehouseBox->currentText(), QStringLiteral("总仓库"));
        QCOMPARE(p->OperatorBox->currentText(), QStringLiteral("超级用户"));

        w->open(Opener::PurchaseReturn);
        QCOMPARE(w->S.PurchaseMode, 2);
        QCOMPARE(p->EntryBox->title(), QStringLiteral("采购退货"));
        QCOMPARE(p->PriceCaption->text(), QStringLiteral("退货单价"));
        QCOMPARE(p->CountCaption->text(), QStringLiteral("退货数量"));
        QCOMPARE(p->DateCaption->text(), QStringLiteral("退货日期"));
        QCOMPARE(p->OperatorCaption->text(), QStringLiteral("退货人"));
        QVERIFY(p->PaidPanel->isHidden() && p->FindPanel->ChoicePanel->isHidden() && p->FindPanel->ArrearsOnly->isHidden());
        QCOMPARE(p->ListBox->title(), QStringLiteral("全部采购退货记录合计"));
        QCOMPARE(p->Grid->rowCount(), 1);
        QCOMPARE(p->Grid->value(0, "退货合计").toDouble(), 20.0);

        // Back to goods: the sheet is set up again and lists goods.
        w->open(Opener::PurchaseGoods);
        QCOMPARE(w->S.PurchaseMode, 1);
        QCOMPARE(p->EntryBox->title(), QStringLiteral("采购进货"));
        QVERIFY(!p->PaidPanel->isHidden());
        QCOMPARE(p->ListBox->title(), QStringLiteral("全部采购进货记录合计"));

        // The sales sheet: its own mode, the purchase mode off.
        w->open(Opener::SalesGoods);
        QCOMPARE(w->S.SalesMode, 1);
        QCOMPARE(w->S.PurchaseMode, 0);
        TLedgerSheet *s = w->SalesSheet;
        QCOMPARE(s->StockLabel->text(), QStringLiteral("输入商品编码自动显示库存数"));
        QCOMPARE(s->ArrearsLabelW->text(), QStringLiteral("0"));
        QCOMPARE(s->PartnerBox->count(), 1);
        w->open(Opener::SalesReturn);
        QCOMPARE(s->EntryBox->title(), QStringLiteral("销售退货"));
        QCOMPARE(s->PriceCaption->text(), QStringLiteral("退货单价"));
    }

    // A fresh list is in entry order (newest id first), which no shown column holds: no title shows
    // a sort mark until the user sorts by one.
    void sortMarkOnlyOnTheRowsOrder()
    {
        Books::sell().name("笔").qty(1).total(5).partner("老王").by("超级用户").on("2026-01-02").noWarehouse().add();
        Books::sell().name("纸").qty(1).total(5).partner("老王").by("超级用户").on("2001-01-01").noWarehouse().add();
        open();
        for (const bool purchase : { true, false }) {
            w->open(purchase ? Opener::PurchaseGoods : Opener::SalesGoods);
            TLedgerSheet *p = purchase ? w->PurchaseSheet : w->SalesSheet;
            const auto mark = [p] { return static_cast<TitleHeader *>(p->Grid->view()->horizontalHeader())->sortMarkSection(); };
            const QString date = purchase ? QStringLiteral("进货日期") : QStringLiteral("出货日期");
            QVERIFY(p->Grid->rowCount() >= 2);
            QVERIFY(p->Grid->value(0, "id").toInt() > p->Grid->value(1, "id").toInt());
            QCOMPARE(mark(), -1);
            p->Grid->sortBy(date, Qt::DescendingOrder);
            QCOMPARE(p->Grid->columns().value(mark()).field, date);
            p->RangeItemClick(0);
            QCOMPARE(mark(), -1);
        }
    }

    void restrictedUser()
    {
        Db::exec("INSERT INTO userinfo (userId, userName, rkright, ggyhright, Nockqtyhright, NoHKright) "
                 "VALUES ('zhang', '张三', 1, 1, 1, 1)");
        Books::warehouse("东仓").isDefault(false).add();
        Books::warehouse("西仓").isDefault(true).add();
        open("zhang");
        TLedgerSheet *p = w->PurchaseSheet;
        QCOMPARE(p->OperatorBox->currentText(), QStringLiteral("张三"));
        QVERIFY(!p->OperatorBox->isEnabled());
        QCOMPARE(p->WarehouseBox->currentText(), QStringLiteral("西仓"));
        QCOMPARE(p->WarehouseBox->itemText(0), QStringLiteral("总仓库"));
        // Only the own rows, within the range.
        QCOMPARE(p->Grid->rowCount(), 1);
        QCOMPARE(p->Grid->value(0, "商品名称").toString(), QStringLiteral("墨"));
        p->RangeItemClick(1);
        QCOMPARE(p->Grid->rowCount(), 0);
        Prompt::clearRecords();
        p->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "您无此权限。" });
        // Without the sales right the sales sheet stays closed.
        Prompt::clearRecords();
        w->open(Opener::SalesGoods);
        QCOMPARE(Prompt::texts(), QStringList{ "对不起，您无此权限" });
        QCOMPARE(w->currentSheet(), w->PurchaseSheet->Page);
    }

    void defaultRange()
    {
        IniFile(Usettings::iniPath()).writeInteger("Sys", "CGJHJL", 9);
        open();
        TLedgerSheet *p = w->PurchaseSheet;
        // An index the menu does not offer shows everything.
        QCOMPARE(p->ListBox->title(), QStringLiteral("全部采购进货记录合计"));
        QVERIFY(p->RangeItems[0]->isChecked());

        QTimer::singleShot(50, [] {
            QVERIFY(FrmJMCSSZ && FrmJMCSSZ->isVisible());
            QVERIFY(FrmJMCSSZ->list() == RangeList::Purchase);
            FrmJMCSSZ->setItemIndex(1);
            FrmJMCSSZ->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        });
        p->DefaultRangeClick();
        QCOMPARE(IniFile(Usettings::iniPath()).readInteger("Sys", "CGJHJL", -1), 1);
        QVERIFY(p->RangeItems[1]->isChecked());
        const QDate t = QDate::currentDate();
        QCOMPARE(p->ListBox->title(), QStringLiteral("%1年%2月%3日采购进货记录合计").arg(t.year()).arg(t.month()).arg(t.day()));
        QCOMPARE(p->Grid->rowCount(), 1);

        // The next entry of the sheet starts with the stored range.
        w->open(Opener::SalesGoods);
        w->open(Opener::PurchaseGoods);
        QCOMPARE(p->Grid->rowCount(), 1);
        QCOMPARE(p->Kept.ListCaption, p->ListBox->title());
        QVERIFY(p->Kept.ListQuery.values.size() == 2);
    }

    void amountsWhileTyping()
    {
        open();
        TLedgerSheet *p = w->PurchaseSheet;
        p->PriceEdit->setText("12.5");
        p->CountEdit->setText("8");
        QCOMPARE(p->SumEdit->text(), QStringLiteral("100"));
        QCOMPARE(p->PaidEdit->text(), QStringLiteral("100"));
        QCOMPARE(p->ArrearsLabelW->text(), QStringLiteral("0"));
        p->PaidEdit->setText("60");
        QCOMPARE(p->ArrearsLabelW->text(), QStringLiteral("40"));
        // A typed total holds until the total box is entered again; leaving the quantity restores it.
        p->SumEdit->setText("90");
        QCOMPARE(p->ArrearsLabelW->text(), QStringLiteral("30"));
        p->CountExit();
        QCOMPARE(p->SumEdit->text(), QStringLiteral("100"));
        QCOMPARE(p->PaidEdit->text(), QStringLiteral("60"));

        // Price times quantity is kept to the unit, as the books keep every amount.
        p->PriceEdit->setText("0.125");
        p->CountEdit->setText("0.125");
        QCOMPARE(p->SumEdit->text() + '|' + p->PaidEdit->text(), QStringLiteral("0.0156|0.0156"));
        // A minus makes no product: the boxes keep the last one.
        p->CountEdit->setText("-8");
        QCOMPARE(p->SumEdit->text() + '|' + p->PaidEdit->text(), QStringLiteral("0.0156|0.0156"));
        p->PriceEdit->setText("12.5");
        p->CountEdit->setText("8");
        p->PaidEdit->setText("60");

        Prompt::clearRecords();
        p->PriceEdit->setText("12.5.");
        QCOMPARE(Prompt::texts(), QStringList{ "进货单价输入有误,应为合法的数字值" });
        // A tip at the box: the focus stays where the clerk has it.
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Tip);
        QVERIFY(QApplication::focusWidget() != p->PriceEdit);
        QCOMPARE(p->SumEdit->text(), QStringLiteral("100"));

        // A total that is not a number shows no arrears, only a tip at its box.
        Prompt::clearRecords();
        p->SumEdit->setText("1..");
        QCOMPARE(p->ArrearsLabelW->text(), QString());
        QCOMPARE(Prompt::texts(), QStringList{ "合计输入有误,应为合法的数字值" });
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Tip);

        w->open(Opener::SalesReturn);
        TLedgerSheet *s = w->SalesSheet;
        Prompt::clearRecords();
        s->CountEdit->setText("2.2.");
        QCOMPARE(Prompt::texts(), QStringList{ "退货数量输入有误,应为合法的数字值" });
        s->CountEdit->setText("2");
        s->PriceEdit->setText("3");
        s->PaidEdit->setText("1");
        QCOMPARE(s->ArrearsLabelW->text(), QStringLiteral("5"));
        s->CountExit();
        QCOMPARE(s->PaidEdit->text(), QStringLiteral("6"));
        QCOMPARE(s->ArrearsLabelW->text(), QStringLiteral("0"));

        // A letter stays in the box, where the check refuses it at once instead of a changed price.
        Prompt::clearRecords();
        QTest::keyClicks(s->PriceEdit, "e");
        QCOMPARE(s->PriceEdit->text(), QStringLiteral("3e"));
        QCOMPARE(Prompt::texts(), QStringList{ "退货单价输入有误,应为合法的数字值" });
    }

    // The live check waits while the text may still become an amount, and says what is wrong in
    // a tip that leaves the focus in the box: the next key goes on into it.
    void liveCheckWaitsAndKeepsTheFocus_data()
    {
        QTest::addColumn<bool>("paid");   // typed into 已付金额 after 12.5 × 3, else into 进货数量
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tip");
        QTest::newRow("plus") << false << "+" << "";
        QTest::newRow("point") << false << "." << "";
        QTest::newRow("zero point") << false << "0." << "";
        QTest::newRow("plus five") << false << "+5" << "";
        QTest::newRow("point five") << false << ".5" << "";
        QTest::newRow("minus alone") << false << "-" << "进货数量输入有误,不能为负数！";
        QTest::newRow("full-width minus five") << false << "－５" << "进货数量输入有误,不能为负数！";
        QTest::newRow("five decimals") << false << "1.23456" << "进货数量输入有误,小数部分最多4位！";
        QTest::newRow("two points") << false << "1.2." << "进货数量输入有误,应为合法的数字值";
        QTest::newRow("a word") << false << "十二" << "进货数量输入有误,应为合法的数字值";
        QTest::newRow("paid") << true << "30" << "";
        QTest::newRow("paid in exponent form") << true << "1e5" << "已付金额输入有误,应为合法的数字值";
        QTest::newRow("paid negative") << true << "-5" << "已付金额输入有误,不能为负数！";
    }

    void liveCheckWaitsAndKeepsTheFocus()
    {
        QFETCH(bool, paid);
        QFETCH(QString, typed);
        QFETCH(QString, tip);
        open();
        TLedgerSheet *p = w->PurchaseSheet;
        QLineEdit *box = paid ? p->PaidEdit : p->CountEdit;
        if (paid) {
            p->PriceEdit->setText("12.5");
            p->CountEdit->setText("3");
        }
        box->setFocus();
        box->clear();
        Prompt::clearRecords();
        typeText(box, typed);
        QCOMPARE(box->text(), AmountFilter::normalise(typed));
        QCOMPARE(QApplication::focusWidget(), box);
        for (const Prompt::Record &r : Prompt::records())
            QCOMPARE(r.kind, Prompt::Kind::Tip);
        QCOMPARE(Prompt::records().isEmpty() ? QString() : Prompt::lastText(), tip);
        // The arrears show only what an amount in the box leaves owing, no figure of another.
        if (paid)
            QCOMPARE(p->ArrearsLabelW->text(), tip.isEmpty() ? QString("7.5") : QString());
    }

    void repaymentButtonWithoutArrears()
    {
        Db::exec("UPDATE ypRk SET 欠款金额 = 0");
        open();
        Prompt::clearRecords();
        w->PurchaseSheet->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "没有需要还款的供货商" });
        Prompt::clearRecords();
        w->SalesSheet->RepayClick();
        QCOMPARE(Prompt::texts(), QStringList{ "没有需要还款的客户" });
    }
};

QTEST_MAIN(TestLedgerSheet)
#include "tst_ledgersheet.moc"
