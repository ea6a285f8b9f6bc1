// Transfers between warehouses: the product lookup with its price and stock label, the checks
// before a transfer is written, edit and delete of the clicked rows, and the opener's restrictions.
#include "Books.h"
#include "TypedText.h"
#include "SheetFixture.h"
#include "ModalAction.h"
#include "TestSupport.h"
#include "XlsxRead.h"

#include "accounts/Uckdb.h"
#include "accounts/Uckgl.h"
#include "data/OLEExpExcel.h"
#include "data/UPeriodSelector.h"
#include "data/Usettings.h"
#include "data/FindCodedb.h"
#include "data/UJMCSSZ.h"
#include "data/Udjdy.h"
#include "ledger/URecordList.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "shell/SharedLists.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/ReportDesigner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// Each slot starts from the books built in init, where 总仓库 holds 10 HB pencils bought at 12.5 and
// 南仓 holds 2B pencils bought at 3. Most tests open the transfer window through openWindow and
// check what it shows, prompts and writes to ckdb.
class TestTransfers : public QObject
{
    Q_OBJECT

    SheetFixture<> f;
    // This is a reference to the fixture's pointer rather than a copy, so it follows the host
    // window that f.openWindow replaces on every open.
    HostDouble *&w = f.w;
    // The test owns this window: openWindow or openerCopiesRestrictions creates it, and cleanup
    // deletes it and sets it back to null.
    TFrmCKDB *db = nullptr;

    // The query must return a single number, such as a count(*); the first column of the first row
    // is read as an int.
    static int count(const QString &sql) { return Db::scalar(sql).toInt(); }

    // The window is built on the host that was just opened and takes that host's display name. The
    // prompt records are cleared last, so that anything the window says while it opens is not
    // counted against the test's own clicks.
    void openWindow(const QString &user = "超级用户")
    {
        f.openWindow(user);
        db = new TFrmCKDB(*w);
        db->UserDisplayName = w->S.UserDisplayName;
        db->ResetEntry();
        Prompt::clearRecords();
    }

    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run what
    // a user's pick runs. If the text is not in the list, the index becomes -1, and setEditText
    // still puts the text in the box.
    void pick(QComboBox *box, const QString &text)
    {
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
        emit box->activated(box->currentIndex());
    }

    // Fills the four entry fields directly without activating any box, much as typing into them
    // would. Tests that need a pick's side effects use pick instead.
    void type(const QString &source, const QString &destination, const QString &code, const QString &qty)
    {
        db->SourceBox->setEditText(source);
        db->DestinationBox->setEditText(destination);
        db->CodeEdit->setText(code);
        db->QuantityEdit->setText(qty);
    }

private slots:
    // The fixture adds HB bought at 12.5 into the default warehouse and 2B bought at 3 into 南仓,
    // followed by a purchase return of two at 9. It also adds 橡皮 with no stock and 可乐 that was
    // only ever sold. The refusal and price tests rely on exactly these rows.
    void init()
    {
        f.openBooks();
        Books::warehouse("北仓").add();
        Books::warehouse("南仓").add();
        Books::buy().product("文具", "铅笔", "HB", "QB").price(12.5).qty(10).on("2026-01-05").add();
        Books::buy().product("文具", "铅笔", "2B", "QB").price(3).qty(5).on("2026-01-06").warehouse("南仓").add();
        Books::purchaseReturn().product("文具", "铅笔", "2B", "QB").price(9).qty(2).on("2026-01-09").warehouse("南仓").add();
        Books::buy().product("文具", "橡皮", "", "XP").price(0.8).qty(0).on("2026-01-07").add();
        Books::sell().product("饮料", "可乐", "", "KL").qty(1).on("2026-01-08").add();
    }

    // The window is deleted before the fixture closes the host it was built on.
    void cleanup()
    {
        delete db;
        db = nullptr;
        f.closeAll();
    }

