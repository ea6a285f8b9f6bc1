// The staff sheet: adding, changing and deleting accounts, and every refusal on the way.
#include "TestBooks.h"

#include "app/UStaffSheet.h"
#include "HostDouble.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Each test runs on fresh books from init, with two seeded accounts and the staff sheet opened as
// the super user. cleanup tears them down, so no test sees another's rows or prompts.
class TestStaff : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    // The host window is built in init for the super user and deleted in cleanup before the books
    // are reset.
    HostDouble *w = nullptr;
    TStaffSheet *sheet = nullptr;

    // Compares every prompt text recorded since the last clear, in order, and then clears them.
    // Each call therefore checks only the prompts raised since the previous call.
    void say(const QStringList &expected)
    {
        QCOMPARE(Prompt::texts(), expected);
        Prompt::clearRecords();
    }

    // Scans the grid row by row for an exact, case-sensitive userId. It returns -1 when no row has
    // that id.
    int rowOf(const QString &id)
    {
        for (int r = 0; r < sheet->Grid->rowCount(); ++r)
            if (sheet->Grid->value(r, "userId").toString() == id)
                return r;
        return -1;
    }

    // Sets the current row before calling RowClick, as a real click would. A missing id fails the
    // check instead of clicking row -1.
    void click(const QString &id)
    {
        const int r = rowOf(id);
        QVERIFY(r >= 0);
        sheet->Grid->setCurrentRow(r);
        sheet->RowClick(r);
    }

    // Fills the three editor fields without confirming. Blanks are passed through as typed, so any
    // trimming must be done by the sheet.
    void typeAccount(const QString &id, const QString &name, const QString &pass)
    {
        sheet->LoginEdit->setText(id);
        sheet->NameEdit->setText(name);
        sheet->PasswordEdit->setText(pass);
    }

    // The condition is pasted into the SQL text. The default "1" counts every row.
    int rows(const QString &where = "1") { return Db::scalar("SELECT count(*) FROM userinfo WHERE " + where).toInt(); }

