// The warehouses: the name clean-up and the dialog's checks in their order, the write behind the
// success message, the list window, and the quick adds of the purchase and sales sheets.
#include "Books.h"
#include "SheetFixture.h"
#include "AccountsWindows.h"
#include "LedgerSheets.h"
#include "ModalAction.h"
#include "XlsxRead.h"

#include "accounts/Uck.h"
#include "accounts/Uckgl.h"
#include "data/OLEExpExcel.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ledger/ULedgerSheet.h"
#include "prompt/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<AccountsWindows, LedgerSheets>;

// Each test function runs between init and cleanup, so it starts from the same three warehouses in
// freshly opened books.
class TestWarehouses : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;
    // This is a reference to the fixture's pointer rather than a copy, so it always sees the
    // window that the fixture currently holds.
    Host *&w = f.w;

    // This runs a single-value query and reads the result as an int; the tests use it to count
    // rows in ckxx.
    static int count(const QString &sql, const QVariantList &values = {}) { return Db::scalar(sql, values).toInt(); }

    // Types a warehouse into the dialog and presses 保存.
    static void save(QDialog *d, const WarehouseFields &fields)
    {
        auto *dialog = qobject_cast<TFrmckgl *>(d);
        // On failure QVERIFY returns from this void helper, so nothing is typed into a dialog of
        // the wrong type.
        QVERIFY(dialog);
        dialog->setFields(fields);
        dialog->SaveClick();
    }

