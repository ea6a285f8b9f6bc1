// Typing a purchase or sale and storing it: the typing aids, the checks in their order,
// the code ownership, the partner added with the row, returns and their set-off.
#include "Books.h"
#include "SheetFixture.h"
#include "LedgerSheets.h"
#include "TypedText.h"

#include "accounts/UExcelImport.h"
#include "excel/Workbook.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "shell/MainState.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "data/JHFindCode.h"
#include "ledger/ULedgerSheet.h"
#include "data/ULookup.h"
#include "prompt/Prompt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<LedgerSheets>;

// Each slot starts from the books made in init, with the purchase sheet open. Results are checked
// through the recorded prompts, the boxes, and counts queried straight from the tables.
class TestAddRecord : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;
    // A reference to the fixture's pointer, so it follows the window that openWindow makes and
    // closeAll deletes.
    Host *&w = f.w;
    TLedgerSheet *p = nullptr;

    // The boxes are set from class down to code. Setting a class empties the levels below it, so
    // the other order would lose the lower values.
    void typeProduct(const QString &cls, const QString &name, const QString &spec, const QString &code)
    {
        p->ClassBox->setEditText(cls);
        p->ProductBox->setEditText(name);
        p->ModelBox->setEditText(spec);
        p->CodeBox->setEditText(code);
    }

    int rows(const QString &sql) { return Db::scalar(sql).toInt(); }

