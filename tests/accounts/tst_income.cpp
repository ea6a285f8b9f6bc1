// The income and expense sheet and the activity windows: the sign rule, the partner added with
// its entry in one transaction, edits and deletes of the chosen rows only, the query panel and
// the (name, type) rule of activities.
#include "Books.h"
#include "TestBooks.h"

#include "HostDouble.h"
#include "TypedText.h"
#include "accounts/UBusinessProfit.h"
#include "accounts/UFrmWLDW.h"
#include "accounts/UHdlx.h"
#include "accounts/UIncome.h"
#include "accounts/UIncomeSheet.h"
#include "accounts/UPartnerSheet.h"
#include "data/UPeriodSelector.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// Drives the income and expense sheet through a host window double. Each test slot gets fresh
// books from init, and openAs swaps in a new host and sheet, so a test that reopens as another
// user must not keep pointers from before the reopen.
class TestIncome : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    // The test owns this host window, and openAs and cleanup delete it. The sheets built on its
    // pages are not deleted separately here.
    HostDouble *w = nullptr;
    // Points at the sheet built by the latest openAs, and is only valid until the next openAs or
    // cleanup deletes the host.
    TIncomeSheet *sheet = nullptr;

    // Deletes any earlier host first so that only one is live. It builds the partner sheet on its
    // page as well, without keeping a pointer, opens the income sheet, and then clears the prompt
    // log so prompts raised while opening never reach a later say.
    void openAs(const QString &user)
    {
        delete w;
        w = new HostDouble(user);
        new TPartnerSheet(*w, w->page(Page::Partners));
        sheet = new TIncomeSheet(*w, w->page(Page::Income));
        w->show();
        w->open(Opener::IncomeExpense);
        Prompt::clearRecords();
    }

    // Compares every prompt raised since the last clear, in order, with the expected texts, then
    // clears the log. Each call therefore checks only the steps since the previous say or openAs.
    // A failed compare returns from this helper only.
    void say(const QStringList &expected)
    {
        QCOMPARE(Prompt::texts(), expected);
        Prompt::clearRecords();
    }

    // Both arguments are pasted into the SQL text as they are, so callers quote their own
    // literals. For example, count("zjsz", "1") counts every entry.
    int count(const QString &table, const QString &where)
    {
        return Db::scalar("SELECT count(*) FROM " + table + " WHERE " + where).toInt();
    }

    // Sets the edit text of the boxes rather than picking an item. This lets an activity or
    // partner that is absent from the lists be entered, surrounding spaces included.
    void type(const QString &activity, const QString &partner, const QString &amount)
    {
        sheet->ActivityBox->setEditText(activity);
        sheet->PartnerBox->setEditText(partner);
        sheet->AmountEdit->setText(amount);
    }

    // Fetches every row before the scan so that rows not yet loaded are found too. Values are
    // compared as QVariants, which is why amounts are passed as doubles such as -100.0. Returns -1
    // when no row matches.
    int rowOf(const QString &field, const QVariant &value)
    {
        DataGrid *g = sheet->Grid;
        g->fetchAll();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->value(r, field) == value)
                return r;
        return -1;
    }

    // Moves the cursor and then calls RowClick, as a mouse click would. A -1 from rowOf fails the
    // test here instead of clicking a missing row.
    void click(int row)
    {
        QVERIFY(row >= 0);
        sheet->Grid->setCurrentRow(row);
        sheet->RowClick(row);
    }

    // Returns the values of one field down the whole grid, in the grid's order, after fetching all
    // rows.
    QStringList column(const QString &field)
    {
        QStringList values;
        sheet->Grid->fetchAll();
        for (int r = 0; r < sheet->Grid->rowCount(); ++r)
            values << sheet->Grid->value(r, field).toString();
        return values;
    }

