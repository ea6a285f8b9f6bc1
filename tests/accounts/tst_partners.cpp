// The trading partners sheet and the quick-add dialog: the three kinds, the uniqueness rule,
// editing and deleting the chosen rows only, the search, the rights and the layout files.
#include "Books.h"
#include "TestBooks.h"

#include "HostDouble.h"
#include "AccountsWindows.h"
#include "LedgerSheets.h"
#include "accounts/UFrmWLDW.h"
#include "accounts/UPartnerSheet.h"
#include "data/UPartners.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/GridLayout.h"
#include "data/ULists.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<AccountsWindows, LedgerSheets>;

// Drives the partner sheet and the quick-add dialog on a host that has the accounts windows and
// ledger sheets. Each slot gets fresh books from init, and openAs replaces both host and sheet, so
// pointers from before a reopen are stale.
class TestPartners : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    // Owned by the test, and deleted in openAs and cleanup.
    Host *w = nullptr;
    TPartnerSheet *sheet = nullptr;

    // Builds the partner sheet on its page but opens no sheet; tests call w->open themselves. The
    // prompt log is cleared so that prompts raised while building are not compared.
    void openAs(const QString &user)
    {
        delete w;
        w = new Host(user);
        sheet = new TPartnerSheet(*w, w->page(Page::Partners));
        w->show();
        Prompt::clearRecords();
    }

    // Compares every prompt since the last clear, in order, then clears, so each call checks only
    // the steps since the previous say.
    void say(const QStringList &expected)
    {
        QCOMPARE(Prompt::texts(), expected);
        Prompt::clearRecords();
    }

    // The where text is pasted into the SQL as it is, so callers quote and escape their own
    // literals.
    int rows(const QString &where) { return Db::scalar("SELECT count(*) FROM KhGHS WHERE " + where).toInt(); }

    // The name column is column 1 of the list columns for the kind open now, so the lookup follows
    // the kind. Returns -1 when no row holds the name.
    int rowOf(const QString &name)
    {
        const QString field = Partners::ListColumns(w->S.PartnerType)[1].field;
        for (int r = 0; r < sheet->Grid->rowCount(); ++r)
            if (sheet->Grid->value(r, field).toString() == name)
                return r;
        return -1;
    }

    // Moves the cursor and calls RowClick, as a click would. A missing name fails the test here.
    void click(const QString &name)
    {
        const int r = rowOf(name);
        QVERIFY(r >= 0);
        sheet->Grid->setCurrentRow(r);
        sheet->RowClick(r);
    }

    // Returns the names in grid order, taken from the rows already loaded.
    QStringList listed()
    {
        QStringList names;
        const QString field = Partners::ListColumns(w->S.PartnerType)[1].field;
        for (int r = 0; r < sheet->Grid->rowCount(); ++r)
            names << sheet->Grid->value(r, field).toString();
        return names;
    }