private slots:
    // Runs before each slot. QB is used by two specifications, HB and 2B, so it has two goods-in
    // rows. XP and KL have one row each, and KL has no supplier. Both suppliers get type 2, the
    // type a supplier added with a row is checked for; 老王 is the customer the sales tests use.
    void init()
    {
        f.openBooks();
        Books::buy().product("文具", "铅笔", "HB", "QB").price(1.5).qty(100).total(150).paid(150).owed(0).partner("晨光").on("2026-01-05").add();
        Books::buy().product("文具", "铅笔", "2B", "QB").price(1.6).qty(50).total(80).paid(80).owed(0).partner("晨光").on("2026-01-06").add();
        Books::buy().product("文具", "橡皮", "大", "XP").price(0.8).qty(10).total(8).paid(8).owed(0).partner("得力").on("2026-01-07").add();
        Books::buy().product("饮料", "可乐", "500ml", "KL").price(2.5).qty(24).total(60).paid(60).owed(0).partner("").on("2026-01-08").add();
        Books::partner("晨光", "2").add();
        Books::partner("得力", "2").add();
        Books::partner("老王", "1").add();
        f.openWindow();
        p = w->PurchaseSheet;
        Prompt::clearRecords();
    }

    // Runs after each slot and leaves no window, connection or program folder for the next one.
    void cleanup() { f.closeAll(); }

    void classTypingFillsTheLowerLevels()
    {
        // With ClassTyping set, a change of class text counts as typing and runs the search that
        // fills the product list.
        p->Kept.ClassTyping = true;
        p->ClassBox->setEditText("文");
        // 文 names no class exactly, so no product list is filled.
        QCOMPARE(p->ProductBox->count(), 0);
        p->ClassBox->setEditText("文具");
        // 文具 holds two names, 铅笔 (under both specifications) and 橡皮. The first one listed becomes
        // current and brings its code.
        QCOMPARE(p->ProductBox->count(), 2);
        const QString first = p->ProductBox->itemText(0);
        QCOMPARE(p->ProductBox->currentText(), first);
        QCOMPARE(p->CodeBox->currentText(), first == "铅笔" ? QStringLiteral("QB") : QStringLiteral("XP"));
        // The code brings the last price and the stock.
        if (first == "橡皮") {
            QCOMPARE(p->PriceEdit->text(), QStringLiteral("0.8"));
            QCOMPARE(p->StockLabel->text(), QStringLiteral("库存数:   10"));
        }
        // Choosing another name fills its specification and code.
        p->ProductBox->setCurrentIndex(first == "铅笔" ? 1 : 0);
        // Moving to the other name first means the move back to 铅笔 is a real index change, so its
        // handling runs.
        p->ProductBox->setCurrentIndex(p->ProductBox->findText("铅笔"));
        p->LevelClick(TLedgerSheet::ProductLevel);
        QCOMPARE(p->CodeBox->currentText(), QStringLiteral("QB"));
        // 铅笔 has both specifications, so either may be the one filled.
        QVERIFY(p->ModelBox->currentText() == "HB" || p->ModelBox->currentText() == "2B");
        // Emptying the class empties the levels below it.
        p->ClassBox->setEditText("");
        QCOMPARE(p->ProductBox->currentText(), QString());
        QCOMPARE(p->CodeBox->count(), 0);
        // Text written by the program while the box is not being typed in runs no search.
        p->Kept.ClassTyping = false;
        p->ClassBox->setEditText("饮料");
        // The list stays empty because the search did not run.
        QCOMPARE(p->ProductBox->count(), 0);
    }

    void purchaseAddedWithNewSupplier()
    {
        typeProduct("文具", "铅笔", "HB", "QB");
        // The blanks around the name are trimmed; the stored row and the new partner both carry
        // 新供货商.
        p->PartnerBox->setEditText(" 新供货商 ");
        p->PriceEdit->setText("2.5");
        p->CountEdit->setText("4");
        // The total follows while typing: 2.5 × 4 = 10. The paid box, left empty, follows it too,
        // so the row stores paid 10 and owes 0.
        QCOMPARE(p->SumEdit->text(), QStringLiteral("10"));
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "进货登记成功！" });
        QCOMPARE(rows("SELECT count(*) FROM ypRk WHERE 合计 = 10 AND 已付金额 = 10 AND 欠款金额 = 0 AND 供货商 = '新供货商' "
                      "AND 入库数量 = 4 AND 入库人 = '超级用户' AND 仓库 = '总仓库'"),
                 1);
        QCOMPARE(rows("SELECT count(*) FROM KhGHS WHERE Peocode = '新供货商' AND Peotype = '2'"), 1);
        // Four rows from init plus the new one.
        QCOMPARE(p->Grid->rowCount(), 5);
        // A successful add clears the entry boxes and puts the count back to 1.
        QCOMPARE(p->ClassBox->currentText(), QString());
        QCOMPARE(p->CountEdit->text(), QStringLiteral("1"));
        QCOMPARE(p->PartnerBox->currentText(), QString());
        QCOMPARE(p->PriceEdit->text(), QString());
        QCOMPARE(p->SumEdit->text(), QString());
        QCOMPARE(p->PaidEdit->text(), QString());

        // Part payment; the same supplier again adds no partner.
        Prompt::clearRecords();
        typeProduct("文具", "铅笔", "HB", "QB");
        // The supplier's own last price comes first; the user then types over it.
        p->PartnerBox->setEditText("新供货商");
        // Typing a known supplier brings that supplier's own last price, 2.5, from the row just
        // stored.
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("2.5"));
        p->PriceEdit->setText("10");
        p->CountEdit->setText("10");
        p->PaidEdit->setText("60");
        // 10 × 10 = 100, and 100 − 60 paid = 40 owed.
        QCOMPARE(p->ArrearsLabelW->text(), QStringLiteral("40"));
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "进货登记成功！" });
        QCOMPARE(rows("SELECT count(*) FROM ypRk WHERE 已付金额 = 60 AND 欠款金额 = 40"), 1);
        QCOMPARE(rows("SELECT count(*) FROM KhGHS WHERE Peocode = '新供货商'"), 1);

        // A new class is in the class list at once; the stock label no longer shows the last product.
        Prompt::clearRecords();
        typeProduct("纸品", "笔记本", "A5", "BJB");
        // A new code has no stock row yet, so the label is empty rather than showing the previous
        // product's stock.
        QCOMPARE(p->StockLabel->text(), QString());
        p->PriceEdit->setText("3");
        // The count is still the 1 left from the reset, so the total is 3 and the payment is full.
        p->PaidEdit->setText("3");
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "进货登记成功！" });
        QVERIFY(p->ClassBox->findText("纸品") >= 0);
        typeProduct("文具", "铅笔", "HB", "QB");
        QVERIFY(p->StockLabel->text().startsWith("库存数:"));
        p->PriceEdit->setText("1");
        p->PaidEdit->setText("1");
        p->AddClick();
        // After the add, the label is emptied along with the boxes.
        QCOMPARE(p->StockLabel->text(), QString());
    }

    // Another class empties name, specification and code, and with the code its stock.
    void classChangeEmptiesTheLowerLevels()
    {
        typeProduct("文具", "铅笔", "HB", "QB");
        QVERIFY(p->StockLabel->text().startsWith("库存数:"));
        p->ClassBox->setEditText("饮");   // no class yet: nothing below it is filled again
        QCOMPARE(p->ProductBox->currentText(), QString());
        QCOMPARE(p->ModelBox->currentText(), QString());
        QCOMPARE(p->CodeBox->currentText(), QString());
        QCOMPARE(p->StockLabel->text(), QString());
        // A code typed by hand into an empty list goes too.
        p->CodeBox->setEditText("ZZ");
        p->ClassBox->setEditText("文");
        QCOMPARE(p->CodeBox->currentText(), QString());
    }

    // F-keys in a combo box run their handler only; the box's own list stays closed.
    void functionKeyInAComboBox()
    {
        p->PartnerBox->setFocus();
        // F4 reaches the sheet's key handler, which gives the empty-table prompt. The box's own
        // popup list must not open.
        QTest::keyClick(p->PartnerBox, Qt::Key_F4);
        QCOMPARE(Prompt::texts(), QStringList{ "当前表记录为空。" });
        QVERIFY(!p->PartnerBox->view()->isVisible());
    }

    void checksInTheirOrder()
    {
        // Each case fills one more box than the one before, or puts a bad text in a box. The
        // expected message is the first check that fails.
        struct Case {
            const char *cls, *name, *code, *qty, *price, *total, *paid;
            const char *message;
        };
        // The order shown: the three product boxes, then quantity and price empty, then price
        // format before quantity format, then paid empty, the total and paid formats, and last
        // paid more than the total.
        const Case cases[] = {
            { "", "", "", "", "", "", "", "商品大类不能为空！" },
            { "文具", "", "", "", "", "", "", "商品名称不能为空！" },
            { "文具", "铅笔", "", "", "", "", "", "商品编码不能为空！" },
            { "文具", "铅笔", "QB", "", "", "", "", "进货数量不能为空！" },
            { "文具", "铅笔", "QB", "1", "", "", "", "进货单价不能为空！" },
            { "文具", "铅笔", "QB", "1", "1..", "", "", "进货单价输入有误,应为数字！" },
            { "文具", "铅笔", "QB", "1.1.", "2", "", "", "进货数量输入有误,应为数字！" },
            { "文具", "铅笔", "QB", "1", "2", "100", "", "已付金额不能为空！" },
            { "文具", "铅笔", "QB", "1", "2", "2..", "1", "合计输入有误,应为数字！" },
            { "文具", "铅笔", "QB", "1", "2", "2", "1..", "已付金额输入有误,应为数字！" },
            { "文具", "铅笔", "QB", "1", "2", "100", "120", "已付金额大于合计，请重新输入" },
            // An exponent is no amount, however large it reads.
            { "文具", "铅笔", "QB", "10", "1e308", "", "", "进货单价输入有误,应为数字！" },
        };
        for (const Case &c : cases) {
            // While Loading is set the total and paid boxes do not follow the others, so each box
            // holds exactly the case's text.
            p->Loading = true;   // put the boxes as they stand, without the amounts following
            typeProduct(c.cls, c.name, "", c.code);
            p->CountEdit->setText(c.qty);
            p->PriceEdit->setText(c.price);
            p->SumEdit->setText(c.total);
            p->PaidEdit->setText(c.paid);
            // The arrears label is set to match the total typed: 100 against 100, otherwise 0.
            p->ArrearsLabelW->setText(QString(c.total) == "100" ? "100" : "0");
            p->Loading = false;
            Prompt::clearRecords();
            p->AddClick();
            QVERIFY2(Prompt::texts() == QStringList{ QString::fromUtf8(c.message) }, qPrintable(Prompt::texts().join('|')));
        }
        // Still the four rows from init: no case stored anything.
        QCOMPARE(rows("SELECT count(*) FROM ypRk"), 4);
        // While typing, an exponent is refused at once and makes no product.
        p->CountEdit->setText("10");
        p->PriceEdit->setText("2");
        // Outside Loading, 10 × 2 = 20 fills both the total and the paid box.
        QCOMPARE(p->SumEdit->text(), QStringLiteral("20"));
        Prompt::clearRecords();
        p->PriceEdit->setText("1e308");
        // Typed live, the exponent gets its own message at once, worded differently from the one
        // given on add.
        QCOMPARE(Prompt::texts(), QStringList{ "进货单价输入有误,应为合法的数字值" });
        // The refused price leaves the earlier total and payment as they were.
        QCOMPARE(p->SumEdit->text() + '|' + p->PaidEdit->text(), QStringLiteral("20|20"));
    }

    // Typed, pasted or imported, a text is stored alike: full-width digits and points as plain
    // ones; an exponent, hexadecimal, a minus, a fifth decimal or an amount too long to print
    // whole refused by the box's name (the import by row and column), never changed.
    void amountsTypedPastedOrImportedAlike_data()
    {
        // box names the edit under test. stored is empty for refused rows; otherwise it is a SQL
        // condition that must match the one new row.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");   // the stored row's condition after 成功
        const QString ok = QStringLiteral("进货登记成功！");
        QTest::newRow("full-width digits") << "price" << "１２5" << ok << "入库单价 = 125 AND 合计 = 125 AND 已付金额 = 125";
        QTest::newRow("full-width point") << "price" << "１２３．５" << ok << "入库单价 = 123.5 AND 合计 = 123.5";
        QTest::newRow("full stop") << "price" << "１２。５" << ok << "入库单价 = 12.5";
        // Count 1 × price 2 sets the total and paid to 2. Typing 100 as the total leaves paid at
        // 2, so 100 − 2 = 98 is owed.
        QTest::newRow("full-width total") << "total" << "１００" << ok << "合计 = 100 AND 已付金额 = 2 AND 欠款金额 = 98";
        // Twelve integer digits with two decimals are accepted; the thirteen-digit rows that
        // follow are refused by the integer-part limit.
        QTest::newRow("twelve digits") << "total" << "999999999999.99" << ok << "合计 = 999999999999.99";
        QTest::newRow("exponent price") << "price" << "1e5" << "进货单价输入有误,应为数字！" << "";
        QTest::newRow("exponent total") << "total" << "1e5" << "合计输入有误,应为数字！" << "";
        QTest::newRow("hexadecimal total") << "total" << "0x1F" << "合计输入有误,应为数字！" << "";
        QTest::newRow("exponent paid") << "paid" << "１E２" << "已付金额输入有误,应为数字！" << "";
        QTest::newRow("thirteen digits") << "total" << "1000000000000" << "合计超出范围,整数部分最多12位！" << "";
        QTest::newRow("thirty digits") << "total" << "123456789012345678901234567890" << "合计超出范围,整数部分最多12位！" << "";
        QTest::newRow("minus quantity") << "count" << "-5" << "进货数量输入有误,不能为负数！" << "";
        QTest::newRow("minus price") << "price" << "-2" << "进货单价输入有误,不能为负数！" << "";
        QTest::newRow("minus total") << "total" << "-2" << "合计输入有误,不能为负数！" << "";
        QTest::newRow("full-width minus paid") << "paid" << "－５" << "已付金额输入有误,不能为负数！" << "";
        QTest::newRow("five decimals price") << "price" << "12.34567" << "进货单价输入有误,小数部分最多4位！" << "";
        QTest::newRow("five decimals paid") << "paid" << "1.00001" << "已付金额输入有误,小数部分最多4位！" << "";
        // 1.2345 × 2 = 2.469, and paid follows the total.
        QTest::newRow("four decimals count") << "count" << "1.2345" << ok << "入库数量 = 1.2345 AND 合计 = 2.469 AND 已付金额 = 2.469";
        // Trailing zeros past the fourth decimal are not counted as a fifth decimal.
        QTest::newRow("zeros after the fourth decimal") << "price" << "2.500000" << ok << "入库单价 = 2.5 AND 合计 = 2.5";
    }

    void amountsTypedPastedOrImportedAlike()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Any box name other than price, total or count selects the paid box.
        QLineEdit *edit = box == "price" ? p->PriceEdit : box == "total" ? p->SumEdit : box == "count" ? p->CountEdit : p->PaidEdit;
        QStringList cells;
        // The same text is tried by typing and then by pasting. Each round must store or refuse
        // exactly as the other does.
        for (const bool pasted : { false, true }) {
            // A successful add clears the boxes, so each round fills the product, a count of 1 and
            // a price of 2 again.
            typeProduct("文具", "铅笔", "HB", "QB");
            p->CountEdit->setText("1");
            p->PriceEdit->setText("2");
            edit->setFocus();
            edit->clear();
            if (pasted)
                pasteText(edit, text);
            else
                typeText(edit, text);
            // The workbook's row holds what the boxes hold, the tested box as the clerk gave it.
            cells = QStringList{ p->CountEdit->text(), p->PriceEdit->text(), p->SumEdit->text(), p->PaidEdit->text() };
            Prompt::clearRecords();
            p->AddClick();
            QCOMPARE(Prompt::lastText(), message);
            if (stored.isEmpty()) {
                // Still the four init rows: nothing was stored.
                QCOMPARE(rows("SELECT count(*) FROM ypRk"), 4);
            } else {
                QCOMPARE(rows("SELECT count(*) FROM ypRk WHERE " + stored), 1);
                // The matched row is deleted, so the next round and the import each have to
                // produce their own.
                Db::exec("DELETE FROM ypRk WHERE " + stored);
            }
        }

        const QStringList titles{ "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "合计", "已付金额" };
        // The box name selects the column title. For example, total is at position 2, so
        // titles[6], 合计, is used.
        const QString column = titles[4 + QStringList{ "count", "price", "total", "paid" }.indexOf(box)];
        // The tested cell gets the raw text rather than what the box showed, so the import sees
        // the clerk's own input.
        cells[titles.indexOf(column) - 4] = text;
        Workbook::Sheet sheet;
        const QStringList row = QStringList{ "文具", "铅笔", "HB", "QB" } + cells;
        // Row 1 holds the titles and row 2 the record; both rows and columns count from 1.
        for (int c = 0; c < titles.size(); ++c) {
            sheet.set(1, c + 1, { titles[c] });
            sheet.set(2, c + 1, { row[c] });
        }
        MainState state;
        state.PurchaseMode = 1;
        const ImportOutcome out = RunImport(sheet, TargetFor(ImportSource::Purchase, state), "amounts.xlsx");
        if (stored.isEmpty()) {
            // A bad cell aborts the whole import. The message and report name Excel row 2 and the
            // column title, and no row is added.
            QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Aborted));
            QVERIFY2(out.message.startsWith("检测到EXCEL第2行记录" + column), qPrintable(out.message));
            QCOMPARE(out.report, "导入不成功,EXCEL第2行的" + column + "不正确");
            QCOMPARE(rows("SELECT count(*) FROM ypRk"), 4);
        } else {
            // One good row imports as one success and no failures.
            QCOMPARE(out.report, QStringLiteral("导入amounts.xlsx文件,成功1条,失败0条."));
            QCOMPARE(rows("SELECT count(*) FROM ypRk WHERE " + stored), 1);
        }
    }

    // A key that does not fit its box is refused in the words of the refused paste, in a tip at
    // the box that leaves it the focus: no shorter number is stored without a word.
    void keysBeyondTheBox_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("price");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        // The box keeps 10 characters. Of the 12 nines typed, the last two are refused and named
        // in the tip.
        QTest::newRow("12 digits, 进货单价") << true << true << "999999999999" << "9999999999" << "进货单价最多可输入10个字符，多输入的\"99\"未录入！";
        // 1234567.891 has 11 characters, so the third decimal is the one refused.
        QTest::newRow("a third decimal, 进货单价") << true << true << "1234567.891" << "1234567.89" << "进货单价最多可输入10个字符，多输入的\"1\"未录入！";
        QTest::newRow("13 digits, 进货数量") << true << false << "1234567890123" << "1234567890" << "进货数量最多可输入10个字符，多输入的\"123\"未录入！";
        QTest::newRow("30 digits, 销售单价") << false << true << "123456789012345678901234567890" << "1234567890" << "销售单价最多可输入10个字符，多输入的\"12345678901234567890\"未录入！";
        // Full-width digits count one character each: 11 typed, 10 kept as plain digits, and the
        // 11th refused.
        QTest::newRow("full-width, 出货数量") << false << false << "１２３４５６７８９０１" << "1234567890" << "出货数量最多可输入10个字符，多输入的\"1\"未录入！";
    }

    void keysBeyondTheBox()
    {
        QFETCH(bool, purchase);
        QFETCH(bool, price);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        // The sales rows need the sales sheet opened first; the purchase rows use the sheet init
        // set up.
        if (!purchase)
            w->open(Opener::SalesGoods);
        TLedgerSheet *s = purchase ? p : w->SalesSheet;
        QLineEdit *box = price ? s->PriceEdit : s->CountEdit;
        box->setFocus();
        box->clear();
        Prompt::clearRecords();
        typeText(box, typed);
        QCOMPARE(box->text(), shown);
        QCOMPARE(QApplication::focusWidget(), box);
        // One tip for each refused key. For example, 30 typed − 10 kept = 20 tips; the last one
        // names every character refused so far.
        QCOMPARE(Prompt::records().size(), typed.size() - shown.size());
        QCOMPARE(Prompt::records().last().kind, Prompt::Kind::Tip);
        QCOMPARE(Prompt::lastText(), tip);
        // The paste of the same text is refused whole, in the same words.
        box->clear();
        Prompt::clearRecords();
        pasteText(box, typed);
        // A paste that does not fit is refused whole, leaving the box as empty as it was.
        QCOMPARE(box->text(), QString());
        // The paste message reuses the tip's part before the first full-width comma, for example
        // 进货单价最多可输入10个字符, then adds the paste wording.
        QCOMPARE(Prompt::texts(), QStringList{ tip.section(QStringLiteral("，"), 0, 0) + QStringLiteral("，粘贴的内容过长，未粘贴！") });
    }

    // The purchase list's report exported to Excel comes back whole through the import: its total
    // row "合计（共 N 条记录）" is passed over and named in the report, every field exact.
    void exportedListImportsBack()
    {
        // Four-decimal price and total values, a half quantity, and a fractional amount owed make
        // any rounding in the export or import show up.
        Books::buy().product("文具", "钢笔", "", "GB").price(12.3456).qty(0.5).total(6.1728).paid(6).owed(0.1728)
            .partner("晨光").on("2026-01-09").add();
        // A bill number and memo are set so those columns must also make the round trip.
        Db::exec("UPDATE ypRk SET 单据号 = '2260109001', 备注 = '第一批' WHERE 商品编码 = 'GB'");
        // All fields are joined with '|' into one text per row, with ifnull on the nullable ones,
        // so a NULL and an empty cell compare alike.
        const QString fields = "商品大类||'|'||商品名称||'|'||ifnull(商品规格,'')||'|'||商品编码||'|'||入库日期||'|'||入库数量||'|'||"
                               "入库单价||'|'||合计||'|'||已付金额||'|'||欠款金额||'|'||ifnull(供货商,'')||'|'||仓库||'|'||入库人||'|'||"
                               "ifnull(单据号,'')||'|'||ifnull(备注,'')";
        // Sorting by code and date makes the comparison independent of the order rows are stored
        // in.
        const QString rowsSql = "SELECT " + fields + " FROM ypRk ORDER BY 商品编码, 入库日期";
        const QStringList before = Db::texts(rowsSql);
        p->AllRecordsClick();
        QCOMPARE(p->Grid->rowCount(), 5);

        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QTimer timer;
        // ReportPrintClick shows a modal preview and does not return until it closes. The timer
        // runs inside that dialog's event loop, waits for the report to be prepared, exports it,
        // and closes it with done(0).
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            if (!preview || !preview->report().prepared())
                return;
            preview->report().exportXlsx(path);
            preview->done(0);
        });
        timer.start(20);
        p->ReportPrintClick();
        timer.stop();

        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        // The table is emptied, so every row that comes back must come from the exported file.
        Db::exec("DELETE FROM ypRk");
        MainState state;
        state.PurchaseMode = 1;
        const ImportOutcome out = RunImport(sheet, TargetFor(ImportSource::Purchase, state), "list.xlsx");
        QVERIFY2(out.kind == ImportOutcome::Kind::Complete, qPrintable(out.message));
        // All five rows import; the report then names the Excel row holding the export's total
        // row, which was skipped.
        QVERIFY2(out.report.startsWith("导入list.xlsx文件,成功5条,失败0条.EXCEL第") && out.report.endsWith("行为导出的合计行,未导入."),
                 qPrintable(out.report));
        QCOMPARE(Db::texts(rowsSql), before);
    }

    // A paste longer than its box is refused by the box's caption of the moment, and cut nowhere.
    void pasteLongerThanTheBoxIsRefused()
    {
        const QString digits = QStringLiteral("123456789012345678901234567890");
        p->PriceEdit->setText("2");
        pasteText(p->PriceEdit, digits);
        // The refused paste leaves the earlier 2 rather than cutting the digits to fit.
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("2"));
        // Purchase return uses the same sheet object p, renames the price box 退货单价, and leaves it
        // empty.
        w->open(Opener::PurchaseReturn);
        Prompt::clearRecords();
        pasteText(p->PriceEdit, digits);
        QCOMPARE(p->PriceEdit->text(), QString());
        QCOMPARE(Prompt::texts(), QStringList{ "退货单价最多可输入10个字符，粘贴的内容过长，未粘贴！" });

        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        Prompt::clearRecords();
        // The sales paid and total boxes allow 20 characters, still fewer than the 30 pasted.
        pasteText(s->PaidEdit, digits);
        QCOMPARE(s->PaidEdit->text(), QString());
        QCOMPARE(Prompt::texts(), QStringList{ "已付金额最多可输入20个字符，粘贴的内容过长，未粘贴！" });
        Prompt::clearRecords();
        pasteText(s->SumEdit, digits);
        QCOMPARE(Prompt::texts(), QStringList{ "合计最多可输入20个字符，粘贴的内容过长，未粘贴！" });
    }

    // Blanks around a sales code are no part of it, as on the purchase side.
    void salesCodeIsTrimmed()
    {
        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        s->CodeEdit->setFocus();
        typeText(s->CodeEdit, " XP ");
        // The sales sheet takes the code in a line edit and shows the class in a label, filled
        // from the trimmed XP.
        QCOMPARE(s->ClassLabel->text(), QStringLiteral("文具"));
        // XP has never been sold, so no last price is brought.
        QCOMPARE(s->PriceEdit->text(), QString());
        s->PriceEdit->setText("1.2");
        Prompt::clearRecords();
        s->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "出货登记成功！" });
        // The stored row carries the trimmed code and the name 橡皮 found for it.
        QCOMPARE(rows("SELECT count(*) FROM ypck WHERE 商品编码 = 'XP' AND 商品名称 = '橡皮' AND 出库单价 = 1.2"), 1);
    }

    void codeOwnedByAnotherProduct()
    {
        typeProduct("文具", "钢笔", "", "QB");
        p->PriceEdit->setText("5");
        p->AddClick();
        // QB belongs to 文具 and 铅笔, so a row naming 钢笔 under it is refused and the code box is
        // emptied.
        QCOMPARE(Prompt::texts(), QStringList{ "检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可" });
        // The prompt's caption is the application title.
        QCOMPARE(Prompt::records().first().caption, Prompt::applicationTitle());
        QCOMPARE(p->CodeBox->currentText(), QString());
        QCOMPARE(rows("SELECT count(*) FROM ypRk"), 4);
        // The same code with its own class and name, another specification, is fine.
        Prompt::clearRecords();
        typeProduct("文具", "铅笔", "6B", "QB");
        p->PriceEdit->setText("5");
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "进货登记成功！" });
    }

    void codeCheckOnLeavingTheBox()
    {
        // Two goods-in rows carry QB: leaving the box with it under another name empties it.
        p->Loading = true;
        // Loading is set while the boxes are filled so that no automatic fill changes them before
        // CodeExit runs.
        typeProduct("文具", "钢笔", "", "QB");
        p->Loading = false;
        p->CodeExit();
        QCOMPARE(Prompt::texts(), QStringList{ "检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可" });
        QCOMPARE(p->CodeBox->currentText(), QString());
        // A code of a single row passes here; the add catches it.
        Prompt::clearRecords();
        p->CodeBox->setEditText("XP");
        p->CodeExit();
        QVERIFY(Prompt::records().isEmpty());
        QCOMPARE(p->CodeBox->currentText(), QStringLiteral("XP"));
    }

    void stockLabelColours()
    {
        Books::warehouse("东仓").add();
        typeProduct("文具", "橡皮", "大", "XP");
        // 10 bought into the default warehouse is shown in black.
        QCOMPARE(p->StockLabel->text(), QStringLiteral("库存数:   10"));
        QVERIFY(p->StockLabel->styleSheet().contains("black"));
        p->WarehouseBox->setEditText("东仓");
        // The same code in the new, empty warehouse shows 0 in red.
        QCOMPARE(p->StockLabel->text(), QStringLiteral("库存数:   0"));
        QVERIFY(p->StockLabel->styleSheet().contains("red"));
        p->CodeBox->setEditText("NONE");
        p->ModelBox->setEditText("x");
        // A code and specification with no stock row clear the label.
        QCOMPARE(p->StockLabel->text(), QString());
    }

    void typedTotalSurvivesAMessage()
    {
        p->PriceEdit->setText("10");
        p->CountEdit->setText("10");
        // 90 is typed over the 100 that price × count would give.
        p->SumEdit->setText("90");
        // The window coming back after a message box is no new entry into the total box.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(p->SumEdit, &back);
        QCOMPARE(p->SumEdit->text(), QStringLiteral("90"));
        QFocusEvent enter(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(p->SumEdit, &enter);
        // Entering the box by mouse recomputes 10 × 10 = 100 over the typed 90.
        QCOMPARE(p->SumEdit->text(), QStringLiteral("100"));
    }

    void failedWriteLeavesNeitherPartnerNorRow()
    {
        typeProduct("文具", "铅笔", "HB", "QB");
        p->PriceEdit->setText("1");
        p->PartnerBox->setEditText("另一家");
        // The panel holds no more than the columns do; a write the books refuse all the same stores nothing.
        p->MemoEdit->setPlainText(QString(51, 'x'));
        QCOMPARE(p->MemoEdit->toPlainText().size(), 50);
        QCOMPARE(p->PartnerBox->lineEdit()->maxLength(), 20);
        QCOMPARE(p->CodeBox->lineEdit()->maxLength(), 30);
        // The trigger aborts every insert into ypRk, so the write fails after all the checks pass.
        Db::exec("CREATE TRIGGER refuse BEFORE INSERT ON ypRk BEGIN SELECT RAISE(ABORT, 'refused'); END");
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n数据不符合数据库的要求" });
        // The new partner 另一家 is not kept, so the partner and the row are stored together or not
        // at all.
        QCOMPARE(rows("SELECT count(*) FROM KhGHS WHERE Peocode = '另一家'"), 0);
        QCOMPARE(rows("SELECT count(*) FROM ypRk"), 4);
        // After the failure the boxes keep their contents.
        QCOMPARE(p->ClassBox->currentText(), QStringLiteral("文具"));
    }

    void purchaseReturnSetsOffArrears()
    {
        // The HB row now has 50 owed to the supplier.
        Db::exec("UPDATE ypRk SET 已付金额 = 100, 欠款金额 = 50 WHERE 商品编码 = 'QB' AND 商品规格 = 'HB'");
        w->open(Opener::PurchaseReturn);
        typeProduct("文具", "铅笔", "HB", "QB");
        p->PartnerBox->setEditText("晨光");
        p->PriceEdit->setText("10");
        p->CountEdit->setText("8");
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "退货登记成功！" });
        // A return of 8 × 10 = 80 is stored as negatives. The 50 owed is set off first, so only 80
        // − 50 = 30 counts as paid back.
        QCOMPARE(rows("SELECT count(*) FROM ypRk WHERE 入库数量 = -8 AND 合计 = -80 AND 已付金额 = -30 AND 欠款金额 = -50"), 1);
        QCOMPARE(p->Grid->rowCount(), 1);
        // The grid shows the returned total as a positive 80 under 退货合计.
        QCOMPARE(p->Grid->value(0, "退货合计").toDouble(), 80.0);
    }

    void returnRowOnScreenAsks()
    {
        // A return caption on the purchase screen makes AddClick ask whether to switch screens
        // instead of storing.
        p->CountCaption->setText("退货数量");
        typeProduct("文具", "铅笔", "HB", "QB");
        p->PriceEdit->setText("1");
        Prompt::answerNext(false);
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "增加采购退货记录需在\"采购退货\"界面操作,是否进入\"采购退货\"界面？！" });
        // Answering no puts the purchase caption back and clears the boxes without storing.
        QCOMPARE(p->CountCaption->text(), QStringLiteral("进货数量"));
        QCOMPARE(p->ClassBox->currentText(), QString());
        QCOMPARE(rows("SELECT count(*) FROM ypRk"), 4);
        p->CountCaption->setText("退货数量");
        Prompt::answerNext(true);
        p->AddClick();
        // Answering yes switches the host state's PurchaseMode to 2.
        QCOMPARE(w->S.PurchaseMode, 2);
    }

    void keysOfTheEntryPanel()
    {
        typeProduct("文具", "铅笔", "HB", "QB");
        p->PriceEdit->setText("2");
        p->CountEdit->setFocus();
        // F2 in the count box adds the record.
        QTest::keyClick(p->CountEdit, Qt::Key_F2);
        QCOMPARE(Prompt::texts(), QStringList{ "进货登记成功！" });
        QCOMPARE(rows("SELECT count(*) FROM ypRk"), 5);

        // Enter walks the fields; from the total it skips the paid box while that is hidden.
        p->SumEdit->setFocus();
        QTest::keyClick(p->SumEdit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p->PaidEdit);
        w->open(Opener::PurchaseReturn);
        p->SumEdit->setFocus();
        QTest::keyClick(p->SumEdit, Qt::Key_Return);
        // On the return screen the paid box is hidden, so Enter from the total goes to the
        // supplier box.
        QCOMPARE(QApplication::focusWidget(), p->PartnerBox);
    }

    void productsFromTheLookupWindows()
    {
        p->FindProductClick();
        // FindProductClick leaves the lookup window open, and the chosen product comes back
        // through its productChosen signal.
        QVERIFY(JH_findcode && JH_findcode->isVisible());
        emit JH_findcode->productChosen(ProductKey{ "文具", "铅笔", "2B", "QB" });
        QCOMPARE(p->ClassBox->currentText(), QStringLiteral("文具"));
        QCOMPARE(p->ProductBox->currentText(), QStringLiteral("铅笔"));
        QCOMPARE(p->ModelBox->currentText(), QStringLiteral("2B"));
        QCOMPARE(p->CodeBox->currentText(), QStringLiteral("QB"));
        // 1.6 is the price of the 2B row, not the HB one.
        QCOMPARE(p->PriceEdit->text(), QStringLiteral("1.6"));
        // The lookup window is deleted so it does not stay open into the sales part.
        delete JH_findcode;

        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        s->takeProduct(ProductKey{ "文具", "铅笔", "2B", "QB" });
        QCOMPARE(s->ClassLabel->text(), QStringLiteral("文具"));
        QCOMPARE(s->ModelBox->currentText(), QStringLiteral("2B"));
        // 50 of 2B were bought and none sold in this test's books.
        QCOMPARE(s->StockLabel->text(), QStringLiteral("库存数:   50"));
    }

    void saleFromTheCode()
    {
        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        Books::sell().product("文具", "铅笔", "2B", "QB").price(3).qty(5).total(15).paid(10).owed(5).partner("老王").on("2026-02-01").noWarehouse().add();
        // The sale was added with no warehouse. Setting 总仓库 lets it count against that warehouse's
        // stock.
        Db::exec("UPDATE ypck SET 仓库 = '总仓库'");
        s->CodeEdit->setText("ZZ");
        s->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "您输入的商品编码不存在，请重新输入" });

        s->PartnerBox->setEditText("老王");
        // 老王's only row leaves 5 owed.
        QCOMPARE(s->CustomerArrearsNote->text(), QStringLiteral("该客户累计欠款:5"));
        s->CodeEdit->setText("QB");
        QCOMPARE(s->ClassLabel->text(), QStringLiteral("文具"));
        QCOMPARE(s->ProductLabel->text(), QStringLiteral("铅笔"));
        QCOMPARE(s->ModelBox->count(), 2);
        // QB has two specifications; HB is first, with 100 in stock.
        QCOMPARE(s->ModelBox->currentText(), QStringLiteral("HB"));
        QCOMPARE(s->StockLabel->text(), QStringLiteral("库存数:   100"));
        QVERIFY(s->PriceEdit->text().isEmpty());     // never sold in this specification
        s->ModelBox->setCurrentIndex(1);
        QCOMPARE(s->PriceEdit->text(), QStringLiteral("3"));
        // 2B was last sold at 3, and 50 bought − 5 sold = 45 in stock.
        QCOMPARE(s->StockLabel->text(), QStringLiteral("库存数:   45"));
        s->CountEdit->setText("2");
        Prompt::clearRecords();
        s->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "出货登记成功！" });
        // 2 × 3 = 6, and paid follows the total, so nothing more is owed.
        QCOMPARE(rows("SELECT count(*) FROM ypck WHERE 出库数量 = 2 AND 合计 = 6 AND 已付金额 = 6 AND 客户 = '老王' AND 商品规格 = '2B'"), 1);
        QCOMPARE(s->PartnerBox->currentText(), QStringLiteral("老王"));
        QCOMPARE(s->ArrearsLabelW->text(), QStringLiteral("0"));
        // After a sale the customer stays, the arrears show 0, and the stock label goes back to
        // its hint text.
        QCOMPARE(s->StockLabel->text(), QStringLiteral("输入商品编码自动显示库存数"));

        // A sales return sets off the customer's arrears first.
        w->open(Opener::SalesReturn);
        s->CodeEdit->setText("QB");
        s->ModelBox->setCurrentIndex(1);
        s->PriceEdit->setText("3");
        s->CountEdit->setText("3");
        s->PartnerBox->setEditText("老王");
        Prompt::clearRecords();
        s->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "退货登记成功！" });
        // A return of 3 × 3 = 9. The customer's 5 owed is set off first, so 9 − 5 = 4 is paid
        // back; the row holds −9, −4 and −5.
        QCOMPARE(rows("SELECT count(*) FROM ypck WHERE 出库数量 = -3 AND 合计 = -9 AND 已付金额 = -4 AND 欠款金额 = -5"), 1);
    }
};

// QTEST_MAIN creates the application and runs the slots, with init and cleanup around each one.
QTEST_MAIN(TestAddRecord)
#include "tst_addrecord.moc"