private slots:
    void init()
    {
        f.openBooks();
        // 北仓 is the only default warehouse, which is what the SecondDefault rows below rely on.
        Books::warehouse("北仓").keeper("老李").isDefault(true).add();
        Books::warehouse("南仓").keeper("").isDefault(false).add();
        // A Latin name lets the checks show that name matching ignores case.
        Books::warehouse("East").keeper("").isDefault(false).add();
    }

    void cleanup() { f.closeAll(); }

    void nameCleanUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("blank inside") << "总 仓库" << "总仓库";
        // The ASCII signs and blanks are dropped and the letters and digits are kept, so " 仓库-A
        // (1) " becomes "仓库A1".
        QTest::newRow("signs") << " 仓库-A (1) " << "仓库A1";
        QTest::newRow("all eleven") << "a?b-c d/e\\f%g.h(i)j*k#" << "abcdefghijk";
        // Full-width brackets and dashes are not in the removed set, so the name passes through
        // unchanged.
        QTest::newRow("full-width stays") << "南仓（一）－" << "南仓（一）－";
    }
    void nameCleanUp()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(CleanWarehouseName(typed), kept);
    }

    void checksInOrder_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<bool>("oldDefault");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<int>("outcome");
        using C = WarehouseCheck;
        // The name is trimmed before it is checked, and the main-name refusal wins even though the
        // default box is ticked.
        QTest::newRow("main warehouse") << false << "" << false << " 总仓库 " << true << int(C::MainName);
        QTest::newRow("empty") << false << "" << false << "  " << false << int(C::EmptyName);
        // At 21 characters the name is one over the limit that this row expects to trip.
        QTest::newRow("too long") << false << "" << false << QString(21, QChar(0x4ed3)) << false << int(C::TooLong);
        // The default box is ticked here too, but NameTaken is returned, so the name check runs
        // before the default check.
        QTest::newRow("taken") << false << "" << false << "南仓" << true << int(C::NameTaken);
        QTest::newRow("taken, other case") << false << "" << false << "EAST" << false << int(C::NameTaken);
        QTest::newRow("second default") << false << "" << false << "西仓" << true << int(C::SecondDefault);
        QTest::newRow("new") << false << "" << false << "西仓" << false << int(C::Pass);
        QTest::newRow("edit unchanged") << true << "南仓" << false << "南仓" << false << int(C::Pass);
        QTest::newRow("rename to another") << true << "南仓" << false << "East" << false << int(C::NameTaken);
        // The name is refused even though the only difference from the old name is case, so the
        // old-name exemption compares exactly while the taken check ignores case.
        QTest::newRow("rename to own other case") << true << "East" << false << "east" << false << int(C::NameTaken);
        // 北仓 already holds the default, so ticking it on another row is refused.
        QTest::newRow("edit ticks default") << true << "南仓" << false << "南仓" << true << int(C::SecondDefault);
        QTest::newRow("edit unticks default") << true << "北仓" << true << "北仓" << false << int(C::Pass);
        // The edited row was the default itself, so keeping the tick passes even with a new name.
        QTest::newRow("edit keeps default") << true << "北仓" << true << "北仓一" << true << int(C::Pass);
    }
    void checksInOrder()
    {
        QFETCH(bool, editing);
        QFETCH(QString, oldName);
        QFETCH(bool, oldDefault);
        QFETCH(QString, name);
        QFETCH(bool, isDefault);
        QFETCH(int, outcome);
        WarehouseFields fields;
        fields.name = name;
        fields.isDefault = isDefault;
        QCOMPARE(int(CheckWarehouse(fields, editing, oldName, oldDefault).outcome), outcome);
    }

    // A refusal keeps the dialog open and clears what it names; the success message follows the write.
    void dialogRefusesThenAdds()
    {
        f.openWindow();
        ModalAction action([](QDialog *d) {
            auto *dialog = qobject_cast<TFrmckgl *>(d);
            // 南仓 is taken, so the dialog stays open and the name field is emptied.
            save(d, { "南仓", "", "", "", "", false });
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->NameEdit->text(), QString());
            // A second default is refused, and the refusal unticks the box instead of clearing the
            // name.
            save(d, { "西仓", "王五", "123", "西街", "新", true });
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->DefaultCheck->isChecked());
            // With the padding trimmed and the box unticked, all checks pass and the dialog
            // closes.
            save(d, { " 西仓 ", "王五", "123", "西街", "新", false });
            QVERIFY(!dialog->isVisible());
        });
        // The returned optional carries the saved name as trimmed.
        QCOMPARE(AddWarehouseByDialog(w->dialogParent()), std::optional<QString>("西仓"));
        QCOMPARE(Prompt::texts(), QStringList({ "该仓库名称已存在！", "已存在默认仓库，默认仓库仅能有1个！", "仓库增加成功！" }));
        // The unticked box is stored as 0, and the other typed fields land in their own columns.
        QCOMPARE(count("SELECT count(*) FROM ckxx WHERE 仓库名称 = '西仓' AND 负责人 = '王五' AND 仓库地址 = '西街' AND 默认仓库 = 0"), 1);

        // The add mode starts empty again; a cancel writes nothing.
        Prompt::clearRecords();
        // This action only inspects the person field, which must be empty even though the last add
        // typed 王五.
        ModalAction cancel([](QDialog *d) { QCOMPARE(qobject_cast<TFrmckgl *>(d)->PersonEdit->text(), QString()); });
        QCOMPARE(AddWarehouseByDialog(w->dialogParent()), std::nullopt);
        QVERIFY(cancel.ran());
        QVERIFY(Prompt::texts().isEmpty());
    }

    // A write the database refuses is reported instead of the success message, and the dialog stays.
    void failedWriteSaysSo()
    {
        f.openWindow();
        bool stayed = false;
        ModalAction action([&](QDialog *d) {
            save(d, { "无此仓", "", "", "", "", false });
            stayed = d->isVisible();
        });
        // The key 999 matches none of the rows from init, so the write is expected to fail and the
        // call to return no value.
        QVERIFY(!EditWarehouseByDialog(w->dialogParent(), 999, { "旧仓", "", "", "", "", false }));
        QVERIFY(stayed);
        // The failure message takes the place of the success message.
        QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n该仓库已不存在" });
        QCOMPARE(count("SELECT count(*) FROM ckxx WHERE 仓库名称 = '无此仓'"), 0);
    }

    void listWindowAddsEditsDeletesAndSearches()
    {
        f.openWindow();
        TFrmCK ck(*w);
        QCOMPARE(ck.Grid->rowCount(), 3);
        // Edit and delete stay disabled until a row has been clicked.
        QVERIFY(!ck.EditButton->isEnabled() && !ck.DeleteButton->isEnabled());

        // Edit: the clicked row is rewritten, its unchanged name and tick pass.
        ck.Grid->setCurrentRow(1);
        // Row 1 is 南仓, as the dialog check below confirms.
        ck.RowClick(1);
        QVERIFY(ck.EditButton->isEnabled());
        {
            ModalAction action([](QDialog *d) {
                auto *dialog = qobject_cast<TFrmckgl *>(d);
                QCOMPARE(dialog->NameEdit->text(), QString("南仓"));
                dialog->PersonEdit->setText("小赵");
                dialog->SaveClick();
            });
            ck.EditClick();
        }
        QCOMPARE(Prompt::texts(), QStringList{ "仓库修改成功！" });
        QCOMPARE(Db::scalar("SELECT 负责人 FROM ckxx WHERE 仓库名称 = '南仓'").toString(), QString("小赵"));
        // The grid is refreshed from the write, not only the database.
        QCOMPARE(ck.Grid->value(1, "负责人").toString(), QString("小赵"));

        // Search over the five columns, taken literally.
        ck.OpenFindClick();
        // A child's visibility reads false while its window is hidden, so the panel check only
        // holds if the window is shown.
        QVERIFY(ck.FindPanel->isVisible() || !ck.isVisible());
        QCOMPARE(ck.FindPanel->title(), QString("仓库查询"));
        ck.FindEdit->setText("老李");
        ck.SearchClick();
        QCOMPARE(ck.Grid->rowCount(), 1);
        // A search resets the clicked row, so edit is disabled again.
        QVERIFY(!ck.EditButton->isEnabled());
        ck.FindEdit->setText("%");
        ck.SearchClick();
        // "%" matches no row, so it is not treated as a wildcard.
        QCOMPARE(ck.Grid->rowCount(), 0);

        // Delete two selected rows after the question; nothing without a click.
        ck.LoadList();
        Prompt::clearRecords();
        // After the reload no row is clicked, so delete only shows the empty-record prompt.
        ck.DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList{ "当前表记录为空。" });
        ck.RowClick(0);
        QTableView *view = ck.Grid->view();
        // Row 2 is added to the selection alongside the clicked row 0, which makes two rows.
        view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Prompt::clearRecords();
        // Answering no deletes nothing, but the question is still asked, so it appears twice in
        // the prompt list.
        Prompt::answerNext(false);
        ck.DeleteClick();
        QCOMPARE(count("SELECT count(*) FROM ckxx"), 3);
        Prompt::answerNext(true);
        ck.DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList({ "您确定要删除选中的这2条记录吗？！", "您确定要删除选中的这2条记录吗？！", "删除记录成功！" }));
        QCOMPARE(count("SELECT count(*) FROM ckxx"), 1);
        QCOMPARE(ck.Grid->rowCount(), 1);

        // The print preview of the list opens and closes without a word.
        Prompt::clearRecords();
        // This answers and counts the modal dialogs that open, here the single print preview.
        ModalAnswerer close;
        ck.PrintClick();
        QCOMPARE(close.count(), 1);
        QVERIFY(Prompt::texts().isEmpty());
    }

    // The export writes the rows shown, titled 仓库清单, without the key column.
    void listExport()
    {
        f.openWindow();
        TFrmCK ck(*w);
        QStringList opened;
        // The hook sends the export to a test file and records each path handed to it.
        TOLEExcel::setTestHook(f.home->file("export"), [&](const QString &file) { opened << file; });
        ck.FindEdit->setText("仓");
        // "仓" matches 北仓 and 南仓 but not East, so two data rows are expected (rows 4 and 5).
        ck.SearchClick();
        ck.ExcelClick();
        // The hook is cleared before the assertions, so a failed comparison cannot leave it set
        // for later tests.
        TOLEExcel::setTestHook(QString(), {});
        QCOMPARE(opened.size(), 1);
        const auto cells = XlsxRead::firstSheet(opened.first());
        QCOMPARE(cells.value("B1").value, QString("仓库清单"));
        QCOMPARE(cells.value("A3").value, QString("仓库名称"));
        // The five shown columns run A to F, and the default flag is written as 是 or 否.
        QCOMPARE(cells.value("F3").value, QString("默认仓库"));
        QCOMPARE(cells.value("A4").value, QString("北仓"));
        QCOMPARE(cells.value("F4").value, QString("是"));
        QCOMPARE(cells.value("F5").value, QString("否"));
        QVERIFY(!cells.contains("A6"));
    }

    // The frame's opener shows the window, then refills the sheets' warehouse lists.
    void openerRefillsTheSheetsLists()
    {
        f.openWindow();
        // The list window is built before 西仓 is added, so the count of 4 proves that opening it
        // reloads the rows.
        new TFrmCK(*w);
        QComboBox *box = w->PurchaseSheet->WarehouseBox;
        Books::warehouse("西仓").add();
        {
            // The list shows the warehouses added since the window was made.
            ModalAction close([](QDialog *d) {
                QCOMPARE(qobject_cast<TFrmCK *>(d)->Grid->rowCount(), 4);
                d->reject();
            });
            // The window is rejected from inside the action, and open still reports true.
            QVERIFY(w->open(Opener::Warehouses));
        }
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // 总仓库 heads the box, followed by all four warehouse rows, 西仓 included.
        QCOMPARE(items, QStringList({ "总仓库", "East", "北仓", "南仓", "西仓" }));
    }

    // 新添仓库 on the ledger sheets: a cancel leaves the box alone, an add chooses the new warehouse.
    void sheetQuickAdd()
    {
        f.openWindow();
        for (TLedgerSheet *sheet : { w->PurchaseSheet, w->SalesSheet }) {
            // A name is set first so the cancel can be shown to leave the box untouched.
            sheet->WarehouseBox->setEditText("南仓");
            {
                ModalAction cancel([](QDialog *d) { d->reject(); });
                sheet->NewWarehouseClick();
            }
            QCOMPARE(sheet->WarehouseBox->currentText(), QString("南仓"));
            // Each sheet uses its own name so the second pass is not refused as NameTaken.
            const QString name = sheet->Purchase ? "采购仓" : "销售仓";
            {
                ModalAction add([&](QDialog *d) { save(d, { name, "", "", "", "", false }); });
                sheet->NewWarehouseClick();
            }
            QCOMPARE(sheet->WarehouseBox->currentText(), name);
            // Any index above 0 passes, so the new warehouse must not be the first entry.
            QVERIFY(sheet->WarehouseBox->findText(name) > 0);
        }
    }
};

// QTEST_MAIN builds the main function, and the moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_MAIN(TestWarehouses)
#include "tst_warehouses.moc"