private slots:
    // zhang is seeded with rkright and Noeditright set and li with neither. The last clear keeps
    // the prompts raised while opening out of the first say.
    void init()
    {
        home = std::make_unique<TestBooks>();
        Db::exec("INSERT INTO userinfo (userId, userPass, userName, rkright, Noeditright) VALUES "
                 "('zhang', '1', '张三', 1, 1), ('li', '2', '李四', 0, 0)");
        w = new HostDouble("超级用户");
        sheet = new TStaffSheet(*w, w->page(Page::Staff));
        w->open(Opener::Staff);
        QCOMPARE(w->currentSheet(), w->page(Page::Staff));
        QVERIFY(!sheet->EditorPanel->isVisibleTo(w->dialogParent()));
        QCOMPARE(sheet->Grid->rowCount(), 2);
        Prompt::clearRecords();
    }

    // The host is deleted before the books it reads from are reset.
    void cleanup()
    {
        delete w;
        home.reset();
    }

    // Each widget must still be found by the object name listed beside it. QVERIFY2 reports the
    // name whose lookup returned a different widget.
    void originalNamesStay()
    {
        const QList<QPair<const char *, QWidget *>> named{
            { "DBGridEh4", sheet->Grid }, { "Button_dele", sheet->DeleteButton }, { "pan_usermaneage", sheet->EditorPanel },
            { "Edit_userPass", sheet->PasswordEdit }, { "Checkckqtyh", sheet->OwnRecordsOnlyCheck }, { "but_sure", sheet->ConfirmButton },
        };
        for (const auto &[name, widget] : named)
            QVERIFY2(sheet->findChild<QWidget *>(QString::fromLatin1(name)) == widget, name);
    }

    void addAccount()
    {
        // This is checked before AddClick to show that Add leaves the no-repay box as it was.
        sheet->NoRepayCheck->setChecked(true);
        sheet->AddClick();
        QVERIFY(sheet->EditorPanel->isVisibleTo(w->dialogParent()));
        // Add resets the 12 right boxes so that only item 1 is checked.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(sheet->RightItems[i]->isChecked(), i == 1);
        QVERIFY(sheet->NoRepayCheck->isChecked()); // kept from before
        sheet->RightItems[3]->setChecked(true);
        // The id is given with blanks and the password is empty. The stored row must have 'wang'
        // trimmed and an empty password.
        typeAccount(" wang ", "王五", "");
        sheet->ConfirmClick();
        say({ "数据处理成功！" });
        // Items 1 and 3 land as ckright and kcright, item 0 leaves rkright at 0, and the no-repay
        // box becomes NoHKright.
        QCOMPARE(rows("userId = 'wang' AND userPass = '' AND ckright = 1 AND kcright = 1 AND rkright = 0 AND NoHKright = 1"), 1);
        // A successful save clears and hides the editor and reloads the grid, which now has 3
        // rows.
        QVERIFY(sheet->LoginEdit->text().isEmpty());
        QVERIFY(!sheet->EditorPanel->isVisibleTo(w->dialogParent()));
        QCOMPARE(sheet->Grid->rowCount(), 3);
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Every row uses an id or display name that must be refused with exactly the single prompt
        // given in the message column.
        QTest::newRow("super user") << "超级用户" << "x" << "\"超级用户\"系统已经默认存在,请重新输入用户名";
        // Leading blanks, full-width blanks and zero-width characters, even inside the name, are
        // all removed before the name is compared with the super user.
        QTest::newRow("super user with blank") << " 超级用户" << "x" << "\"超级用户\"系统已经默认存在,请重新输入用户名";
        QTest::newRow("super user, full-width and zero-width blanks")
            << "\u3000超级用户\u200B\uFEFF" << "x" << "\"超级用户\"系统已经默认存在,请重新输入用户名";
        QTest::newRow("super user, zero-width space inside") << "超级\u200B用户" << "x" << "\"超级用户\"系统已经默认存在,请重新输入用户名";
        // The clash is found although the case differs: ZHANG against the seeded zhang.
        QTest::newRow("taken, other case") << "ZHANG" << "x" << "该用户名已经存在,请重新输入用户名";
        // An id made only of blanks counts as empty.
        QTest::newRow("empty name") << "  " << "x" << "用户名不能为空！";
        QTest::newRow("empty display name") << "zhao" << " " << "用户名称不能为空！";
        // Records carry the display name, so it may not pass for the super user either.
        QTest::newRow("display name of the super user") << "fake" << " 超级用户" << "\"超级用户\"系统已经默认存在,请重新输入员工姓名";
        // 21 characters exceed the 20-character limit. The refusal comes from the failed write, so
        // the message starts with the failure line.
        QTest::newRow("too long") << QString(21, 'a') << "x" << "数据处理失败！\n用户名的长度不能超过20个字符";
        // The quotes and comment marker in the id are stored as data. The refusal here comes from
        // the 21-character display name.
        QTest::newRow("quote") << "o'neil' --" << QString(21, QChar(0x540D)) << "数据处理失败！\n姓名的长度不能超过20个字符";
    }

    // The password is always "p", so only the id and the name decide the outcome. A row count
    // still at 2 shows that nothing was written.
    void addRefusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        sheet->AddClick();
        typeAccount(id, name, "p");
        sheet->ConfirmClick();
        say({ message });
        QCOMPARE(rows(), 2);
    }

    void changeAccount()
    {
        // Nothing shows chosen before a click, as the answer says.
        QCOMPARE(sheet->Grid->currentRow(), -1);
        // With no current row, Edit prompts and opens nothing.
        sheet->EditClick();
        say({ "请指定您要修改的记录！" });

        click("zhang");
        sheet->EditClick();
        QCOMPARE(sheet->NameEdit->text(), QStringLiteral("张三"));
        // zhang's seeded rkright and Noeditright show up as item 0 and the no-edit box.
        QVERIFY(sheet->RightItems[0]->isChecked() && sheet->NoEditCheck->isChecked());
        // Clicking another row while editing fills the editor from it.
        click("li");
        QCOMPARE(sheet->NameEdit->text(), QStringLiteral("李四"));
        click("zhang");

        sheet->NameEdit->setText("张老三");
        sheet->RightItems[0]->setChecked(false);
        sheet->RightItems[6]->setChecked(true);
        sheet->ConfirmClick();
        say({ "修改成功" });
        // Item 6 is stored as yhright. Noeditright stays 1 because its box was not touched.
        QCOMPARE(rows("userId = 'zhang' AND userName = '张老三' AND rkright = 0 AND yhright = 1 AND Noeditright = 1"), 1);

        // A rename onto another account is refused; a rename to a free name keeps the rest.
        click("zhang");
        sheet->EditClick();
        // "LI" clashes with li without regard to case.
        sheet->LoginEdit->setText("LI");
        sheet->ConfirmClick();
        say({ "该用户名已经存在,请重新输入用户名" });
        QCOMPARE(rows("userId = 'zhang'"), 1);

        // The editor is still on zhang: the corrected name saves to it.
        sheet->LoginEdit->setText("zhang3");
        // Unlike Add, which refuses an empty display name, an edit may store one.
        sheet->NameEdit->clear();  // may be empty on an edit
        sheet->ConfirmClick();
        say({ "修改成功" });
        // The rename moves the whole row: zhang3 keeps yhright 1 and zhang no longer exists.
        QCOMPARE(rows("userId = 'zhang3' AND userName = '' AND yhright = 1"), 1);
        QCOMPARE(rows("userId = 'zhang'"), 0);

        // Renaming onto the super user is refused in edit mode too.
        click("li");
        sheet->EditClick();
        // The trailing blank is stripped before the comparison, so this still matches the super
        // user.
        sheet->LoginEdit->setText("超级用户 ");
        sheet->ConfirmClick();
        say({ "\"超级用户\"系统已经默认存在,请重新输入用户名" });
        QCOMPARE(rows("userId = 'li'"), 1);
    }

    void changeOfADeletedAccountFails()
    {
        // The row is deleted behind the sheet's back, between Edit and Confirm, so the update has
        // nothing left to change.
        click("li");
        sheet->EditClick();
        Db::exec("DELETE FROM userinfo WHERE userId = 'li'");
        sheet->ConfirmClick();
        say({ "数据处理失败！\n这条记录已经不存在" });
        // Only zhang remains, and nothing was added back.
        QCOMPARE(rows(), 1);
    }

    void deleteAccounts()
    {
        // With no current row, Delete only prompts.
        sheet->DeleteClick();
        say({ "请指定您要删除的记录！" });

        click("li");
        // The next question is answered no: it is still recorded, but li stays.
        Prompt::answerNext(false);
        sheet->DeleteClick();
        say({ "您确定要删除用户li ( 李四)吗！" });
        QCOMPARE(rows(), 2);

        Prompt::answerNext(true);
        sheet->DeleteClick();
        // Both the question and the success notice are recorded by this one call.
        say({ "您确定要删除用户li ( 李四)吗！", "删除成功！" });
        QCOMPARE(rows(), 1);
        QCOMPARE(sheet->Grid->rowCount(), 1);
        // The list was reloaded: nothing is chosen any more.
        sheet->DeleteClick();
        say({ "请指定您要删除的记录！" });

        // Two rows are inserted straight into the table. SheetShow reloads the grid to zhang, a
        // and b.
        Db::exec("INSERT INTO userinfo (userId, userName) VALUES ('a', 'A'), ('b', 'B')");
        sheet->SheetShow();
        sheet->Grid->view()->selectAll();
        click("a");
        // The selection is widened again after click, so all three rows are selected and the
        // question counts 3.
        sheet->Grid->view()->selectAll();
        Prompt::answerNext(true);
        sheet->DeleteClick();
        say({ "您确定要删除选中的这3条记录吗？！", "删除成功！" });
        QCOMPARE(rows(), 0);

        sheet->DeleteClick();
        // Once the table is empty, Delete reports that and asks nothing.
        say({ "当前用户表中记录为空" });
    }
};

// The test class is declared in this .cpp file, so the moc output is included here for Q_OBJECT.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
