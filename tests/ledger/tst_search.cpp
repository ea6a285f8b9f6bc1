// The search panels of the ledger sheets and the period selector with its conditions.
#include "Books.h"
#include "SheetFixture.h"
#include "LedgerSheets.h"
#include "StockSheets.h"
#include "TypedText.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ledger/ULedgerSheet.h"
#include "ledger/ULedgerSearch.h"
#include "data/UPeriodSelector.h"
#include "prompt/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Returns the "id" column of every grid row, sorted ascending, so that each expected list can be
// written in id order whatever order the grid shows; an empty grid gives an empty list.
QList<int> ids(DataGrid *grid)
{
    QList<int> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, "id").toInt();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<LedgerSheets, StockSheets>;

// Each slot works on a fresh set of books filled in init and on the purchase sheet of a new
// window, with the find panel open and set to all time; cleanup closes everything again.
class TestSearch : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;
    // A reference to the fixture's pointer, not a copy, because openWindow in init sets f.w only
    // after the class is built; a copy would stay null.
    Host *&w = f.w;
    TLedgerSheet *p = nullptr;

private slots:
    // The dates are chosen to sit on edges: row 2 late on 30 September, rows 4 and 5 on either
    // side of the new year. Row 6 is a purchase return, which no plain purchase search lists (see
    // "all time" below).
    void init()
    {
        f.openBooks();
        // ids 1..6
        Books::buy().product("文具", "铅笔", "HB", "QB").price(1).qty(10).total(10).paid(10).owed(0).partner("晨光").by("张三").on("2015-09-08").note("").bill("").add();
        // Row 2 alone carries a warehouse, a note and a bill number, so each of those conditions
        // should find only it.
        Books::buy().product("文具", "铅笔", "2B", "QB").price(1).qty(5).total(5).paid(0).owed(5).partner("晨光").by("李四").on("2015-09-30 18:00:00").warehouse("东仓").note("加急").bill("2150930001").add();
        // The partner's quote and percent sign must be matched as plain characters by the partner
        // condition.
        Books::buy().product("文具", "橡皮", "大", "XP").price(1).qty(3).total(3).paid(3).owed(0).partner("O'Neil 100%").by("张三").on("2015-10-01").note("").bill("").add();
        Books::buy().product("饮料", "可乐", "", "KL").price(2).qty(4).total(8).paid(8).owed(0).partner("可口").by("张三").on("2015-12-31").note("").bill("").add();
        Books::buy().product("饮料", "可乐", "", "KL").price(2).qty(6).total(12).paid(12).owed(0).partner("可口").by("张三").on("2016-01-01").note("").bill("").add();
        Books::purchaseReturn().product("文具", "铅笔", "HB", "QB").price(1).qty(2).total(2).paid(0).owed(2).partner("晨光").by("张三").on("2015-09-20").note("").bill("").add();
        f.openWindow();
        p = w->PurchaseSheet;
        p->OpenFindClick();
        // Every slot starts with no period limit; clearing the prompts drops the messages left by
        // filling the books.
        p->FindPanel->Period->setItem(TPeriodSelector::AllTime);
        Prompt::clearRecords();
    }

    void cleanup() { f.closeAll(); }

    // The item numbers follow the selector's order: 0 day, 1 month, 2 year, 3 range, 4 all time.
    // In September 2015 row 6 is dated within the month, yet only 1 and 2 are found because it is
    // a return. December 2015 excludes row 5, since the month ends before 2016-01-01. A range
    // whose end comes before its start finds nothing.
    void periods_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("a");   // day, month or year, or from
        QTest::addColumn<QString>("b");   // year of the month, or to
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("day") << 0 << "2015-09-08" << "" << QList<int>{ 1 };
        QTest::newRow("month, time of day counts") << 1 << "9" << "2015" << QList<int>{ 1, 2 };
        QTest::newRow("December") << 1 << "12" << "2015" << QList<int>{ 4 };
        QTest::newRow("year") << 2 << "2016" << "" << QList<int>{ 5 };
        QTest::newRow("range") << 3 << "2015-09-30" << "2015-10-01" << QList<int>{ 2, 3 };
        QTest::newRow("range backwards") << 3 << "2015-10-01" << "2015-09-30" << QList<int>{};
        QTest::newRow("all time") << 4 << "" << "" << QList<int>{ 1, 2, 3, 4, 5 };
    }

    void periods()
    {
        QFETCH(int, item);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QList<int>, found);
        TPeriodSelector *s = p->FindPanel->Period;
        s->setItem(item);
        // Only the boxes of the chosen item are filled. For a year, the year text goes into
        // MonthBox, the same box combinedAndModes fills for ByYear.
        if (item == 0)
            s->DayEdit->setDate(QDate::fromString(a, "yyyy-MM-dd"));
        if (item == 1 || item == 2)
            s->MonthBox->setEditText(a);
        if (item == 1)
            s->YearBox->setEditText(b);
        if (item == 3) {
            s->FromEdit->setDate(QDate::fromString(a, "yyyy-MM-dd"));
            s->ToEdit->setDate(QDate::fromString(b, "yyyy-MM-dd"));
        }
        // A finished search titles the total line as a search result and hides the panel.
        p->SearchClick();
        QCOMPARE(ids(p->Grid), found);
        QCOMPARE(p->ListBox->title(), QStringLiteral("查询结果合计"));
        QVERIFY(p->FindPanel->isHidden());
    }

    // A day is read from what is typed or pasted as a whole, full-width digits as plain ones; a text
    // that is no day is refused by its box's name, stays in the box, and nothing is searched.
    void typedDates_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("from");     // the day, or from
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QList<int>>("found");
        QTest::addColumn<QString>("refusal");  // the box's name and its text; empty when searched
        QTest::newRow("day") << 0 << "2015-09-08" << "" << false << QList<int>{ 1 } << "";
        QTest::newRow("day, full width") << 0 << "２０１５－０９－０８" << "" << false << QList<int>{ 1 } << "";
        QTest::newRow("day, full width pasted") << 0 << "２０１５－０９－０８" << "" << true << QList<int>{ 1 } << "";
        QTest::newRow("day, eight digits") << 0 << "20150908" << "" << false << QList<int>{ 1 } << "";
        QTest::newRow("day, slashes") << 0 << "2015/9/8" << "" << false << QList<int>{ 1 } << "";
        QTest::newRow("30 February") << 0 << "2026-02-30" << "" << false << QList<int>{} << "日期“2026-02-30”";
        QTest::newRow("month 13") << 0 << "2026/13/45" << "" << false << QList<int>{} << "日期“2026/13/45”";
        QTest::newRow("eight digits, month 13") << 0 << "20261301" << "" << true << QList<int>{} << "日期“20261301”";
        QTest::newRow("letters") << 0 << "abc" << "" << false << QList<int>{} << "日期“abc”";
        QTest::newRow("range") << 3 << "2015-09-30" << "２０１５－１０－０１" << false << QList<int>{ 2, 3 } << "";
        QTest::newRow("range, from") << 3 << "2015-09-31" << "2015-10-01" << false << QList<int>{} << "起始日期“2015-09-31”";
        QTest::newRow("range to the last day") << 3 << "2015-09-30" << "9999-12-31" << false << QList<int>{ 2, 3, 4, 5 } << "";
        QTest::newRow("range, to") << 3 << "2015-09-30" << "2015-1001" << false << QList<int>{} << "截止日期“2015-1001”";
    }

    void typedDates()
    {
        QFETCH(int, item);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, paste);
        QFETCH(QList<int>, found);
        QFETCH(QString, refusal);
        // A range is shown first so that a refused search can be checked against what the grid
        // held before it. The panel is opened again afterwards.
        p->RangeItemClick(0);
        const QList<int> before = ids(p->Grid);
        p->OpenFindClick();
        TPeriodSelector *s = p->FindPanel->Period;
        s->setItem(item);
        // Each box as the clerk fills it: all of it chosen, then typed or pasted over, then left.
        const auto enter = [paste](DateBox *box, const QString &text) {
            box->selectAll();
            if (paste)
                pasteText(box, text);
            else
                typeText(box, text);
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(box, &out);
        };
        enter(item == 0 ? s->DayEdit : s->FromEdit, from);
        if (item == 3)
            enter(s->ToEdit, to);
        // Only prompts raised by this search should count; typing may already have left some.
        Prompt::clearRecords();
        p->FindPanel->SearchButton->click();
        if (refusal.isEmpty()) {
            QVERIFY2(Prompt::texts().isEmpty(), qPrintable(Prompt::texts().join('|')));
            QCOMPARE(ids(p->Grid), found);
            return;
        }
        // The refusal gives today's date as its example, so the expected text is built from the
        // current date rather than a fixed one.
        QCOMPARE(Prompt::texts(), QStringList{ refusal + "输入有误,应为合法的日期值,如" + QDate::currentDate().toString("yyyy-MM-dd") });
        QCOMPARE(ids(p->Grid), before);
        QVERIFY(!p->FindPanel->isHidden());
        // What was typed stays to be mended.
        QVERIFY(refusal.contains("“" + (item == 0 ? s->DayEdit : refusal.startsWith("起始") ? s->FromEdit : s->ToEdit)->typedText() + "”"));
    }

    // Up and Down step the part of the date the cursor stands in.
    void dayBoxStepsThePartAtTheCursor()
    {
        DateBox *box = p->FindPanel->Period->DayEdit;
        box->setDate(QDate(2015, 9, 8));
        box->setFocus();
        // The cursor positions in "2015-09-08" fall in the day (9), the month (6) and the year
        // (2). Up steps 09-08 to 09-09, then the month to 2015-10-09, then the year to 2016-10-09.
        // Down with the cursor still in the year brings it back to 2015-10-09.
        for (const auto &[at, shown] : { std::pair{ 9, "2015-09-09" }, std::pair{ 6, "2015-10-09" }, std::pair{ 2, "2016-10-09" } }) {
            box->findChild<QLineEdit *>()->setCursorPosition(at);
            QTest::keyClick(box, Qt::Key_Up);
            QCOMPARE(box->date().toString("yyyy-MM-dd"), QString::fromLatin1(shown));
        }
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->date(), QDate(2015, 10, 9));
    }

    // Month 13 and a year written in Chinese numerals both throw AppError before any query runs.
    // The grid and its total title stay as the range search left them.
    void wrongMonthChangesNothing()
    {
        p->RangeItemClick(0);
        const int before = p->Grid->rowCount();
        p->FindPanel->Period->setItem(TPeriodSelector::ByMonth);
        p->FindPanel->Period->MonthBox->setEditText("13");
        QVERIFY_THROWS_EXCEPTION(AppError, p->SearchClick());
        p->FindPanel->Period->MonthBox->setEditText("9");
        p->FindPanel->Period->YearBox->setEditText("二〇一五");
        QVERIFY_THROWS_EXCEPTION(AppError, p->SearchClick());
        QCOMPARE(p->Grid->rowCount(), before);
        QCOMPARE(p->ListBox->title(), QStringLiteral("全部采购进货记录合计"));
    }

    void endOfPeriod()
    {
        TPeriodSelector *s = p->FindPanel->Period;
        s->setItem(TPeriodSelector::ByMonth);
        s->MonthBox->setEditText("12");
        s->YearBox->setEditText("2015");
        SqlConditions where;
        // For December 2015 the end condition is the first day of the next month, taken
        // exclusively, so the bound crosses into 2016-01-01.
        s->addPeriodEndCondition(where, "D");
        QCOMPARE(where.parts, QStringList{ "D < ?" });
        QCOMPARE(where.values, QVariantList{ "2016-01-01" });
        // The year lists come from the rows without reading them all.
        QCOMPARE(TPeriodSelector::YearsOf({ { "ypRk", "入库日期" } }), QStringList({ "2015", "2016" }));
    }

    // Each field is the object name of a combo box or line edit on the sheet. "2b" finding "2B"
    // shows matching ignores case. "%" finding only row 3 shows the percent sign is taken
    // literally. "0930" finds part of the bill number 2150930001.
    void conditions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("class") << "Com_productClass1" << "饮" << QList<int>{ 4, 5 };
        QTest::newRow("name") << "Com_product1" << "笔" << QList<int>{ 1, 2 };
        QTest::newRow("specification") << "Com_model1" << "2b" << QList<int>{ 2 };
        QTest::newRow("code") << "Com_number1" << "X" << QList<int>{ 3 };
        QTest::newRow("partner with quote and percent") << "Com_Ghs1" << "O'Neil 100%" << QList<int>{ 3 };
        QTest::newRow("percent is no wildcard") << "Com_Ghs1" << "%" << QList<int>{ 3 };
        QTest::newRow("operator") << "Com_jhr1" << "李" << QList<int>{ 2 };
        QTest::newRow("note") << "BZCG" << "急" << QList<int>{ 2 };
        QTest::newRow("bill number") << "edcgdjh" << "0930" << QList<int>{ 2 };
        QTest::newRow("warehouse") << "Com_ck1" << "东仓" << QList<int>{ 2 };
    }

    void conditions()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        // Combo boxes are tried first; any other named field is taken to be a line edit.
        if (auto *box = p->findChild<QComboBox *>(field))
            box->setEditText(text);
        else
            p->findChild<QLineEdit *>(field)->setText(text);
        p->SearchClick();
        QCOMPARE(ids(p->Grid), found);
    }

    // Unpaid rows with returns shown are row 2 (owes 5) and the return row 6 (owes 2). Adding the
    // class 文具, the partner 晨光 and the year 2015 narrows nothing, since both rows match all three.
    void combinedAndModes()
    {
        // Unpaid rows only, with returns shown too: the return holds arrears as well.
        p->FindPanel->ArrearsOnly->setChecked(true);
        p->FindPanel->GoodsAndReturns->setChecked(true);
        p->SearchClick();
        QCOMPARE(ids(p->Grid), (QList<int>{ 2, 6 }));
        p->FindPanel->ClassBox->setEditText("文具");
        p->FindPanel->PartnerBox->setEditText("晨光");
        p->FindPanel->Period->setItem(TPeriodSelector::ByYear);
        p->FindPanel->Period->MonthBox->setEditText("2015");
        p->SearchClick();
        QCOMPARE(ids(p->Grid), (QList<int>{ 2, 6 }));

        // In return mode only returns, shown positive; the unpaid box does not count there.
        w->open(Opener::PurchaseReturn);
        p->OpenFindClick();
        p->SearchClick();
        QCOMPARE(ids(p->Grid), QList<int>{ 6 });
        QCOMPARE(p->Grid->value(0, "退货数量").toDouble(), 2.0);
    }

    // A row added after a search, if it matches that search, joins the result list as id 7. The
    // title stays that of a search result.
    void addAfterASearchKeepsIt()
    {
        p->FindPanel->PartnerBox->setEditText("可口");
        p->SearchClick();
        QCOMPARE(ids(p->Grid), (QList<int>{ 4, 5 }));
        p->PartnerBox->setEditText("可口");
        p->ClassBox->setEditText("饮料");
        p->ProductBox->setEditText("可乐");
        p->ModelBox->setEditText("");
        p->CodeBox->setEditText("KL");
        p->PriceEdit->setText("2");
        p->AddClick();
        QCOMPARE(Prompt::texts(), QStringList{ "进货登记成功！" });
        QCOMPARE(p->ListBox->title(), QStringLiteral("查询结果合计"));
        QCOMPARE(ids(p->Grid), (QList<int>{ 4, 5, 7 }));
    }

    // The panel's list is headed by 所有仓库 and the entry box's by 总仓库. A refill keeps each box's
    // head and its current choice. The names then come in the order checked below, not in the
    // order they were added.
    void warehouseListsRefilledKeepTheirHeadAndChoice()
    {
        Books::warehouse("东仓").add();
        Books::warehouse("西仓").add();
        p->SearchClick();
        // Taken while the panel is set to every warehouse, to compare with the search after the
        // refill.
        const QList<int> everyWarehouse = ids(p->Grid);
        QVERIFY(everyWarehouse.contains(2));   // the one row of 东仓
        p->WarehouseBox->setEditText("西仓");
        w->StockSheet->FindWarehouseBox->setEditText("东仓");
        Books::warehouse("北仓").add();

        // As when the warehouse window closes.
        w->RefillWarehouseLists();
        const auto items = [](QComboBox *box) {
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
            return out;
        };
        QCOMPARE(items(p->FindPanel->WarehouseBox), QStringList({ "所有仓库", "总仓库", "东仓", "北仓", "西仓" }));
        QCOMPARE(p->FindPanel->WarehouseBox->currentText(), QStringLiteral("所有仓库"));
        QCOMPARE(items(w->StockSheet->FindWarehouseBox).value(0), QStringLiteral("所有仓库"));
        QCOMPARE(w->StockSheet->FindWarehouseBox->currentText(), QStringLiteral("东仓"));
        QCOMPARE(items(p->WarehouseBox), QStringList({ "总仓库", "东仓", "北仓", "西仓" }));
        QCOMPARE(p->WarehouseBox->currentText(), QStringLiteral("西仓"));
        // The sales sheet's entry box has the same four entries as the purchase entry box: its
        // head and three warehouses.
        QCOMPARE(w->SalesSheet->WarehouseBox->count(), 4);

        // The next search still takes every warehouse.
        p->SearchClick();
        QCOMPARE(ids(p->Grid), everyWarehouse);
    }

    // With Nockqtyhright set, opening the panel fixes the operator to the user's display name and
    // disables the box. Clearing its text still searches only 李四's row 2.
    void ownRecordsOnly()
    {
        w->S.R.Nockqtyhright = true;
        w->S.UserDisplayName = "李四";
        p->FindPanel->hide();
        p->OpenFindClick();
        QCOMPARE(p->FindPanel->OperatorBox->currentText(), QStringLiteral("李四"));
        QVERIFY(!p->FindPanel->OperatorBox->isEnabled());
        p->FindPanel->OperatorBox->setEditText("");
        p->SearchClick();
        QCOMPARE(ids(p->Grid), QList<int>{ 2 });
    }

    // LevelClick(0) fills the products of the typed class, and LevelClick(1) fills the next level
    // for the typed product.
    void productListsOfThePanel()
    {
        p->FindPanel->ClassBox->setEditText("饮料");
        p->FindPanel->LevelClick(0);
        QCOMPARE(p->FindPanel->ProductBox->count(), 1);
        p->FindPanel->ProductBox->setEditText("可乐");
        p->FindPanel->LevelClick(1);
        // One empty specification: its codes come at once, the code box stays empty.
        QCOMPARE(p->FindPanel->CodeBox->count(), 1);
        QCOMPARE(p->FindPanel->CodeBox->itemText(0), QStringLiteral("KL"));
        QCOMPARE(p->FindPanel->CodeBox->currentText(), QString());
    }

    // Escape in a panel field hides the panel, and F5 in the sheet's count box opens it again. F5
    // in the panel's code box runs the search: code KL finds rows 4 and 5 and fills in its class.
    void panelKeys()
    {
        p->RangeItemClick(0);
        p->OpenFindClick();
        QVERIFY(!p->FindPanel->isHidden());
        QTest::keyClick(p->FindPanel->NoteEdit, Qt::Key_Escape);
        QVERIFY(p->FindPanel->isHidden());
        QTest::keyClick(p->CountEdit, Qt::Key_F5);
        QVERIFY(!p->FindPanel->isHidden());
        p->FindPanel->CodeBox->setEditText("KL");
        QTest::keyClick(p->FindPanel->CodeBox, Qt::Key_F5);
        QCOMPARE(ids(p->Grid), (QList<int>{ 4, 5 }));
        QCOMPARE(p->FindPanel->ClassBox->currentText(), QStringLiteral("饮料"));   // the code brought its class
    }
};

// QTEST_MAIN creates a full application object, which these widget sheets need.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
