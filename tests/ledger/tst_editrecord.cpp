// Editing and deleting ledger records: the clicked row into the panel exactly as stored,
// the edit of that row only, return rows, the restriction and the deletes.
#include "Books.h"
#include "SheetFixture.h"
#include "LedgerSheets.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ledger/ULedgerSheet.h"
#include "ledger/ULedgerSearch.h"
#include "prompt/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<LedgerSheets>;

class TestEditRecord : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;
    Host *&w = f.w;
    TLedgerSheet *p = nullptr;

    int rowOf(TLedgerSheet *sheet, int id)
    {
        for (int r = 0; r < sheet->Grid->rowCount(); ++r)
            if (sheet->Grid->value(r, "id").toInt() == id)
                return r;
        return -1;
    }

    void click(TLedgerSheet *sheet, int id)
    {
        const int r = rowOf(sheet, id);
        QVERIFY(r >= 0);
        sheet->Grid->setCurrentRow(r);
        sheet->RowClick(r);
    }

    QString row(int id)
    {
        return Db::scalar("SELECT 商品编码 || '/' || 入库单价 || '/' || 入库数量 || '/' || 合计 || '/' || 已付金额 || '/' || 欠款金额 "
                          "|| '/' || ifnull(供货商, '') FROM ypRk WHERE ID = ?",
                          { id })
            .toString();
    }