private slots:
    // Seeds one partner of kind '1' and four entries: expenses of 3000 and 500 and incomes of 800
    // and 200. The sheet's sum is therefore -3000 - 500 + 800 + 200 = -2500. Only the 3000 expense
    // has 张三 as its handler.
    void init()
    {
        home = std::make_unique<TestBooks>();
        Books::partner("物业公司", "1").add();
        Books::expense("员工工资(经营支出)", 3000).on("2024-05-02").partner("").by("张三").warehouse("总仓库").note("").add();
        Books::expense("员工工资(经营支出)", 500).on("2024-05-20").partner("").by("超级用户").warehouse("总仓库").note("").add();
        Books::income("经营鼓励资金(经营收入)", 800).on("2024-05-21").partner("O'Brien").by("超级用户").warehouse("一号仓库").note("").add();
        Books::income("银行存款(银行存入)", 200).on("2024-06-01").partner("").by("超级用户").warehouse("总仓库").note("").add();
        // The rights columns give zhang (named 张三) and ro different flags. ownRecordsOnly relies
        // on zhang, and the end of editChosenRow relies on ro, whose Noeditright is set.
        Db::exec("INSERT INTO userinfo (userId, userName, SZright, Noeditright, Nockqtyhright) VALUES "
                 "('zhang', '张三', 1, 0, 1), ('ro', '只读', 1, 1, 0)");
        openAs("超级用户");
    }

    // The host is deleted before the books it reads are reset.
    void cleanup()
    {
        delete w;
        w = nullptr;
        home.reset();
    }

    // Checks the sheet as it opens: prompt text in the activity box, the user's warehouse and
    // handler, all four seeded entries, and the query panel hidden.
    void prepared()
    {
        QCOMPARE(sheet->ActivityBox->currentText(), QStringLiteral("新增或选择活动名点右边放大镜"));
        QVERIFY(sheet->ActivityBox->findText("房租(经营支出)") >= 0);
        QCOMPARE(sheet->AmountEdit->text(), QStringLiteral("0"));
        QCOMPARE(sheet->WarehouseBox->currentText(), QStringLiteral("总仓库"));
        QCOMPARE(sheet->HandlerBox->currentText(), QStringLiteral("超级用户"));
        QCOMPARE(sheet->Grid->rowCount(), 4);
        // -2500 is the signed sum traced in init.
        QCOMPARE(sheet->Grid->footerText("金额"), QStringLiteral("-2500"));
        QVERIFY(sheet->QueryPanel->isHidden());
    }

    // 房租(经营支出) of 100 with a partner known only as a customer: -100 stored, a kind '3' partner added.
    void addExpense()
    {
        // The spaces around the activity are trimmed before it is stored, as the count below shows
        // with the bare name. F2 in the amount box adds the entry.
        type(" 房租(经营支出) ", "物业公司", "100");
        sheet->NoteEdit->setText("五月");
        QTest::keyClick(sheet->AmountEdit, Qt::Key_F2);
        say({ "登记成功！" });
        QCOMPARE(count("zjsz", "活动名称 = '房租(经营支出)' AND 金额 = -100 AND 往来单位 = '物业公司' AND 备注 = '五月' "
                               "AND 经手人 = '超级用户' AND 仓库 = '总仓库'"),
                 1);
        // 物业公司 was seeded as kind '1', so adding it as kind '3' gives that code two rows, one for
        // each kind.
        QCOMPARE(count("KhGHS", "Peocode = '物业公司' AND Peotype = '3'"), 1);
        QCOMPARE(count("KhGHS", "Peocode = '物业公司'"), 2);
        QVERIFY(sheet->PartnerBox->findText("物业公司") >= 0);
        // A successful add resets the amount box to 0.
        QCOMPARE(sheet->AmountEdit->text(), QStringLiteral("0"));
        // The row shows the amount typed.
        click(rowOf("金额", -100.0));
        // The row holds -100, yet the box shows 100: loading a row puts the typed, unsigned amount
        // back.
        QCOMPARE(sheet->AmountEdit->text(), QStringLiteral("100"));
        QCOMPARE(sheet->PartnerBox->currentText(), QStringLiteral("物业公司"));
        // A second entry for the same partner adds no second partner; the prompt text counts as income.
        type("新增或选择活动名点右边放大镜", "物业公司", "7.5");
        // The activity box still holds its prompt text, and that text is stored as an activity
        // name. The amount 7.5 keeps its sign.
        sheet->AddClick();
        say({ "登记成功！" });
        // There are still two rows for the code, because the partner added by the first entry is
        // not added again.
        QCOMPARE(count("KhGHS", "Peocode = '物业公司'"), 2);
        QCOMPARE(count("zjsz", "活动名称 = '新增或选择活动名点右边放大镜' AND 金额 = 7.5"), 1);
    }

    // Each row gives the activity, partner and amount typed, plus the single prompt expected.
    // Every row must leave the seeded data untouched.
    void addRefusals_data()
    {
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // Two blanks count as no activity.
        QTest::newRow("no activity") << "  " << "" << "1" << "活动名称不能为空！";
        QTest::newRow("empty amount") << "房租(经营支出)" << "" << "" << "金额有误,应为数字！";
        QTest::newRow("amount not a number") << "房租(经营支出)" << "" << "1.2.3" << "金额有误,应为数字！";
        // The partner and the entry stand or fall together.
        QTest::newRow("partner too long") << "房租(经营支出)" << QString(21, QChar(0x7269)) << "5" << "数据处理失败！\n简称的长度不能超过20个字符";
        // The row above types 21 copies of one character, one past the limit its message names.
        // For this row, addRefusals fills the note with 36 characters, one past 35, so the new
        // partner 新单位 must not be added either.
        QTest::newRow("note too long") << "房租(经营支出)" << "新单位" << "5" << "数据处理失败！\n备注的长度不能超过35个字符";
    }

    void addRefusals()
    {
        QFETCH(QString, activity);
        QFETCH(QString, partner);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        type(activity, partner, amount);
        // Only this data row fills the note; the other rows leave it empty.
        if (QByteArray(QTest::currentDataTag()) == "note too long")
            sheet->NoteEdit->setText(QString(36, 'x'));
        sheet->AddClick();
        say({ message });
        // Four entries and one partner are what init seeds, so a refusal writes neither the entry
        // nor a new partner.
        QCOMPARE(count("zjsz", "1"), 4);
        QCOMPARE(count("KhGHS", "1"), 1);
    }

    // The amount typed or pasted is stored alike: full-width forms as plain ones, an exponent, a
    // minus, a fifth decimal or an amount too long to print refused.
    void amountTypedOrPasted_data()
    {
        // stored is the amount expected in zjsz after the add, negated for this expense. 0.0 marks
        // a refused amount.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("stored");
        // Full-width digits and a full-width point read as 12.5, which is stored as -12.5 for the
        // expense.
        QTest::newRow("full-width") << "１２．５" << "登记成功！" << -12.5;
        // A mix of plain and full-width digits, with the ideographic full stop as the point, also
        // reads as 12.5.
        QTest::newRow("full stop and digits") << "1２。5" << "登记成功！" << -12.5;
        QTest::newRow("exponent") << "1e5" << "金额有误,应为数字！" << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << "金额有误,应为数字！" << 0.0;
        // Thirty digits exceed the twelve integer digits the message allows.
        QTest::newRow("thirty digits") << "123456789012345678901234567890" << "金额超出范围,整数部分最多12位！" << 0.0;
        // An expense is negated by the sheet; the box itself takes no minus.
        QTest::newRow("minus") << "－１２．５" << "金额输入有误,不能为负数！" << 0.0;
        // Five decimals exceed the four allowed, while the next row's four decimals are kept
        // exactly.
        QTest::newRow("five decimals") << "1.23456" << "金额输入有误,小数部分最多4位！" << 0.0;
        QTest::newRow("four decimals") << "1.2345" << "登记成功！" << -1.2345;
    }

    // Each text is entered twice, first key by key and then by paste. Both ways must give the same
    // prompt and the same stored amount.
    void amountTypedOrPasted()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(double, stored);
        for (const bool pasted : { false, true }) {
            // Clears the amount box and resets the activity before each way of entering.
            type("房租(经营支出)", "", "");
            sheet->AmountEdit->setFocus();
            if (pasted)
                pasteText(sheet->AmountEdit, text);
            else
                typeText(sheet->AmountEdit, text);
            sheet->AddClick();
            say({ message });
            // A refused amount leaves the four seeded entries, and an accepted one adds a fifth.
            QCOMPARE(count("zjsz", "1"), stored == 0 ? 4 : 5);
            // Removes the entry just added so the paste round starts again from four. For a
            // refused amount it deletes rows with amount 0, which no seeded entry has.
            Db::exec("DELETE FROM zjsz WHERE 金额 = ?", { stored });
        }
    }

    // 修改 rewrites the row that was clicked; right after the sheet opens nothing is chosen.
    void editChosenRow()
    {
        // Nothing is chosen after opening, so F4 in the amount box refuses to edit and writes
        // nothing.
        type("房租(经营支出)", "", "1");
        QTest::keyClick(sheet->AmountEdit, Qt::Key_F4);
        say({ "当前表记录为空。" });
        QCOMPARE(count("zjsz", "活动名称 = '房租(经营支出)'"), 0);

        // The summary beside the list follows an edit and a delete, for its own period.
        sheet->Summary->Period->setItem(TPeriodSelector::AllTime);
        // All time is chosen so the 2024 entries fall inside the summary's period whatever the
        // current date.
        sheet->Summary->QueryClick();
        const auto spent = [this] { return sheet->Summary->Grid->value(0, QStringLiteral("经营支出")).toDouble(); };
        // before is the 经营支出 sum on the summary's first row. The edit below, from 3000 to 3100,
        // must raise it by exactly 100.
        const double before = spent();
        click(rowOf("金额", -3000.0));
        QCOMPARE(sheet->AmountEdit->text(), QStringLiteral("3000"));
        // Moving the cursor to row 0 must not change which entry the edit rewrites. The checks
        // below find the 2024-05-02 entry rewritten and the 2024-06-01 entry unchanged.
        sheet->Grid->setCurrentRow(0);  // the cursor moves without a click
        sheet->AmountEdit->setText("3100");
        sheet->PartnerBox->setEditText("新单位");
        sheet->EditClick();
        say({ "修改成功！" });
        QCOMPARE(count("zjsz", "日期 = '2024-05-02' AND 金额 = -3100 AND 往来单位 = '新单位'"), 1);
        QCOMPARE(spent(), before + 100);
        QCOMPARE(count("zjsz", "日期 = '2024-06-01' AND 金额 = 200"), 1);
        // A new partner typed during an edit is added as kind '3', as it is with an add.
        QCOMPARE(count("KhGHS", "Peocode = '新单位' AND Peotype = '3'"), 1);

        // An entry deleted elsewhere since it was chosen is not rewritten, and its new partner is not added.
        click(rowOf("金额", 200.0));
        // The chosen entry is removed behind the sheet's back, so the edit finds no row to
        // rewrite. The whole edit fails, the partner included.
        Db::exec("DELETE FROM zjsz WHERE 金额 = 200");
        sheet->PartnerBox->setEditText("又一单位");
        sheet->EditClick();
        say({ "数据处理失败！\n这条记录已经不存在" });
        QCOMPARE(count("KhGHS", "Peocode = '又一单位'"), 0);

        // Edit and delete each refuse ro with their own prompt, and both buttons end up disabled.
        openAs("ro");
        click(0);
        sheet->EditClick();
        sheet->DeleteClick();
        say({ "您无此权限。", "您无此权限。" });
        QVERIFY(!sheet->EditButton->isEnabled() && !sheet->DeleteButton->isEnabled());
    }

    void deleteChosenRows()
    {
        // With nothing chosen yet, delete refuses.
        sheet->DeleteClick();
        say({ "当前表记录为空。" });
        click(rowOf("金额", 800.0));
        // A title sort keeps the chosen row chosen: the delete takes it, not the row the sort put first.
        for (const Qt::SortOrder order : { Qt::DescendingOrder, Qt::AscendingOrder })
            sheet->Grid->sortBy(QStringLiteral("金额"), order);
        // Both sorts ran after the click, and the 800 entry is still the only chosen value.
        QCOMPARE(sheet->Grid->selectedValues(QStringLiteral("金额")), QVariantList{ 800.0 });
        // Adds the 200 row to the selection, so two rows are chosen for the F3 delete.
        sheet->Grid->view()->selectionModel()->select(sheet->Grid->view()->model()->index(rowOf("金额", 200.0), 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The yes answer goes to the confirmation that the delete raises.
        Prompt::answerNext(true);
        QTest::keyClick(sheet->Grid->view(), Qt::Key_F3);
        say({ "您确定要删除选中的这2条记录吗？！", "删除记录成功！" });
        // The four seeded entries, less the two chosen, leave two.
        QCOMPARE(count("zjsz", "1"), 2);
        QCOMPARE(count("zjsz", "金额 IN (800, 200)"), 0);
        // Nothing shows chosen, as the next answer says.
        QCOMPARE(sheet->Grid->currentRow(), -1);
        QVERIFY(!sheet->EditButton->isEnabled() && !sheet->DeleteButton->isEnabled());
        // A second delete finds nothing chosen and removes nothing.
        sheet->DeleteClick();
        say({ "当前表记录为空。" });
        QCOMPARE(count("zjsz", "1"), 2);
    }

    // kind indexes KindItems; judging by the expected rows, 0 keeps incomes, 1 keeps expenses and
    // 2 keeps both. title is the expected header of column 1 for grouped sums and is unused
    // otherwise.
    void query_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("activities");
        // Month 5 of 2024 holds two 员工工资 expenses and one 经营鼓励资金 income. Grouped, the two expenses
        // make one row, so two activities remain.
        QTest::newRow("grouped by month") << int(TPeriodSelector::ByMonth) << "5" << 2 << true << ""
                                          << "5月金额" << QStringList{ "员工工资(经营支出)", "经营鼓励资金(经营收入)" };
        QTest::newRow("grouped, all time") << int(TPeriodSelector::AllTime) << "" << 0 << true << "" << "金额"
                                           << QStringList{ "经营鼓励资金(经营收入)", "银行存款(银行存入)" };
        // Not grouped, each of the two 员工工资 entries shows as its own row.
        QTest::newRow("expense detail") << int(TPeriodSelector::AllTime) << "" << 1 << false << "" << ""
                                        << QStringList{ "员工工资(经营支出)", "员工工资(经营支出)" };
        // The lower-case fragment o'b, quote included, finds the partner O'Brien. The partner
        // filter therefore ignores case, matches part of a name and accepts a quote.
        QTest::newRow("partner with a quote") << int(TPeriodSelector::AllTime) << "" << 2 << false << "o'b" << ""
                                              << QStringList{ "经营鼓励资金(经营收入)" };
    }

    void query()
    {
        QFETCH(int, period);
        QFETCH(QString, month);
        QFETCH(int, kind);
        QFETCH(bool, grouped);
        QFETCH(QString, partner);
        QFETCH(QString, title);
        QFETCH(QStringList, activities);
        // F6 in the amount box opens the query panel, and F6 in the query partner box runs the
        // query and hides the panel again.
        QTest::keyClick(sheet->AmountEdit, Qt::Key_F6);
        QVERIFY(!sheet->QueryPanel->isHidden());
        sheet->Period->setItem(period);
        sheet->Period->MonthBox->setEditText(month);
        sheet->Period->YearBox->setEditText("2024");
        sheet->KindItems[kind]->click();
        sheet->DetailItems[grouped ? 1 : 0]->setChecked(true);
        sheet->QueryPartnerBox->setEditText(partner);
        QTest::keyClick(sheet->QueryPartnerBox, Qt::Key_F6);
        QVERIFY(sheet->QueryPanel->isHidden());
        QCOMPARE(sheet->showsGroupedSums(), grouped);
        QStringList shown = column("活动名称");
        // Only grouped results are sorted before the compare, since their row order is not what is
        // tested.
        if (grouped) {
            shown.sort();
            activities.sort();
            QCOMPARE(sheet->Grid->columns()[1].title, title);
            // Grouped sums are not loaded into the entry fields.
            sheet->ActivityBox->setEditText("x");
            // Clicking a grouped row must leave the entry fields as they were, here the x typed
            // into the activity box.
            click(0);
            QCOMPARE(sheet->ActivityBox->currentText(), QStringLiteral("x"));
        }
        QCOMPARE(shown, activities);
    }

    // A month text that is not a number must be refused with one error prompt, leaving the grid
    // with the four rows it had.
    void queryRefusesBadMonth()
    {
        sheet->OpenQueryClick();
        sheet->Period->setItem(TPeriodSelector::ByMonth);
        sheet->Period->MonthBox->setEditText("13' OR '1'='1");
        QTest::keyClick(sheet->QueryPartnerBox, Qt::Key_F6);
        // Only the kind of the prompt is checked, not its text.
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Error);
        QCOMPARE(sheet->Grid->rowCount(), 4);
        Prompt::clearRecords();
        // Esc cancels, as its caption says.
        QTest::keyClick(sheet->QueryPartnerBox, Qt::Key_Escape);
        QVERIFY(sheet->QueryPanel->isHidden());
    }

    // zhang sees only the entry with 张三 as handler: on opening, after a query over all time, and
    // after query-all. zhang also cannot change the handler box of the query panel.
    void ownRecordsOnly()
    {
        openAs("zhang");
        QCOMPARE(column("经手人"), QStringList{ "张三" });
        sheet->OpenQueryClick();
        QVERIFY(!sheet->QueryHandlerBox->isEnabled());
        QCOMPARE(sheet->QueryHandlerBox->currentText(), QStringLiteral("张三"));
        sheet->Period->setItem(TPeriodSelector::AllTime);
        sheet->QueryClick();
        QCOMPARE(column("经手人"), QStringList{ "张三" });
        sheet->OpenQueryClick();
        sheet->QueryAllClick();
        QCOMPARE(column("经手人"), QStringList{ "张三" });
    }

    // The print options put the first two arguments on two lines of the centred header, and the
    // third before the print date, which is today's date as yyyy-MM-dd.
    void printAndQuickAdd()
    {
        const GridPrintOptions o = IncomePrintOptions("本店", "555", "北京路");
        QCOMPARE(o.title, QStringLiteral("经营收支清单"));
        QCOMPARE(o.pageHeader.center, QStringLiteral("本店\n555"));
        QCOMPARE(o.textAfter, "北京路\n打印日期:" + QDate::currentDate().toString("yyyy-MM-dd"));

        // Queued before the click so that it runs from the event loop the click enters while the
        // partner dialog is open, filling and saving it. The checks after the click depend on it
        // having run.
        QTimer::singleShot(0, [] {
            FrmWLDW->Card.NameEdit->setText("物业公司");
            FrmWLDW->SaveClick();
        });
        sheet->NewPartnerButton->click();
        QCOMPARE(FrmWLDW->windowTitle(), QStringLiteral("新添往来单位"));
        QCOMPARE(sheet->PartnerBox->currentText(), QStringLiteral("物业公司"));
        // The name already existed as a customer, and the quick add from this sheet adds it once
        // more as kind '3'.
        QCOMPARE(count("KhGHS", "Peocode = '物业公司' AND Peotype = '3'"), 1);
    }

    // The activity windows: the (name, type) rule, rewriting the chosen activity, picking.
    void activities()
    {
        // Queues an action to run once an event loop runs, which here is the loop of the next
        // window opened.
        auto inWindow = [](std::function<void()> act) { QTimer::singleShot(0, std::move(act)); };
        // Open once, closing at once, so both windows exist.
        inWindow([] { FrmHdlx->reject(); });
        // The first pick creates both activity windows. The queued reject closes the list without
        // a pick, so the activity box keeps its prompt text.
        sheet->PickActivityClick();
        QVERIFY(FrmHdlx && FrmHdmc);
        QCOMPARE(sheet->ActivityBox->currentText(), QStringLiteral("新增或选择活动名点右边放大镜"));
        TFrmHdlx *list = FrmHdlx;
        // Returns the first tree item with exactly that text at any depth, or null when none
        // matches.
        auto node = [&](const QString &type) {
            return list->TypeTree->findItems(type, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        };
        auto rowOfName = [&](const QString &name) {
            for (int r = 0; r < list->Grid->rowCount(); ++r)
                if (list->Grid->value(r, "活动名称").toString() == name)
                    return r;
            return -1;
        };
        // Queues filling and saving the name window. When the save is refused, the window stays
        // shown and is rejected, so the AddClick or EditClick that opened it can return.
        auto save = [](const QString &name) {
            QTimer::singleShot(0, [name] {
                FrmHdmc->NameEdit->setText(name);
                FrmHdmc->SaveClick();
                if (FrmHdmc->isVisible())
                    FrmHdmc->reject();
            });
        };

        // No activity is chosen yet, so edit refuses.
        list->EditClick();
        say({ "当前表记录为空。" });
        // 房租 under 日常支出 beside 房租 under 经营支出; a second time refused.
        list->TypeTree->setCurrentItem(node("日常支出"));
        // Four activities stand under 日常支出 before the add, and five after.
        QCOMPARE(list->Grid->rowCount(), 4);
        save("房租");
        list->AddClick();
        save("房租");
        list->AddClick();
        say({ "活动登记成功！", "该活动名称已存在！" });
        // The same name is allowed under two types but not twice under one, giving two 房租 rows,
        // one per type.
        QCOMPARE(count("hdmc", "活动名称 = '房租'"), 2);
        QCOMPARE(list->Grid->rowCount(), 5);

        // Moving 房租(日常支出) under 经营支出 alone is a duplicate too.
        const int r = rowOfName("房租");
        // r is the new 房租 row, since the list shows only 日常支出 activities.
        list->Grid->setCurrentRow(r);
        list->RowClick(r);
        list->TypeTree->setCurrentItem(node("经营支出"));
        // Changing the tree node reloads the list and drops the chosen row, so edit refuses.
        list->EditClick();
        say({ "当前表记录为空。" });  // the new list chose nothing yet
        list->TypeTree->setCurrentItem(node("全部类别"));
        list->SearchEdit->setText("房");
        // With all types chosen, the search 房 shows the two 房租 rows.
        QCOMPARE(list->Grid->rowCount(), 2);
        // daily is the row of the 日常支出 房租, whichever order the two rows come in.
        const int daily = list->Grid->value(0, "活动类型").toString() == "日常支出" ? 0 : 1;
        list->Grid->setCurrentRow(daily);
        list->RowClick(daily);
        list->TypeTree->setCurrentItem(node("经营支出"));
        list->SearchEdit->clear();
        // This search runs over all types while the tree stands on 经营支出. The steps below rely on
        // daily still pointing at the 日常支出 房租.
        list->SearchEdit->setText("房");  // a search over all types, with 经营支出 chosen in the tree
        list->Grid->setCurrentRow(daily);
        list->RowClick(daily);
        save("房租");
        // The edit takes the type chosen in the tree, so 房租 under 经营支出 clashes with the existing
        // row and nothing changes.
        list->EditClick();
        say({ "该活动名称已存在！" });
        QCOMPARE(count("hdmc", "活动名称 = '房租' AND 活动类型 = '日常支出'"), 1);
        // A new name under that type is saved on the row chosen.
        list->RowClick(daily);
        // Renamed to 门面租金, the row is saved under the tree's type 经营支出, leaving one 房租.
        save("门面租金");
        list->EditClick();
        say({ "活动修改成功！" });
        QCOMPARE(count("hdmc", "活动名称 = '门面租金' AND 活动类型 = '经营支出'"), 1);
        QCOMPARE(count("hdmc", "活动名称 = '房租'"), 1);

        // Picking by double click, then closing without a pick gives the same pick again.
        inWindow([&] {
            // Runs inside the pick window: a double click on the first match picks it and closes
            // the window.
            list->SearchEdit->setText("门面");
            list->RowDoubleClick(0);
        });
        sheet->PickActivityClick();
        // A pick fills the activity box with the name followed by its type in brackets.
        QCOMPARE(sheet->ActivityBox->currentText(), QStringLiteral("门面租金(经营支出)"));
        sheet->ActivityBox->setEditText("");
        // Closed with no pick, the window gives back the previous pick even though the box was
        // cleared.
        inWindow([&] { list->reject(); });
        sheet->PickActivityClick();
        QCOMPARE(sheet->ActivityBox->currentText(), QStringLiteral("门面租金(经营支出)"));
        // The new activity is also offered in the query panel's activity box.
        QVERIFY(sheet->QueryActivityBox->findText("门面租金(经营支出)") >= 0);

        // Deleting an activity leaves the entries that use its text.
        list->SearchEdit->setText("员工");
        // The search 员工 leaves 员工工资 as the first row, which is chosen and then deleted after a
        // yes.
        list->Grid->setCurrentRow(0);
        list->RowClick(0);
        Prompt::answerNext(true);
        list->DeleteClick();
        say({ "您确定要删除这条记录吗？！", "删除记录成功！" });
        QCOMPARE(count("hdmc", "活动名称 = '员工工资'"), 0);
        // The two seeded entries keep the activity text after the activity itself is gone.
        QCOMPARE(count("zjsz", "活动名称 = '员工工资(经营支出)'"), 2);
        // The deleted row was the chosen one, so a second delete refuses.
        list->DeleteClick();
        say({ "当前表记录为空。" });
    }
};

QTEST_MAIN(TestIncome)
#include "tst_income.moc"