private slots:
    // Seeds 老王 and Acme as customers (kind '1'), Acme again as a supplier (kind '2'), and 物业 as
    // kind '3'. 老王's salesman 张三 and phone 555 are used by the rights and search tests.
    void init()
    {
        home = std::make_unique<TestBooks>();
        Books::partner("老王", "1").salesman("张三").phone("555").add();
        Books::partner("Acme", "1").salesman("李四").phone("").add();
        Books::partner("Acme", "2").salesman("").phone("").add();
        Books::partner("物业", "3").salesman("").phone("").add();
        // clerk has every rights flag at zero and is refused the sheet. zhang and ro carry the
        // other flag combinations that rightsAndRestrictions relies on.
        Db::exec("INSERT INTO userinfo (userId, userName, khglright, Noeditright, Nockqtyhright, ggyhright) VALUES "
                 "('zhang', '张三', 1, 0, 1, 1), ('ro', '只读', 1, 1, 0, 0), ('clerk', '店员', 0, 0, 0, 0)");
        openAs("超级用户");
    }

    // The host is deleted before the books are reset.
    void cleanup()
    {
        delete w;
        w = nullptr;
        home.reset();
    }

    // Each kind relabels the sheet, lists its own partners and writes its layout file once.
    void kinds_data()
    {
        // names is the list expected in grid order for the kind, and file is the layout file that
        // kind writes.
        QTest::addColumn<int>("opener");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        // Only the kind '1' rows are listed, with Acme coming before 老王.
        QTest::newRow("customers") << int(Opener::Customers) << "客户" << "khcolumn.ini" << QStringList{ "Acme", "老王" };
        // The supplier opener from the purchase sheet lists only the kind '2' Acme.
        QTest::newRow("suppliers, from the purchase sheet") << int(Opener::SuppliersFromPurchase) << "供货商" << "ghscolumn.ini"
                                                            << QStringList{ "Acme" };
        QTest::newRow("others, from the income sheet") << int(Opener::OtherPartiesFromIncome) << "往来单位" << "wldwcolumn.ini"
                                                       << QStringList{ "物业" };
    }

    void kinds()
    {
        QFETCH(int, opener);
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        // open reports success for the super user, and the partner sheet becomes the current page.
        QVERIFY(w->open(Opener(opener)));
        QCOMPARE(w->currentSheet(), sheet->Page);
        QCOMPARE(sheet->EntryBox->title(), kind + "管理");
        QCOMPARE(sheet->Card.NameLabel->text(), kind + "名称(必填)");
        QCOMPARE(sheet->Card.ContactLabel->text(), kind + "姓名");
        QCOMPARE(sheet->Card.CompanyLabel->text(), kind + "公司名");
        QCOMPARE(sheet->Page->windowTitle(), kind + "清单");
        QCOMPARE(listed(), names);
        // Nothing is chosen after the load, so edit and delete start disabled.
        QVERIFY(!sheet->EditButton->isEnabled() && !sheet->DeleteButton->isEnabled());

        // Opening wrote the layout file: seventeen columns, the first and last hidden, and the
        // name column titled by kind.
        const QString path = LayoutFolder() + "/" + file;
        const QList<GridColumn> saved = GridLayout::load(path);
        QCOMPARE(saved.size(), 17);
        QCOMPARE(saved[1].title, kind + "简称");
        QCOMPARE(saved[1].width, 80);
        QCOMPARE(saved[15].width, 90);
        QVERIFY(!saved[0].visible && !saved[16].visible);
        // A file the user has is loaded and never rewritten; a missing one is written again.
        QList<GridColumn> mine = saved;
        // A width of 200 in the user's file must survive a reload and be used by the grid. This
        // shows the file is read and not rewritten.
        mine[1].width = 200;
        GridLayout::save(path, mine);
        sheet->AllClick();
        QCOMPARE(GridLayout::load(path)[1].width, 200);
        QCOMPARE(sheet->Grid->columns()[1].width, 200);
        // With the file removed, the reload writes the default width of 80 again.
        QFile::remove(path);
        sheet->AllClick();
        QCOMPARE(GridLayout::load(path)[1].width, 80);
    }

    void rightsAndRestrictions()
    {
        // clerk is refused: open returns false and says so once, and the partner page does not
        // become current.
        openAs("clerk");
        QVERIFY(!w->open(Opener::Customers));
        say({ "对不起，您无此权限" });
        QVERIFY(w->currentSheet() != sheet->Page);

        // Own partners only, and the salesman is the user.
        openAs("zhang");
        // openAs opens no sheet, so this page is current only because it is the first one zhang
        // may open.
        QCOMPARE(w->currentSheet(), sheet->Page);  // the first sheet this user may open
        QCOMPARE(listed(), QStringList{ "老王" });
        QVERIFY(!sheet->Card.SalesmanBox->isEnabled());
        QCOMPARE(sheet->Card.SalesmanBox->currentText(), QStringLiteral("张三"));
        // The search finds nothing, because Acme belongs to another salesman.
        sheet->FindEdit->setText("Acme");
        sheet->FindClick();
        QCOMPARE(listed(), QStringList{});
        // A partner added for another salesman leaves this user's list on the reload.
        sheet->Card.SalesmanBox->setEditText("李四");
        // The add succeeds with 李四 as salesman, but the reload shows only zhang's own partners.
        sheet->Card.NameEdit->setText("新客");
        sheet->AddClick();
        say({ "客户增加成功" });
        QCOMPARE(listed(), QStringList{ "老王" });

        // ro may click but may neither edit nor delete, so the phone stays 555.
        openAs("ro");
        click("老王");
        sheet->Card.TelEdit->setText("1");
        sheet->EditClick();
        sheet->DeleteClick();
        say({ "您无此权限。", "您无此权限。" });
        QVERIFY(!sheet->DeleteButton->isEnabled());
        QCOMPARE(rows("Peocode = '老王' AND PeoTel = '555'"), 1);
    }

    // customers is the count of kind '1' rows expected after the add; init seeds two.
    void add_data()
    {
        QTest::addColumn<int>("opener");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("customers");
        // The spaces around the name are trimmed and the quote is kept, giving three customers.
        QTest::newRow("new, trimmed") << int(Opener::Customers) << "  O'Brien " << "客户增加成功" << 3;
        QTest::newRow("empty") << int(Opener::Customers) << "   " << "客户名称不能为空！" << 2;
        // The uniqueness test ignores case within a kind.
        QTest::newRow("taken in the kind, other case") << int(Opener::Customers) << "ACME"
                                                       << "该客户简称已被使用,请重新输入另外一个客户简称" << 2;
        // The same name in another kind is accepted, and the customer count stays at two.
        QTest::newRow("taken in another kind only") << int(Opener::OtherParties) << "Acme" << "往来单位增加成功" << 2;
    }

    void add()
    {
        QFETCH(int, opener);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, customers);
        w->open(Opener(opener));
        Prompt::clearRecords();
        // A box takes no more than its column holds.
        sheet->Card.NameEdit->setText(QString(21, 'x'));
        // The box itself cuts a 21-character text to 20.
        QCOMPARE(sheet->Card.NameEdit->text().size(), 20);
        const int before = sheet->Grid->rowCount();
        sheet->Card.NameEdit->setText(name);
        sheet->Card.TelEdit->setText(" 123 ");
        sheet->AddClick();
        say({ message });
        QCOMPARE(rows("Peotype = '1'"), customers);
        const bool added = message.endsWith("增加成功");
        QCOMPARE(sheet->Grid->rowCount(), before + (added ? 1 : 0));
        if (added) {
            // The ? is replaced by the trimmed name in quotes, with each quote doubled for
            // O'Brien. The row also shows the phone trimmed and the defaults for salesman, sex and
            // job.
            QCOMPARE(rows(QString("Peocode = ? AND PeoTel = '123' AND Peoywy = '超级用户' AND Peosex = '男' AND Peojob = '负责人'")
                              .replace("?", "'" + name.trimmed().replace("'", "''") + "'")),
                     1);
            // A successful add empties the name box.
            QVERIFY(sheet->Card.NameEdit->text().isEmpty());
        }
    }

    // 修改 rewrites the row that was clicked, by its id, whatever row the list stands on.
    void editChosenRow()
    {
        w->open(Opener::Customers);
        Prompt::clearRecords();
        // Nothing is chosen yet, so edit writes nothing, not even a new name.
        sheet->Card.NameEdit->setText("任意");
        sheet->EditClick();
        say({ "当前表记录为空。" });
        QCOMPARE(rows("Peocode = '任意'"), 0);

        click("老王");
        QCOMPARE(sheet->Card.TelEdit->text(), QStringLiteral("555"));
        QVERIFY(sheet->EditButton->isEnabled());
        // The cursor is moved elsewhere, the click goes to 老王, and then the selection and cursor
        // are cleared. The edit still rewrites 老王 by the id the click kept.
        sheet->Grid->setCurrentRow(rowOf("Acme"));  // the cursor moves without a click
        sheet->RowClick(rowOf("老王"));
        sheet->Grid->view()->selectionModel()->clearSelection();
        sheet->Grid->setCurrentRow(-1);
        sheet->Card.TelEdit->setText("666");
        sheet->EditClick();  // own name kept: no uniqueness test
        say({ "客户修改成功！" });
        QCOMPARE(rows("Peocode = '老王' AND PeoTel = '666'"), 1);
        // The customer Acme, on whose row the cursor stood, keeps its empty phone.
        QCOMPARE(rows("Peocode = 'Acme' AND Peotype = '1' AND PeoTel = ''"), 1);

        // Renaming 老王 to acme clashes with the customer Acme, case ignored. An empty name is
        // refused too.
        sheet->Card.NameEdit->setText("acme");
        sheet->EditClick();
        say({ "该客户简称已被使用,请重新输入另外一个客户简称" });
        sheet->Card.NameEdit->setText("");
        sheet->EditClick();
        say({ "客户简称不能为空！" });
        // A change of case only is the partner's own name.
        click("Acme");
        // ACME differs from Acme's own name only in case, so it does not clash with itself.
        sheet->Card.NameEdit->setText("ACME");
        sheet->EditClick();
        say({ "客户修改成功！" });
        QCOMPARE(rows("Peocode = 'ACME' AND Peotype = '1'"), 1);
        QVERIFY(listed().contains("ACME"));
    }

    // Records keep a partner's old name: a rename of a partner with records asks first, naming how
    // many keep it, and 否 changes nothing. Records of the other kinds and a change of case only do not count.
    void renameWithRecordsAsksFirst_data()
    {
        // question is the whole prompt expected when the rename is asked about.
        QTest::addColumn<int>("opener");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("question");   // empty: renamed without asking
        const QString tail = "不随之改名。您确定要改名吗？！";
        // As a customer, 老王 has the sale and the sales return (2) and the 客户还款 repayment (1). The
        // 还供货商款 repayment, the purchase and the income under 老王 are not counted.
        QTest::newRow("customer, sales and repayments")
            << int(Opener::Customers) << "老王" << "王总"
            << "客户“老王”名下有 3 条记录（销售记录 2 条、还款记录 1 条），改名为“王总”后这些记录仍记在原名称“老王”下，" + tail;
        // As a supplier, Acme has one purchase; 老王's purchase does not count for it.
        QTest::newRow("supplier, purchases") << int(Opener::Suppliers) << "Acme" << "艾克美"
                                             << "供货商“Acme”名下有 1 条采购记录，改名为“艾克美”后这些记录仍记在原名称“Acme”下，" + tail;
        // 物业 has one income and one expense, giving 2 records.
        QTest::newRow("other partner, income and expense")
            << int(Opener::OtherParties) << "物业" << "物业公司"
            << "往来单位“物业”名下有 2 条收支记录，改名为“物业公司”后这些记录仍记在原名称“物业”下，" + tail;
        // The only records carrying Acme are a supplier's purchase, so renaming the customer Acme
        // asks nothing.
        QTest::newRow("customer whose name only a supplier's records carry") << int(Opener::Customers) << "Acme" << "新客" << "";
        // A change of case alone asks nothing, even though Acme as a supplier has a purchase.
        QTest::newRow("case only") << int(Opener::Suppliers) << "Acme" << "ACME" << "";
    }

    void renameWithRecordsAsksFirst()
    {
        QFETCH(int, opener);
        QFETCH(QString, name);
        QFETCH(QString, newName);
        QFETCH(QString, question);
        Books::sell().coded("A").qty(1).total(10).paid(10).owed(0).partner("老王").add();
        Books::salesReturn().coded("A").qty(1).total(5).paid(5).owed(0).partner("老王").add();
        Books::repay("老王", 90, "客户还款").add();
        Books::repay("老王", 20, "还供货商款").add();
        Books::buy().coded("A").qty(1).total(10).paid(10).owed(0).partner("老王").add();
        Books::buy().coded("A").qty(1).total(10).paid(10).owed(0).partner("Acme").add();
        Books::income("租金", 100).partner("物业").add();
        Books::expense("水电", 30).partner("物业").add();
        Books::income("租金", 100).partner("老王").add();
        // Lists the names each record table carries. Comparing the lists before and after the
        // rename shows that no record took the new name.
        auto carried = [] {
            return Db::texts("SELECT group_concat(客户) FROM ypck UNION ALL SELECT group_concat(供货商) FROM ypRk "
                             "UNION ALL SELECT group_concat(PeoHYcode) FROM hkjl UNION ALL SELECT group_concat(往来单位) FROM zjsz");
        };
        const QStringList records = carried();
        w->open(Opener(opener));
        const QString kind = Partners::KindWord(w->S.PartnerType);
        click(name);
        sheet->Card.NameEdit->setText(newName);
        sheet->Card.TelEdit->setText("777");
        Prompt::clearRecords();
        // With 否, the card keeps its old name and phone.
        if (!question.isEmpty()) {
            Prompt::answerNext(false);
            sheet->EditClick();
            say({ question });
            // %1 and %2 are pasted into the SQL without escaping; the names in these rows contain
            // no quote.
            QCOMPARE(rows(QString("Peocode = '%1' AND Peotype = '%2' AND PeoTel <> '777'").arg(name).arg(w->S.PartnerType)), 1);
            QCOMPARE(sheet->Card.NameEdit->text(), newName);   // what was typed stays to be changed
            Prompt::answerNext(true);
        }
        sheet->EditClick();
        // Without a question, the only prompt is the success. With one, the question is asked
        // again before the success.
        say(question.isEmpty() ? QStringList{ kind + "修改成功！" } : QStringList{ question, kind + "修改成功！" });
        // After the rename, the card has the new name and the new phone.
        QCOMPARE(rows(QString("Peocode = '%1' AND Peotype = '%2' AND PeoTel = '777'").arg(newName).arg(w->S.PartnerType)), 1);
        QCOMPARE(carried(), records);
    }

    // A rename onto a name no card holds but records carry: the question names those records too
    // (and the arrears they hold), as they would count as the renamed partner's. A name another
    // card of the kind holds is refused.
    void renameOntoANameWithRecords()
    {
        // Adds three customers: 客甲 gets three sales and a repayment, 客乙 one sale and a repayment,
        // and 客丙 nothing.
        Books::partner("客甲", "1").add();
        Books::partner("客乙", "1").add();
        Books::partner("客丙", "1").add();
        // The sales owe 100, 10 and 0, so the questions below name arrears of 100 + 10 + 0 = 110
        // for 客甲's four records.
        for (double owed : { 100.0, 10.0, 0.0 })
            Books::sell().coded("A").qty(1).total(200).paid(200 - owed).owed(owed).partner("客甲").add();
        Books::repay("客甲", 50, "客户还款").add();
        Books::sell().coded("A").qty(1).total(20).paid(20).owed(0).partner("客乙").add();
        Books::repay("客乙", 5, "客户还款").add();
        w->open(Opener::Customers);
        click("客甲");
        sheet->Card.NameEdit->setText("客甲新");
        Prompt::clearRecords();
        Prompt::answerNext(true);
        // 客甲 has 4 records (3 sales and 1 repayment), so renaming it asks first.
        sheet->EditClick();
        const QString tail = "您确定要改名吗？！";
        say({ "客户“客甲”名下有 4 条记录（销售记录 3 条、还款记录 1 条），改名为“客甲新”后这些记录仍记在原名称“客甲”下，不随之改名。" + tail,
              "客户修改成功！" });

        // A card of the same kind now holds 客甲新, so the rename is refused before any question.
        click("客乙");
        sheet->Card.NameEdit->setText("客甲新");
        sheet->EditClick();
        say({ "该客户简称已被使用,请重新输入另外一个客户简称" });
        QCOMPARE(rows("Peocode = '客乙'"), 1);

        // No card holds 客甲 any more, but its four records remain. The question therefore names
        // both 客乙's records and those 客乙 would take over, and 否 leaves the card as 客乙.
        sheet->Card.NameEdit->setText("客甲");
        Prompt::answerNext(false);
        sheet->EditClick();
        say({ "客户“客乙”名下有 2 条记录（销售记录 1 条、还款记录 1 条），改名为“客甲”后这些记录仍记在原名称“客乙”下，不随之改名。"
              "“客甲”名下已有 4 条记录（销售记录 3 条、还款记录 1 条），欠款 110 元，改名后这些记录将算作它的记录。" + tail });
        QCOMPARE(rows("Peocode = '客乙'"), 1);
        QCOMPARE(rows("Peocode = '客甲'"), 0);

        // Only the records under the new name: they alone are named.
        click("客丙");
        // 客丙 has no records, so only the new name's records are named.
        sheet->Card.NameEdit->setText("客甲");
        Prompt::answerNext(true);
        sheet->EditClick();
        say({ "“客甲”名下已有 4 条记录（销售记录 3 条、还款记录 1 条），欠款 110 元，客户“客丙”改名为“客甲”后这些记录将算作它的记录。" + tail,
              "客户修改成功！" });
        QCOMPARE(rows("Peocode = '客甲'"), 1);
        QCOMPARE(rows("Peocode = '客丙'"), 0);
    }

    void deleteChosenRows()
    {
        // Two more customers make four of kind '1'.
        Books::partner("甲", "1").add();
        Books::partner("乙", "1").add();
        w->open(Opener::Customers);
        Prompt::clearRecords();
        // Nothing shows chosen after the load, and nothing is.
        QCOMPARE(sheet->Grid->currentRow(), -1);
        // Delete with nothing chosen refuses.
        sheet->DeleteClick();
        say({ "当前表记录为空。" });

        click("甲");
        Prompt::answerNext(false);
        // Answering 否 to the single-row confirmation deletes nothing.
        sheet->DeleteClick();
        say({ "您确定要删除这条记录吗？！" });
        QCOMPARE(rows("Peotype = '1'"), 4);

        // Adds 乙 to the selection, so two rows are chosen.
        auto *selection = sheet->Grid->view()->selectionModel();
        selection->select(sheet->Grid->view()->model()->index(rowOf("乙"), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A row the books refuse keeps the other chosen row too, and the failure says why.
        Db::exec("CREATE TRIGGER keep BEFORE DELETE ON KhGHS WHEN old.Peocode = '乙' BEGIN SELECT RAISE(ABORT, 'kept'); END");
        // The trigger aborts the delete of 乙, and 甲 is not deleted either. Four customers remain,
        // and the prompt gives the reason.
        Prompt::answerNext(true);
        sheet->DeleteClick();
        say({ "您确定要删除选中的这2条记录吗？！", "数据处理失败！\n数据不符合数据库的要求" });
        QCOMPARE(rows("Peotype = '1'"), 4);
        // With the trigger gone, the same two chosen rows are deleted after a yes.
        Db::exec("DROP TRIGGER keep");
        Prompt::answerNext(true);
        sheet->DeleteClick();
        say({ "您确定要删除选中的这2条记录吗？！", "删除记录成功！" });
        QCOMPARE(rows("Peocode IN ('甲', '乙')"), 0);
        QCOMPARE(listed(), (QStringList{ "Acme", "老王" }));
        // Nothing of the deleted partners stays in the boxes or chosen, and no row shows chosen.
        QVERIFY(sheet->Card.NameEdit->text().isEmpty());
        QVERIFY(!sheet->EditButton->isEnabled() && !sheet->DeleteButton->isEnabled());
        QCOMPARE(sheet->Grid->currentRow(), -1);
        // The chosen rows are gone; another delete takes nothing that was not chosen.
        sheet->DeleteClick();
        // Nothing is chosen, so no more rows go and the two seeded customers remain.
        say({ "当前表记录为空。" });
        QCOMPARE(rows("Peotype = '1'"), 2);
    }

    void search()
    {
        // The three customers put a quote in a name, a percent sign in a memo and a street in an
        // address.
        Books::partner("O'Brien", "1").set("PeoMemo", "").set("PeoAddr", "").add();
        Books::partner("百分", "1").set("PeoMemo", "打折100%").set("PeoAddr", "").add();
        Books::partner("地址", "1").set("PeoMemo", "").set("PeoAddr", "北京路").add();
        w->open(Opener::Customers);
        sheet->QueryClick();
        QVERIFY(!sheet->FindPanel->isHidden());
        QCOMPARE(sheet->FindBox->title(), QStringLiteral("客户查询"));
        QCOMPARE(sheet->FindHint->toPlainText(),
                 QStringLiteral("您可以输入客户名称，电话，电子邮件，QQ/MSN，客户姓名，客户公司名，地址，备注等内容进行查询"));
        // The search ignores case and accepts a quote, and finds memo, address and phone text by
        // part. It treats % as a plain character, so only 百分 matches it, and blank text lists all
        // five customers.
        const QList<QPair<QString, QStringList>> cases{
            { "o'brien", { "O'Brien" } },
            { "100%", { "百分" } },
            { "0%", { "百分" } },
            { "%", { "百分" } },
            { "北京", { "地址" } },
            { "55", { "老王" } },
            { "  ", { "地址", "百分", "O'Brien", "Acme", "老王" } },
        };
        for (const auto &c : cases) {
            // F6 hides the panel after each search, so it is shown again before the next one.
            sheet->FindPanel->show();
            sheet->FindEdit->setText(c.first);
            QTest::keyClick(sheet->FindEdit, Qt::Key_F6);
            QVERIFY2(listed() == c.second, qPrintable(c.first + ": " + listed().join(",")));
            QVERIFY(sheet->FindPanel->isHidden());
        }
        sheet->FindPanel->show();
        // Escape closes the panel.
        QTest::keyClick(sheet->FindEdit, Qt::Key_Escape);
        QVERIFY(sheet->FindPanel->isHidden());
    }

    void keysAndPrint()
    {
        w->open(Opener::Customers);
        // Enter walks the entry fields to the salesman.
        const QList<QWidget *> chain{ sheet->Card.NameEdit, sheet->Card.TelEdit, sheet->Card.CompanyEdit, sheet->Card.AddressMemo,
                                      sheet->Card.NoteMemo, sheet->Card.ContactEdit, sheet->Card.MobileEdit, sheet->Card.SexBox,
                                      sheet->Card.EmailEdit, sheet->Card.WebsiteEdit, sheet->Card.PostcodeEdit, sheet->Card.JobBox,
                                      sheet->Card.QQEdit, sheet->Card.FaxEdit, sheet->Card.SalesmanBox };
        sheet->Card.NameEdit->setFocus();
        // Return in each field moves focus to the next widget in chain. A widget with a focus
        // proxy is compared by its proxy.
        for (int i = 1; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), chain[i]->focusProxy() ? chain[i]->focusProxy() : chain[i]);
        }
        // Tab walks the card in the order of the list's columns, the memos and lists last.
        const QList<QWidget *> tabs{ sheet->Card.NameEdit,    sheet->Card.ContactEdit,  sheet->Card.CompanyEdit, sheet->Card.TelEdit,
                                     sheet->Card.MobileEdit,  sheet->Card.EmailEdit,    sheet->Card.FaxEdit,     sheet->Card.PostcodeEdit,
                                     sheet->Card.QQEdit,      sheet->Card.WebsiteEdit,  sheet->Card.AddressMemo, sheet->Card.NoteMemo,
                                     sheet->Card.SexBox,      sheet->Card.JobBox,       sheet->Card.SalesmanBox, sheet->AddButton };
        sheet->Card.NameEdit->setFocus();
        // Tab runs through tabs in order, ending on the add button.
        for (int i = 1; i < tabs.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), tabs[i]->focusProxy() ? tabs[i]->focusProxy() : tabs[i]);
        }
        // F2 in the phone box adds, and the empty name is refused.
        QTest::keyClick(sheet->Card.TelEdit, Qt::Key_F2);
        say({ "客户名称不能为空！" });

        // The title is the kind word followed by 清单. The footer holds the print date and page
        // numbers, and the header is empty.
        const GridPrintOptions o = PartnerPrintOptions("供货商");
        QCOMPARE(o.title, QStringLiteral("供货商清单"));
        QCOMPARE(o.pageFooter.left, QStringLiteral(" 打印日期:&[Date]"));
        QCOMPARE(o.pageFooter.right, QStringLiteral("&[Page]/&[Pages]"));
        QVERIFY(o.pageHeader.isEmpty());
        // F8 must open at least one modal window, which close answers and counts.
        ModalAnswerer close;
        QTest::keyClick(sheet->Card.TelEdit, Qt::Key_F8);
        QVERIFY(close.count() >= 1);
    }

    // The quick-add dialog, as the purchase and sales sheets open it.
    void quickAdd()
    {
        // Queued to run from the event loop the quick-add dialog enters; Return in the note memo
        // saves. A refused save leaves the dialog shown, so it is rejected to let the opening call
        // return.
        auto fillAndSave = [](const QString &name, const QString &salesman = QString()) {
            QTimer::singleShot(0, [=] {
                QVERIFY(FrmWLDW && FrmWLDW->isVisible());
                FrmWLDW->Card.NameEdit->setText(name);
                if (!salesman.isEmpty())
                    FrmWLDW->Card.SalesmanBox->setEditText(salesman);
                // Enter in a memo saves, as in any field.
                QTest::keyClick(FrmWLDW->Card.NoteMemo, Qt::Key_Return);
                if (FrmWLDW->isVisible())
                    FrmWLDW->reject();
            });
        };
        // A supplier may carry a customer's name.
        fillAndSave(" Acme2 ");
        // From the purchase sheet, the dialog adds a supplier. The spaces are trimmed, and the new
        // name is picked in the partner box alongside Acme.
        w->PurchaseSheet->NewPartnerClick();
        QCOMPARE(FrmWLDW->windowTitle(), QStringLiteral("新添供货商"));
        QCOMPARE(w->PurchaseSheet->PartnerBox->currentText(), QStringLiteral("Acme2"));
        QVERIFY(w->PurchaseSheet->PartnerBox->findText("Acme") >= 0 && w->PurchaseSheet->PartnerBox->findText("Acme2") >= 0);
        // The quick add leaves sex and job empty, unlike the sheet's add, and sets the user as
        // salesman.
        QCOMPARE(rows("Peocode = 'Acme2' AND Peotype = '2' AND Peoywy = '超级用户' AND Peosex = '' AND Peojob = ''"), 1);

        fillAndSave("acme");
        // F12 in the sales partner box opens the customer dialog. acme clashes with the customer
        // Acme, so the count stays at two.
        QTest::keyClick(w->SalesSheet->PartnerBox, Qt::Key_F12);
        say({ "该客户简称已被使用,请重新输入另外一个客户简称" });
        QCOMPARE(FrmWLDW->windowTitle(), QStringLiteral("新添客户"));
        QCOMPARE(rows("Peotype = '1'"), 2);

        fillAndSave(" ");
        // QuickAddPartner returns false when the name trims to empty.
        QVERIFY(!QuickAddPartner(1, "超级用户", nullptr));
        say({ "客户名称不能为空！" });

        // Another user adds partners in his own name only.
        fillAndSave("新往来", "李四");
        // For 张三 the salesman box is disabled, so the 李四 typed into it is not used and the partner
        // is saved with 张三.
        QVERIFY(QuickAddPartner(3, "张三", nullptr));
        QVERIFY(!FrmWLDW->Card.SalesmanBox->isEnabled());
        QCOMPARE(FrmWLDW->Card.NameLabel->text(), QStringLiteral("往来单位简称（必填）"));
        QCOMPARE(rows("Peocode = '新往来' AND Peotype = '3' AND Peoywy = '张三'"), 1);
    }
};

QTEST_MAIN(TestPartners)
#include "tst_partners.moc"