    // 10 bought into 总仓库 at 12.5, 4 moved to 北仓: each side's label and the price.
    void transferMovesStock()
    {
        // 2B is the spec the window picks first, so HB is chosen by hand to get its price of 12.5
        // and its stock of 10.
        openWindow();
        type("总仓库", "北仓", "QB", "4");
        QCOMPARE(db->ClassLabel->text(), QString("文具"));
        QCOMPARE(db->ProductLabel->text(), QString("铅笔"));
        QCOMPARE(db->SpecBox->count(), 2);
        QCOMPARE(db->SpecBox->currentText(), QString("2B"));
        db->SpecBox->setCurrentIndex(db->SpecBox->findText("HB"));
        QCOMPARE(db->PriceEdit->text(), QString("12.5"));
        QCOMPARE(db->StockLabel->text(), QString("总仓库库存数:   10"));
        db->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "调拨成功！" });
        // Exactly one row must carry the HB spec, the price 12.5 and the handler taken from the
        // user's display name.
        QCOMPARE(count("SELECT count(*) FROM ckdb WHERE 调出仓库 = '总仓库' AND 调入仓库 = '北仓' AND 调拨数量 = 4 "
                       "AND 调拨单价 = 12.5 AND 商品规格 = 'HB' AND 商品大类 = '文具' AND 经手人 = '超级用户'"),
                 1);
        // The entry starts again; the list shows the new row with nothing chosen.
        QCOMPARE(db->CodeEdit->text(), QString());
        // After a save the quantity goes back to 1 and the code is cleared. The list reloads with
        // no row selected, so 修改 stays disabled.
        QCOMPARE(db->QuantityEdit->text(), QString("1"));
        QCOMPARE(db->Grid->rowCount(), 1);
        QVERIFY(!db->EditButton->isEnabled());

        // The destination is left empty here: only the stock label is read, and nothing is
        // written.
        type("总仓库", "", "QB", "1");
        db->SpecBox->setCurrentIndex(db->SpecBox->findText("HB"));
        // 10 - 4 = 6 stay in 总仓库, 北仓 now has the 4 moved in, and 南仓 has no HB at all. The label
        // turns red only in the 南仓 case, where the stock is zero.
        QCOMPARE(db->StockLabel->text(), QString("总仓库库存数:   6"));
        db->SourceBox->setEditText("北仓");
        QCOMPARE(db->StockLabel->text(), QString("北仓库存数:   4"));
        QCOMPARE(db->StockLabel->styleSheet(), QString());
        db->SourceBox->setEditText("南仓");
        QCOMPARE(db->StockLabel->text(), QString("南仓库存数:   0"));
        QVERIFY(db->StockLabel->styleSheet().contains("red"));
        // Over all warehouses a transfer moves nothing.
        db->SourceBox->setEditText("");
        // With no source the label counts every warehouse. That is still 10, because a transfer
        // only moves stock between warehouses.
        QCOMPARE(db->StockLabel->text(), QString("库存数:   10"));
    }

    // Each row gives the four entry fields and the one prompt that AddClick must give. All rows
    // but the last are refusals.
    void refusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("message");
        // The destination has a leading space and is still treated as the same warehouse. In the
        // next row, two empty warehouses also count as the same.
        QTest::newRow("same") << "北仓" << " 北仓" << "QB" << "1" << "调出仓库和调入仓库不能相同";
        QTest::newRow("both empty") << "" << "" << "QB" << "1" << "调出仓库和调入仓库不能相同";
        QTest::newRow("no code") << "总仓库" << "北仓" << "" << "1" << "调出商品编码不能为空";
        // 可乐 was only sold and never bought or transferred in, so its code is unknown to the
        // transfer lookup.
        QTest::newRow("sold only") << "总仓库" << "北仓" << "KL" << "1" << "您输入的商品编码不存在，请重新输入";
        QTest::newRow("not a number") << "总仓库" << "北仓" << "QB" << "3件" << "调拨数量输入有误,应为合法的数字值";
        QTest::newRow("empty quantity") << "总仓库" << "北仓" << "QB" << "" << "调拨数量输入有误,应为合法的数字值";
        QTest::newRow("exponent") << "总仓库" << "北仓" << "QB" << "1e2" << "调拨数量输入有误,应为合法的数字值";
        QTest::newRow("minus") << "总仓库" << "北仓" << "QB" << "-5" << "调拨数量输入有误,不能为负数！";
        QTest::newRow("five decimals") << "总仓库" << "北仓" << "QB" << "1.23456" << "调拨数量输入有误,小数部分最多4位！";
        // An empty source is accepted when the destination is set, and one row is written.
        QTest::newRow("source empty is taken") << "" << "北仓" << "QB" << "1" << "调拨成功！";
    }
    void refusals()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, code);
        QFETCH(QString, qty);
        QFETCH(QString, message);
        openWindow();
        type(source, destination, code, qty);
        db->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ message });
        // A row must be written only when the prompt reports success; every refusal leaves ckdb
        // empty.
        QCOMPARE(count("SELECT count(*) FROM ckdb"), message == "调拨成功！" ? 1 : 0);
    }

    // A key beyond the quantity box's ten characters is refused in a tip, as its paste is.
    void keyBeyondTheQuantityBox()
    {
        // Eleven characters are typed. The box keeps the first ten, the eleventh "1" is reported
        // as not entered, and the report comes as a tip rather than an error.
        openWindow();
        db->QuantityEdit->clear();
        Prompt::clearRecords();
        typeText(db->QuantityEdit, "12345678901");
        QCOMPARE(db->QuantityEdit->text(), QString("1234567890"));
        QCOMPARE(Prompt::texts(), QStringList{ "调拨数量最多可输入10个字符，多输入的\"1\"未录入！" });
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Tip);
    }

    // 修改 rewrites the clicked row only, and after the reload nothing is chosen any more.
    void editAndDeleteTheClickedRows()
    {
        // Two transfers on different days. The grid order is not assumed, so the row going to 北仓
        // is found by its destination.
        Books::transfer("总仓库", "北仓").product("文具", "铅笔", "HB", "QB").on("2026-01-10").qty(2).by("超级用户").add();
        Books::transfer("总仓库", "南仓").product("文具", "铅笔", "2B", "QB").on("2026-01-11").qty(3).by("超级用户").add();
        openWindow();
        QCOMPARE(db->Grid->rowCount(), 2);
        const int older = db->Grid->value(0, "调入仓库").toString() == "北仓" ? 0 : 1;
        // The click loads the row into the entry: destination, spec, quantity and date. It also
        // enables both 修改 and 删除.
        db->RowClick(older);
        QCOMPARE(db->DestinationBox->currentText(), QString("北仓"));
        QCOMPARE(db->SpecBox->currentText(), QString("HB"));
        QCOMPARE(db->QuantityEdit->text(), QString("2"));
        QCOMPARE(db->DateEdit->date(), QDate(2026, 1, 10));
        QVERIFY(db->EditButton->isEnabled() && db->DeleteButton->isEnabled());
        db->QuantityEdit->setText("5");
        db->EditClick();
        QCOMPARE(Prompt::texts(), QStringList{ "调拨修改成功！" });
        // The row was stored without a price and keeps none.
        QCOMPARE(count("SELECT count(*) FROM ckdb WHERE 调入仓库 = '北仓' AND 调拨数量 = 5 AND 调拨单价 IS NULL"), 1);
        QCOMPARE(count("SELECT count(*) FROM ckdb WHERE 调入仓库 = '南仓' AND 调拨数量 = 3"), 1);
        QVERIFY(!db->EditButton->isEnabled() && !db->DeleteButton->isEnabled());
        QVERIFY(db->selectedId().isEmpty());

        // With nothing selected after the reload, both buttons say the table is empty, and no row
        // is changed or deleted.
        Prompt::clearRecords();
        db->EditClick();
        db->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ "当前表记录为空。", "当前表记录为空。" }));
        QCOMPARE(count("SELECT count(*) FROM ckdb WHERE 调拨数量 = 5"), 1);

        // answerNext(true) answers the delete confirmation with yes, so one of the two rows goes.
        db->RowClick(0);
        Prompt::clearRecords();
        Prompt::answerNext(true);
        db->DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ "您确定要删除这条记录吗？！", "删除记录成功！" }));
        QCOMPARE(count("SELECT count(*) FROM ckdb"), 1);
    }

    // The price of a transfer is the one of the product as finally chosen, whatever order the
    // boxes were filled in; an edit keeps the stored price until the product or source changes.
    // 32寸 was bought at 1100, 40寸 later at 1800; 50寸 is known from a transfer only.
    void transferPrice_data()
    {
        // 1 means the 32寸 transfer, stored at 999, is clicked and edited; 0 means a new transfer
        // into 北仓.
        QTest::addColumn<qlonglong>("editing");   // 0: a new transfer
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("price");
        QTest::newRow("code, then source") << 0LL << QStringList{ "code", "source 总仓库" } << 1100.0;
        QTest::newRow("source, then code") << 0LL << QStringList{ "source 总仓库", "code" } << 1100.0;
        // The spec is 32寸 again when the transfer is saved, so its purchase price of 1100 is used,
        // not 1800.
        QTest::newRow("specification changed back") << 0LL << QStringList{ "code", "spec 40寸", "source 总仓库", "spec 32寸" } << 1100.0;
        QTest::newRow("other specification") << 0LL << QStringList{ "code", "source 总仓库", "spec 40寸" } << 1800.0;
        QTest::newRow("source typed") << 0LL << QStringList{ "code", "spec 40寸", "typed 总仓库" } << 1800.0;
        // 50寸 was never bought, so it takes the code's latest purchase of any spec: 40寸 at 1800.
        QTest::newRow("specification never bought") << 0LL << QStringList{ "code", "source 总仓库", "spec 50寸" } << 1800.0;
        // Changing only the quantity or the destination keeps the stored 999. Changing the spec or
        // the source fetches the purchase price again; 南仓 has no TV purchases, so the 32寸 price
        // from any warehouse, 1100, is used.
        QTest::newRow("edit: quantity only") << 1LL << QStringList{ "quantity 7" } << 999.0;
        QTest::newRow("edit: destination picked") << 1LL << QStringList{ "destination 南仓" } << 999.0;
        QTest::newRow("edit: specification") << 1LL << QStringList{ "spec 40寸" } << 1800.0;
        QTest::newRow("edit: source") << 1LL << QStringList{ "source 南仓" } << 1100.0;
    }
    void transferPrice()
    {
        QFETCH(qlonglong, editing);
        QFETCH(QStringList, steps);
        QFETCH(double, price);
        // Four rows: 32寸 bought at 1100 and 40寸 bought at 1800, then two transfers into 北仓, 32寸 at
        // 999 and 50寸 at 1, on the same day.
        Books::buy().product("电器", "电视", "32寸", "TV01").price(1100).qty(5).on("2026-02-01").add();
        Books::buy().product("电器", "电视", "40寸", "TV01").price(1800).qty(5).on("2026-02-02").add();
        Books::transfer("总仓库", "北仓").product("电器", "电视", "32寸", "TV01").on("2026-02-03").qty(1).price(999).by("超级用户").add();
        Books::transfer("总仓库", "北仓").product("电器", "电视", "50寸", "TV01").on("2026-02-03").qty(1).price(1).by("超级用户").add();
        openWindow();
        if (editing) {
            // The row priced 999 is searched for because the grid order is not assumed.
            int row = 0;
            while (db->Grid->value(row, "调拨单价").toDouble() != 999)
                ++row;
            db->RowClick(row);
        } else {
            db->DestinationBox->setEditText("北仓");
        }
        for (const QString &step : steps) {
            // Each step is a word and an optional value. "code" always enters TV01, and "typed"
            // sets the source text without a pick.
            const QString what = step.section(' ', 0, 0), value = step.section(' ', 1);
            if (what == "code")
                db->CodeEdit->setText("TV01");
            else if (what == "spec")
                db->SpecBox->setCurrentIndex(db->SpecBox->findText(value));
            else if (what == "source")
                pick(db->SourceBox, value);
            else if (what == "typed")
                db->SourceBox->setEditText(value);
            else if (what == "destination")
                pick(db->DestinationBox, value);
            else if (what == "quantity")
                db->QuantityEdit->setText(value);
        }
        if (editing)
            db->EditClick();
        else
            db->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ editing ? "调拨修改成功！" : "调拨成功！" });
        // The 50寸 transfer's price of 1 is left out. For a new transfer the newest remaining row
        // is the one just added; for an edit it is the edited 32寸 row.
        QCOMPARE(Db::scalar("SELECT 调拨单价 FROM ckdb WHERE 调拨单价 <> 1 ORDER BY ID DESC LIMIT 1").toDouble(), price);
    }

    // 查找商品 hands over the chosen product: code, specification, class and name.
    void productLookup()
    {
        // The braces end the ModalAction before the checks, so it only answers the lookup dialog
        // that FindProductClick opens.
        openWindow();
        {
            ModalAction choose([](QDialog *d) {
                auto *lookup = qobject_cast<TFrm_findcode *>(d);
                QVERIFY(lookup);
                // The dialog hands back a full product key, and the window fills the code, spec
                // and name from it, then prices HB at 12.5.
                lookup->Chosen = ProductKey{ "文具", "铅笔", "HB", "QB" };
                lookup->accept();
            });
            db->FindProductClick();
        }
        QCOMPARE(db->CodeEdit->text(), QString("QB"));
        QCOMPARE(db->SpecBox->currentText(), QString("HB"));
        QCOMPARE(db->ProductLabel->text(), QString("铅笔"));
        QCOMPARE(db->PriceEdit->text(), QString("12.5"));
    }

    // The source and destination lists leave each other's choice out; 总仓库 included.
    void listsExcludeEachOther()
    {
        // A pick on one side removes that warehouse from the other list. 总仓库 stays first and
        // selected in the source list after 北仓 is taken as the destination.
        openWindow();
        pick(db->SourceBox, "总仓库");
        QCOMPARE(db->DestinationBox->findText("总仓库"), -1);
        QVERIFY(db->DestinationBox->findText("北仓") >= 0);
        pick(db->DestinationBox, "北仓");
        QCOMPARE(db->SourceBox->itemText(0), QString("总仓库"));
        QCOMPARE(db->SourceBox->findText("北仓"), -1);
        QCOMPARE(db->SourceBox->currentText(), QString("总仓库"));
        // Picking a source gives the latest price there of the code and its chosen specification.
        db->CodeEdit->setText("QB");
        pick(db->SourceBox, "南仓");
        QCOMPARE(db->PriceEdit->text(), QString("3"));
    }

    // 新添仓库: a cancel leaves the box as it was; a save puts the new warehouse in it.
    void newWarehouseButtons()
    {
        // Cancelling the new-warehouse dialog must not change the source text.
        openWindow();
        db->SourceBox->setEditText("南仓");
        {
            ModalAction cancel([](QDialog *d) { d->reject(); });
            db->NewSourceWarehouseClick();
        }
        QCOMPARE(db->SourceBox->currentText(), QString("南仓"));
        {
            // A save through the warehouse dialog selects 东仓 in the destination box. It also adds
            // 东仓 to the source list after 总仓库 and makes it the shared default warehouse.
            ModalAction add([](QDialog *d) {
                auto *dialog = qobject_cast<TFrmckgl *>(d);
                dialog->setFields({ "东仓", "", "", "", "", true });
                dialog->SaveClick();
            });
            db->NewDestinationWarehouseClick();
        }
        QCOMPARE(db->DestinationBox->currentText(), QString("东仓"));
        QVERIFY(db->SourceBox->findText("东仓") > 0);
        QCOMPARE(SharedLists::defaultWarehouse(), QString("东仓"));
    }

    // The opener hands over the user's restrictions: own transfers only, no prices, fixed handler,
    // no edits.
    void openerCopiesRestrictions()
    {
        // The user li, shown as 李四, has the five right columns set to 1. There are two transfers,
        // one by 李四 and one by 张三.
        Db::exec("INSERT INTO userinfo (userId, userPass, userName, ckdbright, ggyhright, dbright, Noeditright, Nockqtyhright) "
                 "VALUES ('li', '', '李四', 1, 1, 1, 1, 1)");
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品编码, 经手人) VALUES "
                 "('总仓库', '北仓', '2026-01-10', 2, 5, 'QB', '李四'), ('总仓库', '南仓', '2026-01-11', 3, 5, 'QB', '张三')");
        f.openWindow("li");
        db = new TFrmCKDB(*w);
        {
            // The window opens modally from the host, so all checks run inside the dialog
            // callback. The handler is fixed to 李四, only 李四's row is listed, and both the price
            // and amount columns are hidden, also in a search over all time.
            ModalAction check([this](QDialog *) {
                QCOMPARE(db->UserDisplayName, QString("李四"));
                QCOMPARE(db->HandlerBox->currentText(), QString("李四"));
                QVERIFY(!db->HandlerBox->isEnabled());
                QCOMPARE(db->Grid->rowCount(), 1);
                QCOMPARE(db->Grid->value(0, "经手人").toString(), QString("李四"));
                QStringList shown;
                for (const GridColumn &c : db->Grid->columns())
                    if (c.visible)
                        shown << c.field;
                QVERIFY(!shown.contains("调拨单价") && !shown.contains("调拨合计金额"));
                db->OpenFindClick();
                QCOMPARE(db->FindHandlerBox->currentText(), QString("李四"));
                QVERIFY(!db->FindHandlerBox->isEnabled());
                db->Period->setItem(TPeriodSelector::AllTime);
                db->SearchClick();
                QCOMPARE(db->Grid->rowCount(), 1);
                db->RowClick(0);
                // The edit is refused with "您无此权限。", and 删除 stays disabled. Both rows remain
                // afterwards.
                db->EditClick();
                QVERIFY(!db->DeleteButton->isEnabled());
            });
            QVERIFY(w->open(Opener::Transfers));
            QVERIFY(check.ran());
        }
        QCOMPARE(Prompt::texts(), QStringList{ "您无此权限。" });
        QCOMPARE(count("SELECT count(*) FROM ckdb"), 2);
    }

    // Pure lookups: code products from goods in and transfers, the price chain.
    void lookups()
    {
        f.openWindow();
        // Two transfer rows: a 4B pencil that was never bought, and 胶水, which is known from
        // transfers only.
        Db::exec("INSERT INTO ckdb (商品大类, 商品名称, 商品规格, 商品编码, 调拨数量) VALUES ('文具', '铅笔', '4B', 'QB', 1), "
                 "('其他', '胶水', '', 'JS', 1)");
        const auto qb = TransferCodeProducts("QB");
        QVERIFY(qb);
        // The specs merge purchases and transfers in sorted order. The sold-only 可乐 gives no
        // product.
        QCOMPARE(qb->specs, QStringList({ "2B", "4B", "HB" }));
        QCOMPARE(TransferCodeProducts("JS")->name, QString("胶水"));
        QVERIFY(!TransferCodeProducts("KL"));
        QCOMPARE(TransferPrice("总仓库", "QB", "HB"), QString("12.5"));
        QCOMPARE(TransferPrice("北仓", "QB", "2B"), QString("3"));   // none there: any warehouse, the return left out
        // A specification never bought takes the code's latest of any specification, the source's first.
        QCOMPARE(TransferPrice("总仓库", "QB", "4B"), QString("12.5"));
        QCOMPARE(TransferPrice("北仓", "QB", "4B"), QString("3"));
        QCOMPARE(TransferPrice("总仓库", "JS", ""), QString());
    }

    // Range loads: the statement's dates and the caption, last month across the new year.
    void rangeLoads_data()
    {
        // The item numbers are the range selector's indexes. The rows column counts what the query
        // returns against the reference date of 2016-01-15.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << 0 << "全部调拨记录合计" << 4;
        QTest::newRow("today") << 1 << "2016年1月15日调拨记录合计" << 1;
        QTest::newRow("this month") << 2 << "2016年1月调拨记录合计" << 2;
        // Last month is December 2015 even though the reference date is in January 2016. Both
        // December rows count, including 18:00 on the 31st.
        QTest::newRow("last month") << 4 << "2015年12月调拨记录合计" << 2;
        QTest::newRow("last year") << 5 << "2015年调拨记录合计" << 2;
    }
    void rangeLoads()
    {
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        f.openWindow();
        Db::exec("INSERT INTO ckdb (调拨日期, 调拨数量, 经手人) VALUES ('2015-11-30', 1, 'a'), ('2015-12-31 18:00:00', 1, 'a'), "
                 "('2015-12-01', 1, 'a'), ('2016-01-15', 1, 'a'), ('2016-01-01', 1, 'b')");
        // After this delete, four rows remain, and 'b' owns only the 2016-01-01 row.
        Db::exec("DELETE FROM ckdb WHERE 调拨日期 = '2015-11-30'");
        const auto args = RecordRangeArgs(item, QDate(2016, 1, 15));
        TransferListSpec spec;
        spec.year = args.first;
        spec.period = args.second;
        const TransferList list = BuildTransferList(spec);
        QCOMPARE(list.caption, caption);
        QCOMPARE(Db::scalar("SELECT count(*) FROM (" + list.query.sql + ")", list.query.values).toInt(), rows);
        spec.ownOperator = "b";
        const TransferList own = BuildTransferList(spec);
        // The operator 'b' has one row, dated 2016-01-01. It falls in the whole range and in this
        // month, and in no other tested range.
        QCOMPARE(Db::scalar("SELECT count(*) FROM (" + own.query.sql + ")", own.query.values).toInt(), item == 0 || item == 2 ? 1 : 0);
    }

    // The search panel: lists, the product, period, handler and warehouse tests; the default range.
    void searchPanel()
    {
        // Three transfers for the search: two by 张三, the first with the note 急用, and one by 李四 for
        // a product whose name holds a % sign.
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 商品大类, 商品名称, 商品规格, 商品编码, 经手人, 备注) VALUES "
                 "('总仓库', '北仓', '2026-01-31', 2, '文具', '铅笔', 'HB', 'QB', '张三', '急用'), "
                 "('总仓库', '南仓', '2026-02-01', 3, '文具', '铅笔', 'HB', 'QB', '张三', NULL), "
                 "('北仓', '南仓', '2026-01-10', 1, '文具', '100%纸', NULL, 'ZZ', '李四', NULL)");
        IniFile ini(Usettings::iniPath());
        // The stored default range 3 must be checked when the window opens, with this year's
        // caption.
        Usettings::writeBack(ini, Usettings::DBJL, 3);
        openWindow();
        QVERIFY(db->RangeItems[3]->isChecked());
        QCOMPARE(db->ListBox->title(), QString::number(QDate::currentDate().year()) + "年调拨记录合计");

        db->OpenFindClick();
        QVERIFY(!db->FindPanel->isHidden());
        QCOMPARE(db->FindSourceBox->itemText(0), QString("总仓库"));
        QCOMPARE(db->FindClassBox->itemText(0), QString("文具"));
        auto search = [&](int item) {
            if (db->Period->item() != item)
                db->Period->setItem(item);
            db->SearchClick();
            return db->Grid->rowCount();
        };
        db->Period->setItem(TPeriodSelector::ByMonth);
        db->Period->MonthBox->setEditText("1");
        db->Period->YearBox->setEditText("2026");
        // January 2026 holds the rows of the 10th and the 31st. The footer sums their quantities,
        // 2 + 1 = 3, and the search hides the panel.
        QCOMPARE(search(TPeriodSelector::ByMonth), 2);   // the month's last day included
        QVERIFY(db->FindPanel->isHidden());
        QCOMPARE(db->Grid->footerText("调出仓库"), QString("合计"));
        QCOMPARE(db->Grid->footerText("调拨数量"), QString("3"));
        db->FindProductBox->setEditText("%纸");
        // "%纸" finds only the 100%纸 row over all time.
        QCOMPARE(search(TPeriodSelector::AllTime), 1);
        db->FindProductBox->setEditText("");
        db->FindDestinationBox->setEditText("南");
        db->FindHandlerBox->setEditText("张");
        // Destination 南 and handler 张 match only the 2026-02-01 row. Adding the note 急 then
        // matches nothing, since that row has no note.
        QCOMPARE(search(TPeriodSelector::AllTime), 1);
        db->FindNoteEdit->setText("急");
        QCOMPARE(search(TPeriodSelector::AllTime), 0);
        // The caption stays the range's.
        QCOMPARE(db->ListBox->title(), QString::number(QDate::currentDate().year()) + "年调拨记录合计");

        // A new default range is stored for the transfer list alone and loaded at once.
        {
            // The dialog must be the one for the transfer list. Item 2 is written to DBJL only,
            // leaving XSCHJL at 0, and the list reloads at once as this month.
            ModalAction choose([](QDialog *d) {
                auto *range = qobject_cast<TFrmJMCSSZ *>(d);
                QVERIFY(range && range->list() == RangeList::Transfer);
                range->setItemIndex(2);
                range->OkClick();
            });
            db->DefaultRangeClick();
        }
        QCOMPARE(Usettings::read(IniFile(Usettings::iniPath()), Usettings::DBJL), 2);
        QCOMPARE(Usettings::read(IniFile(Usettings::iniPath()), Usettings::XSCHJL), 0);
        QVERIFY(db->RangeItems[2]->isChecked());
        QCOMPARE(db->ListBox->title(), QString("%1年%2月调拨记录合计").arg(QDate::currentDate().year()).arg(QDate::currentDate().month()));
    }

    // Bills print the chosen rows (one clicked row is chosen) through the print host with no bill
    // number, then the whole list comes back; the bill without prices under the restriction.
    void billPrint_data()
    {
        // Clicked -1 means no click, so every row prints. A second Ctrl click on row 1 takes it
        // out again, leaving only row 3.
        QTest::addColumn<int>("clicked");            // -1: no click since the list loaded
        QTest::addColumn<QList<int>>("withCtrl");
        QTest::addColumn<int>("printed");
        QTest::newRow("nothing clicked") << -1 << QList<int>{} << 4;
        QTest::newRow("one row clicked") << 2 << QList<int>{} << 1;
        QTest::newRow("more with Ctrl") << 1 << QList<int>{ 3 } << 2;
        QTest::newRow("clicked row taken out with Ctrl") << 1 << QList<int>{ 3, 1 } << 1;
    }
    void billPrint()
    {
        QFETCH(int, clicked);
        QFETCH(QList<int>, withCtrl);
        QFETCH(int, printed);
        // Four transfers, all by the logged-in user, so all four are listed. Each test row runs
        // twice, with prices shown and then hidden.
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品编码, 经手人) VALUES "
                 "('总仓库', '北仓', '2026-01-10', 2, 5, 'QB', '超级用户'), ('总仓库', '南仓', '2026-01-11', 3, 5, 'QB', '超级用户'), "
                 "('总仓库', '南仓', '2026-01-12', 4, 5, 'QB', '超级用户'), ('北仓', '南仓', '2026-01-13', 1, 5, 'QB', '超级用户')");
        openWindow();
        db->show();
        for (const bool hidden : { false, true }) {
            db->HidePrices = hidden;
            db->AllRecordsClick();
            QVERIFY(db->Grid->selectedRows().isEmpty());
            // PurchaseMode is set to 1 beforehand, so that the printing is seen to reset it to 0.
            fpreview().PurchaseMode = 1;
            QSet<qlonglong> chosen;
            if (clicked >= 0) {
                clickRow(db->Grid, clicked);
                for (int row : withCtrl)
                    clickRow(db->Grid, row, Qt::ControlModifier);
                for (const QVariant &id : db->Grid->selectedValues("id"))
                    chosen.insert(id.toLongLong());
            }
            QSet<qlonglong> ids;
            {
                ModalAction look([&](QDialog *) {
                    const ReportDataSet &rows = fpreview().RMDBDataSet1;
                    for (int r : rows.visibleRows())
                        ids.insert(rows.valueAt(r, "id").toLongLong());
                });
                db->BillPrintClick();
            }
            QCOMPARE(ids.size(), printed);
            if (!chosen.isEmpty())
                QCOMPARE(ids, chosen);
            QCOMPARE(fpreview().PurchaseMode, 0);
            // The hidden case prints from the price-free template. Afterwards the data set and the
            // grid hold all four rows again.
            QVERIFY(fpreview().RMReport1.fileName().endsWith(hidden ? "/CKDBWDJ.chm" : "/CKDB.chm"));
            QCOMPARE(fpreview().RMDBDataSet1.visibleRows().size(), 4);
            QCOMPARE(db->Grid->rowCount(), 4);
            QVERIFY(Prompt::texts().isEmpty());
        }
    }

    // A bill that cannot be made says so and leaves the list whole; the designer writes no bill numbers either.
    void printFailureAndDesigner()
    {
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 商品编码, 经手人) VALUES "
                 "('总仓库', '北仓', '2026-01-10', 2, 'QB', 'a'), ('总仓库', '南仓', '2026-01-11', 3, 'QB', 'a')");
        openWindow();
        // An unreadable template is put in the home folder under the bill's name. Guard::run turns
        // the error into a single prompt that names the file, and both lists keep their two rows.
        QFile broken(f.home->file("CKDB.chm"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a template");
        broken.close();
        db->RowClick(1);
        // As the button runs it: the error reaches the user.
        Guard::run([this] { db->BillPrintClick(); });
        QCOMPARE(Prompt::texts().size(), 1);
        QVERIFY(Prompt::lastText().contains("CKDB.chm"));
        QCOMPARE(fpreview().RMDBDataSet1.visibleRows().size(), 2);
        QCOMPARE(db->Grid->rowCount(), 2);

        QFile::remove(f.home->file("CKDB.chm"));
        // SalesMode is set to 2 beforehand; after the designer is closed, both modes are 0.
        fpreview().SalesMode = 2;
        {
            ModalAnswerer close;
            db->BillDesignClick();
        }
        QCOMPARE(fpreview().SalesMode, 0);
        QCOMPARE(fpreview().PurchaseMode, 0);
    }

    // Under the restriction the bill, the designer's field list and its preview get the rows without
    // price and amount: a template that names them prints them empty.
    void billAndDesignerWithoutPrices()
    {
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品编码, 经手人) VALUES "
                 "('总仓库', '北仓', '2026-01-10', 3, 7.25, 'QB', '超级用户')");
        // A price-free bill redesigned to name the price and the amount.
        QFile priced(QCoreApplication::applicationDirPath() + "/templates/CKDB.chm");
        QVERIFY(priced.open(QIODevice::ReadOnly));
        QFile designed(f.home->file("CKDBWDJ.chm"));
        QVERIFY(designed.open(QIODevice::WriteOnly));
        designed.write(priced.readAll());
        designed.close();
        openWindow();
        const auto pricesIn = [](const QStringList &texts) {
            return texts.filter("7.25") + texts.filter("21.75");
        };
        for (const bool hidden : { false, true }) {
            db->HidePrices = hidden;
            db->AllRecordsClick();
            {
                PreviewReader preview;
                db->BillPrintClick();
                QCOMPARE(preview.count(), 1);
                QVERIFY(preview.texts().contains("3"));
                // With prices hidden, neither 7.25 nor 21.75 appears, and no zero total appears in
                // either case.
                QCOMPARE(pricesIn(preview.texts()).isEmpty(), hidden);
                // The total of the amount too.
                QCOMPARE(preview.texts().contains("0.00"), false);
            }

            QStringList fields;
            int previews = 0;
            {
                ModalAction design([&](QDialog *dialog) {
                    // The designer's field tree, and its own preview, must match the bill: price
                    // and amount are listed only when they are shown.
                    const auto *tree = dialog->findChild<QTreeWidget *>("Tree_fields");
                    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
                        fields << (*it)->text(0);
                    PreviewReader designPreview;
                    static_cast<ReportDesigner *>(dialog)->preview();
                    previews = designPreview.count();
                    QVERIFY(designPreview.texts().contains("3"));
                    QCOMPARE(pricesIn(designPreview.texts()).isEmpty(), hidden);
                }, "ReportDesigner");
                db->BillDesignClick();
            }
            QCOMPARE(previews, 1);
            QVERIFY(fields.contains("调拨数量"));
            QCOMPARE(fields.contains("调拨单价"), !hidden);
            QCOMPARE(fields.contains("调拨合计金额"), !hidden);
        }
        QVERIFY(Prompt::texts().isEmpty());
    }

    // The export holds the rows shown; without prices under the restriction, by the range's conditions.
    void exportWithAndWithoutPrices()
    {
        const QDate today = QDate::currentDate();
        // One transfer today with code 007, and one in 2001. Range item 2 then keeps only today's
        // row.
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品编码, 经手人) VALUES "
                 "('总仓库', '北仓', ?, 2, 5, '007', '超级用户'), ('总仓库', '南仓', '2001-01-11', 3, 5, 'QB', '超级用户')",
                 { today.toString("yyyy-MM-dd") });
        openWindow();
        QStringList opened;
        // The hook collects each exported file in place of opening it, and it is reset before the
        // checks.
        TOLEExcel::setTestHook(f.home->file("export"), [&](const QString &file) { opened << file; });
        db->AllRecordsClick();
        db->ExportClick();
        db->HidePrices = true;
        db->RangeItemClick(2);
        db->ExportClick();
        TOLEExcel::setTestHook(QString(), {});
        QCOMPARE(opened.size(), 2);
        const auto priced = XlsxRead::firstSheet(opened[0]);
        QCOMPARE(priced.value("B1").value, QString("仓库调拨"));
        QCOMPARE(priced.value("E3").value, QString("调拨单价"));
        // The headings are in row 3 and the data rows start at row 4. Both rows are there, in rows
        // 4 and 5, and no row 6.
        QVERIFY(priced.contains("A5") && !priced.contains("A6"));
        const auto bare = XlsxRead::firstSheet(opened[1]);
        QStringList headings;
        // Without prices only ten headings remain, so column K is empty. The code keeps its
        // leading zeros as 007.
        for (const char *c : { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K" })
            headings << bare.value(QString(c) + "3").value;
        QCOMPARE(headings, QStringList({ "调出仓库", "调入仓库", "调拨日期", "调拨数量", "商品大类", "商品名称", "商品规格", "商品编码",
                                         "经手人", "备注", "" }));
        QCOMPARE(bare.value("H4").value, QString("007"));
        QVERIFY(!bare.contains("A5"));
    }
};

QTEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