private slots:
    void init()
    {
        f.openBooks();
        // 1 and 2 goods of one product from 晨光, 3 a return of it, 4 another product.
        Books::buy().product("文具", "铅笔", "HB", "QB").price(1.5).qty(100).total(150).paid(100).owed(50).partner("晨光").by("超级用户").on("2026-01-05").add();
        Books::buy().product("文具", "铅笔", "HB", "QB").price(2).qty(10).total(20).paid(20).owed(0).partner("晨光").by("超级用户").on("2026-01-06").add();
        Books::purchaseReturn().product("文具", "铅笔", "HB", "QB").price(1.5).qty(4).total(6).paid(0).owed(6).partner("晨光").by("超级用户").on("2026-01-07").add();
        Books::buy().product("饮料", "可乐", "", "KL").price(2.5).qty(24).total(60).paid(60).owed(0).partner("").by("超级用户").on("2026-01-08").add();
        Books::partner("晨光", "2").add();
        f.openWindow();
        p = w->PurchaseSheet;
        Prompt::clearRecords();
    }

    void cleanup() { f.closeAll(); }

    void clickShowsTheStoredRowAndEditWritesIt()
    {
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "当前表记录为空。" });
        p->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ "当前表记录为空。", "当前表记录为空。" }));

        click(p, 1);
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("1.5"));   // not the later price 2
        QCOMPARE(p->CountEdit->text(), QStringLiteral("100"));
        QCOMPARE(p->SumEdit->text(), QStringLiteral("150"));
        QCOMPARE(p->PaidEdit->text(), QStringLiteral("100"));
        QCOMPARE(p->ArrearsLabelW->text(), QStringLiteral("50"));
        QCOMPARE(p->PartnerBox->currentText(), QStringLiteral("晨光"));
        QVERIFY(p->EditButton->isEnabled() && p->DeleteButton->isEnabled());
        QCOMPARE(p->selectedId(), QStringLiteral("1"));

        // Saving without a change rewrites the same values.
        const QString before = row(1);
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(row(1), before);
        QCOMPARE(row(2), QStringLiteral("QB/2.0/10.0/20.0/20.0/0.0/晨光"));

        // A change reaches the clicked row only, whatever row is current in the list.
        click(p, 2);
        p->Grid->setCurrentRow(rowOf(p, 4));
        p->CountEdit->setText("12");
        p->PaidEdit->setText("20");
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(row(2), QStringLiteral("QB/2.0/12.0/24.0/20.0/4.0/晨光"));
        QCOMPARE(row(4), QStringLiteral("KL/2.5/24.0/60.0/60.0/0.0/"));
        QCOMPARE(p->Grid->value(rowOf(p, 2), "进货数量").toDouble(), 12.0);
    }

    // Every load forgets the clicked row, so 修改 and 删除 never reach a row chosen before it.
    void everyLoadForgetsTheChoice_data()
    {
        QTest::addColumn<int>("load");
        QTest::newRow("edit") << 0;
        QTest::newRow("add") << 1;
        QTest::newRow("delete of another row") << 2;
        QTest::newRow("search") << 3;
        QTest::newRow("range") << 4;
    }

    void everyLoadForgetsTheChoice()
    {
        QFETCH(int, load);
        const QString before = row(1);
        if (load == 2) {
            clickRow(p->Grid, rowOf(p, 4));
            Prompt::answerNext(true);
        } else {
            clickRow(p->Grid, rowOf(p, 1));
        }
        switch (load) {
        case 0:
            p->EditClick();
            break;
        case 1:
            // A new product typed over the clicked row's values.
            p->ClassBox->setEditText("纸品");
            p->ProductBox->setEditText("笔记本");
            p->ModelBox->setEditText("A5");
            p->CodeBox->setEditText("BJB");
            p->PriceEdit->setText("3");
            p->CountEdit->setText("5");
            p->PaidEdit->setText("15");
            p->AddClick();
            break;
        case 2:
            p->DeleteClick();
            break;
        case 3:
            p->OpenFindClick();
            p->SearchClick();
            break;
        default:
            p->RangeItemClick(0);
        }
        QVERIFY(p->selectedId().isEmpty());
        QVERIFY(!p->EditButton->isEnabled() && !p->DeleteButton->isEnabled());
        // Nothing is highlighted either: the highlight and the answer agree.
        QVERIFY(p->Grid->selectedRows().isEmpty());
        QCOMPARE(p->Grid->currentRow(), -1);
        const int rows = Db::scalar("SELECT count(*) FROM ypRk").toInt();
        p->ClassBox->setEditText("文具");
        p->ProductBox->setEditText("铅笔");
        p->CodeBox->setEditText("QB");
        p->PriceEdit->setText("9");
        Prompt::clearRecords();
        QTest::keyClick(p->CountEdit, Qt::Key_F4);
        QTest::keyClick(p->CountEdit, Qt::Key_F3);
        QCOMPARE(Prompt::texts(), QStringList({ "当前表记录为空。", "当前表记录为空。" }));
        if (load != 0)
            QCOMPARE(row(1), before);
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), rows);
    }

    // What 修改 and 删除 act on is what the user chose, wherever a title sort or a key move puts it.
    void editOfTheMemoKeepsLongStoredAmounts()
    {
        // The price and quantity boxes take 10 typed characters; stored values are longer.
        Db::exec("UPDATE ypRk SET 入库单价 = 12345678.25, 入库数量 = 0.3333333333, 合计 = 4115226.0787, "
                 "已付金额 = 4115226.0787, 欠款金额 = 0 WHERE ID = 4");
        p->Grid->reload();
        click(p, 4);
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("12345678.25"));
        QCOMPARE(p->CountEdit->text(), QStringLiteral("0.3333333333"));
        p->MemoEdit->setPlainText("只改备注");
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(Db::scalar("SELECT 入库单价 || '/' || 入库数量 || '/' || 备注 FROM ypRk WHERE ID = 4").toString(),
                 QStringLiteral("12345678.25/0.3333333333/只改备注"));
        // A stored value is kept as it stands; one the clerk types anew goes by the rule.
        click(p, 4);
        p->CountEdit->setText("0.33333");
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "进货数量输入有误,小数部分最多4位！" });
        QCOMPARE(Db::scalar("SELECT 入库数量 FROM ypRk WHERE ID = 4").toString(), QStringLiteral("0.3333333333"));
        // Nor are amounts of more than 15 digits rounded on the way through the boxes.
        Db::exec("UPDATE ypRk SET 入库单价 = 123456789012.3456, 入库数量 = 1, 合计 = 123456789012.3456, "
                 "已付金额 = 123456789012.3455, 欠款金额 = 0.0001 WHERE ID = 4");
        p->Grid->reload();
        click(p, 4);
        QCOMPARE(p->SumEdit->text(), QStringLiteral("123456789012.3456"));
        p->MemoEdit->setPlainText("再改备注");
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(Db::scalar("SELECT printf('%.4f/%.4f/%.4f/%.4f', 入库单价, 合计, 已付金额, 欠款金额) FROM ypRk WHERE ID = 4")
                     .toString(),
                 QStringLiteral("123456789012.3456/123456789012.3456/123456789012.3455/0.0001"));
        // Typing is held to the box's limit again once it holds a short value.
        click(p, 1);
        p->PriceEdit->clear();
        QTest::keyClicks(p->PriceEdit, "123456789012");
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("1234567890"));
    }


    void chosenRowsSurviveASortAndFollowTheKeys()
    {
        p->Grid->sortBy("商品名称", Qt::AscendingOrder);
        clickRow(p->Grid, rowOf(p, 4));   // 可乐 sorts before 铅笔
        clickRow(p->Grid, rowOf(p, 2), Qt::ControlModifier);
        QCOMPARE(p->selectedId(), QStringLiteral("2"));
        // A title click sorts the list again; the same records stay chosen, by id.
        p->Grid->sortBy("合计", Qt::DescendingOrder);
        QCOMPARE(p->Grid->selectedValues("id"), (QVariantList{ 4, 2 }));
        QCOMPARE(p->Grid->currentValue("id").toInt(), 2);
        Prompt::answerNext(true);
        p->DeleteClick();
        QCOMPARE(Prompt::texts().value(0), QStringLiteral("这2条记录共已付 80 元、欠款 0 元，删除后不再计入晨光的账目\n"
                                                          "您确定要删除选中的这2条记录吗？！"));
        QCOMPARE(Db::texts("SELECT ID FROM ypRk ORDER BY ID"), (QStringList{ "1", "3" }));

        // A key move loads the row under the cursor, and that row is the one chosen.
        p->FindPanel->GoodsAndReturns->setChecked(true);
        p->RangeItemClick(0);
        clickRow(p->Grid, 0);
        const int next = p->Grid->value(1, "id").toInt();
        QTest::keyClick(p->Grid->view(), Qt::Key_Down);
        QCOMPARE(p->selectedId(), QString::number(next));
        QCOMPARE(p->PriceEdit->text(), p->Grid->value(1, "进货单价").toString());
        Prompt::clearRecords();
        Prompt::answerNext(true);
        p->DeleteClick();
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk WHERE ID = ?", { next }).toInt(), 0);
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 1);
    }

    // Ctrl+End chooses the last row as a click would: it shows chosen, and 删除(F3) deletes it
    // and not a row clicked before.
    void keyMoveToTheLastRowChoosesIt()
    {
        // Right after a load nothing is chosen, and Ctrl+End still goes to the last row.
        QTest::keyClick(p->Grid->view(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->selectedId(), QStringLiteral("1"));
        clickRow(p->Grid, 0);
        QCOMPARE(p->selectedId(), QStringLiteral("4"));
        QTest::keyClick(p->Grid->view(), Qt::Key_End, Qt::ControlModifier);
        const int last = p->Grid->rowCount() - 1;
        QCOMPARE(p->selectedId(), QStringLiteral("1"));
        QCOMPARE(p->Grid->selectedRows(), QList<int>{ last });
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("1.5"));
        Prompt::answerNext(true);
        QTest::keyClick(p->Grid->view(), Qt::Key_F3);
        QCOMPARE(Prompt::texts(), QStringList({ "该记录已付 100 元、欠款 50 元，删除后不再计入晨光的账目\n您确定要删除这条记录吗？！",
                                                "删除入库记录成功！" }));
        QCOMPARE(Db::texts("SELECT ID FROM ypRk ORDER BY ID"), (QStringList{ "2", "3", "4" }));
    }

    void returnRowInTheCombinedList()
    {
        p->FindPanel->GoodsAndReturns->setChecked(true);
        p->RangeItemClick(0);
        QCOMPARE(p->Grid->rowCount(), 4);
        click(p, 3);
        QCOMPARE(p->CountCaption->text(), QStringLiteral("退货数量"));
        QCOMPARE(p->PaidCaption->text(), QStringLiteral("实际退还金额"));
        QCOMPARE(p->ArrearsCaption->text(), QStringLiteral("退货抵消欠款"));
        QCOMPARE(p->CountEdit->text(), QStringLiteral("4"));
        QCOMPARE(p->ArrearsLabelW->text(), QStringLiteral("6"));
        // Only the field captions change: the panel is still the goods entry, and 采购进货 keeps what is typed.
        QCOMPARE(p->EntryBox->title(), QStringLiteral("采购进货"));
        Prompt::answerNext(false);
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！" });
        QCOMPARE(row(3), QStringLiteral("QB/1.5/-4.0/-6.0/0.0/-6.0/晨光"));
        p->MemoEdit->setPlainText("typed");
        w->open(Opener::PurchaseGoods);
        QCOMPARE(p->MemoEdit->toPlainText(), QStringLiteral("typed"));
    }

    void editedReturnIsSettledWithoutItself()
    {
        w->open(Opener::PurchaseReturn);
        click(p, 3);
        QCOMPARE(p->CountEdit->text(), QStringLiteral("4"));
        // Arrears before the return, without the return itself: 50. A return of 6 is all set off.
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(row(3), QStringLiteral("QB/1.5/-4.0/-6.0/0.0/-6.0/晨光"));
        // A larger return refunds what exceeds the arrears.
        click(p, 3);
        p->CountEdit->setText("40");
        Prompt::clearRecords();
        p->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(row(3), QStringLiteral("QB/1.5/-40.0/-60.0/-10.0/-50.0/晨光"));
        QVERIFY(p->selectedId().isEmpty());
    }

    void restrictedUserMayOnlyAdd()
    {
        w->S.R.noeditright = true;
        click(p, 1);
        QTest::keyClick(p->CountEdit, Qt::Key_F4);
        QCOMPARE(Prompt::texts(), QStringList{ "您无此权限。" });
        QVERIFY(!p->EditButton->isEnabled());
        QTest::keyClick(p->CountEdit, Qt::Key_F3);
        QVERIFY(!p->DeleteButton->isEnabled());
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 4);
    }

    void deleteRows()
    {
        // The stock label follows the delete of the product's row.
        click(p, 1);
        QCOMPARE(p->StockLabel->text(), QStringLiteral("库存数:   106"));
        Prompt::answerNext(true);
        p->DeleteClick();
        QCOMPARE(p->StockLabel->text(), QStringLiteral("库存数:   6"));
        Db::exec("INSERT INTO ypRk (ID, 商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, 供货商, 入库人, 入库日期, 仓库) VALUES "
                 "(1, '文具', '铅笔', 'HB', 'QB', 1.5, 100, 150, 100, 50, '晨光', '超级用户', '2026-01-05', '总仓库')");
        p->RangeItemClick(0);
        Prompt::clearRecords();
        click(p, 4);
        Prompt::answerNext(false);
        p->DeleteClick();
        // A row of no supplier names no account.
        const QString question = "该记录已付 60 元、欠款 0 元，删除后不再计入账目\n您确定要删除这条记录吗？！";
        QCOMPARE(Prompt::texts(), QStringList{ question });
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 4);
        Prompt::clearRecords();
        Prompt::answerNext(true);
        p->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ question, "删除入库记录成功！" }));
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk WHERE ID = 4").toInt(), 0);
        QCOMPARE(rowOf(p, 4), -1);

        // Several selected rows go together.
        p->FindPanel->GoodsAndReturns->setChecked(true);
        p->RangeItemClick(0);
        clickRow(p->Grid, 0);
        clickRow(p->Grid, p->Grid->rowCount() - 1, Qt::ShiftModifier);
        Prompt::clearRecords();
        Prompt::answerNext(true);
        p->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ "这3条记录中，进货记录已付 120 元、欠款 50 元，退货记录已退还 0 元、抵消欠款 6 元，"
                                                "删除后不再计入晨光的账目\n您确定要删除选中的这3条记录吗？！",
                                                "删除入库记录成功！" }));
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 0);
        Prompt::clearRecords();
        p->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList{ "当前表记录为空。" });
    }

    // Deleting a sale that a repayment partly paid says what leaves the customer's account before
    // anything goes: 否 keeps the row, 是 deletes it. A row with neither keeps the plain question.
    void deleteOfAPaidSaleSaysSoFirst()
    {
        Books::sell().product("文具", "铅笔", "HB", "QB").price(24).qty(10).total(240).paid(90).owed(150).partner("客甲").by("超级用户").on("2026-02-01").add();
        Books::sell().product("文具", "铅笔", "HB", "QB").price(0).qty(1).total(0).paid(0).owed(0).partner("客甲").by("超级用户").on("2026-02-02").add();
        Books::repay("客甲", 90, "客户还款").on("2026-02-03").add();
        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        const QString question = "该记录已付 90 元、欠款 150 元，删除后不再计入客甲的账目\n您确定要删除这条记录吗？！";
        click(s, 1);
        Prompt::clearRecords();
        Prompt::answerNext(false);
        s->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList{ question });
        QCOMPARE(Db::scalar("SELECT group_concat(ID || '/' || 已付金额 || '/' || 欠款金额) FROM ypck").toString(),
                 QStringLiteral("1/90.0/150.0,2/0.0/0.0"));
        Prompt::clearRecords();
        Prompt::answerNext(true);
        s->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ question, "删除出库记录成功！" }));
        QCOMPARE(Db::texts("SELECT ID FROM ypck"), QStringList{ "2" });

        click(s, 2);
        Prompt::clearRecords();
        Prompt::answerNext(true);
        s->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ "您确定要删除这条记录吗？！", "删除出库记录成功！" }));
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypck").toInt(), 0);
    }

    // A value the books refuse after the panel's own limits (books kept by an older program, with a
    // narrower column) is named in the message, on both sheets, for an add and for an edit.
    void refusedValueNamesItsField_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("edit");
        QTest::newRow("purchase add") << true << false;
        QTest::newRow("purchase edit") << true << true;
        QTest::newRow("sales add") << false << false;
        QTest::newRow("sales edit") << false << true;
    }

    void refusedValueNamesItsField()
    {
        QFETCH(bool, purchase);
        QFETCH(bool, edit);
        Books::sell().product("文具", "铅笔", "HB", "QB").price(3).qty(10).total(30).paid(10).owed(20).partner("老王").by("超级用户").on("2026-02-01").add();
        const QString table = purchase ? "ypRk" : "ypck";
        for (const char *when : { "INSERT", "UPDATE" })
            Db::exec(QStringLiteral("CREATE TRIGGER narrow%1 BEFORE %1 ON %2 WHEN length(new.备注) > 5 BEGIN "
                                    "SELECT RAISE(ABORT, 'CHECK constraint failed: length(\"备注\") <= 5'); END")
                         .arg(QString::fromLatin1(when), table));
        TLedgerSheet *sheet = purchase ? w->PurchaseSheet : w->SalesSheet;
        w->open(purchase ? Opener::PurchaseGoods : Opener::SalesGoods);
        const QString before = Db::scalar(QStringLiteral("SELECT group_concat(ID || 备注) FROM (SELECT ID, ifnull(备注, '') AS 备注 FROM %1 ORDER BY ID)").arg(table)).toString();
        const int rowsBefore = Db::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
        click(sheet, 1);
        sheet->MemoEdit->setPlainText(QStringLiteral("这段备注超过五个字"));
        Prompt::clearRecords();
        if (edit)
            sheet->EditClick();
        else
            sheet->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n备注的长度不能超过5个字符" });
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), rowsBefore);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT group_concat(ID || 备注) FROM (SELECT ID, ifnull(备注, '') AS 备注 FROM %1 ORDER BY ID)").arg(table)).toString(), before);
        // The typed entry stays for the clerk to shorten.
        QCOMPARE(sheet->MemoEdit->toPlainText(), QStringLiteral("这段备注超过五个字"));
    }

    void salesRowClickAndEdit()
    {
        Books::sell().product("文具", "铅笔", "HB", "QB").price(3).qty(10).total(30).paid(10).owed(20).partner("老王").by("超级用户").on("2026-02-01").add();
        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        click(s, 1);
        QCOMPARE(s->ClassLabel->text(), QStringLiteral("文具"));
        QCOMPARE(s->ModelBox->currentText(), QStringLiteral("HB"));
        QCOMPARE(s->PriceEdit->text(), QStringLiteral("3"));
        QCOMPARE(s->PaidEdit->text(), QStringLiteral("10"));
        QCOMPARE(s->ArrearsLabelW->text(), QStringLiteral("20"));
        QCOMPARE(s->CustomerArrearsNote->text(), QStringLiteral("该客户累计欠款:20"));
        s->PaidEdit->setText("30");
        Prompt::clearRecords();
        s->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "修改成功！" });
        QCOMPARE(Db::scalar("SELECT 已付金额 || '/' || 欠款金额 FROM ypck").toString(), QStringLiteral("30.0/0.0"));
        // The customer owes nothing now, and the note says so at once.
        QCOMPARE(s->CustomerArrearsNote->text(), QString());
    }
};

QTEST_MAIN(TestEditRecord)
#include "tst_editrecord.moc"
