// The staff sheet: adding, changing and deleting accounts, and every refusal on the way.
#include "TestSupport.h"

#include "app/UStaffSheet.h"
#include "HostDouble.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

class TestStaff : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    HostDouble *w = nullptr;
    TStaffSheet *sheet = nullptr;

    void say(const QStringList &expected)
    {
        QCOMPARE(Prompt::texts(), expected);
        Prompt::clearRecords();
    }

    int rowOf(const QString &id)
    {
        for (int r = 0; r < sheet->DBGridEh4->rowCount(); ++r)
            if (sheet->DBGridEh4->value(r, "userId").toString() == id)
                return r;
        return -1;
    }

    void click(const QString &id)
    {
        const int r = rowOf(id);
        QVERIFY(r >= 0);
        sheet->DBGridEh4->setCurrentRow(r);
        sheet->DBGridEh4CellClick(r);
    }

    void typeAccount(const QString &id, const QString &name, const QString &pass)
    {
        sheet->Edit_userId->setText(id);
        sheet->Edit_userName->setText(name);
        sheet->Edit_userPass->setText(pass);
    }

    int rows(const QString &where = "1") { return Db::scalar("SELECT count(*) FROM userinfo WHERE " + where).toInt(); }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        U_database::PrepareDatabase();
        Db::exec("INSERT INTO userinfo (userId, userPass, userName, rkright, Noeditright) VALUES "
                 "('zhang', '1', '张三', 1, 1), ('li', '2', '李四', 0, 0)");
        w = new HostDouble("超级用户");
        sheet = new TStaffSheet(*w, w->page("spSkinTabSheet4"));
        w->open(Opener::SBYGGL);
        QCOMPARE(w->currentSheet(), w->page("spSkinTabSheet4"));
        QVERIFY(!sheet->pan_usermaneage->isVisibleTo(w->dialogParent()));
        QCOMPARE(sheet->DBGridEh4->rowCount(), 2);
        Prompt::clearRecords();
    }

    void cleanup()
    {
        delete w;
        Udataconn::close();
        home.reset();
    }

    void addAccount()
    {
        sheet->CheckHK->setChecked(true);
        sheet->Button_addClick();
        QVERIFY(sheet->pan_usermaneage->isVisibleTo(w->dialogParent()));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(sheet->RightItems[i]->isChecked(), i == 1);
        QVERIFY(sheet->CheckHK->isChecked()); // kept from before
        sheet->RightItems[3]->setChecked(true);
        typeAccount(" wang ", "王五", "");
        sheet->but_sureClick();
        say({ "数据处理成功！" });
        QCOMPARE(rows("userId = 'wang' AND userPass = '' AND ckright = 1 AND kcright = 1 AND rkright = 0 AND NoHKright = 1"), 1);
        QVERIFY(sheet->Edit_userId->text().isEmpty());
        QVERIFY(!sheet->pan_usermaneage->isVisibleTo(w->dialogParent()));
        QCOMPARE(sheet->DBGridEh4->rowCount(), 3);
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("super user") << "超级用户" << "x" << "\"超级用户\"系统已经默认存在,请重新输入用户名";
        QTest::newRow("super user with blank") << " 超级用户" << "x" << "\"超级用户\"系统已经默认存在,请重新输入用户名";
        QTest::newRow("taken, other case") << "ZHANG" << "x" << "该用户名已经存在,请重新输入用户名";
        QTest::newRow("empty name") << "  " << "x" << "用户名不能为空！";
        QTest::newRow("empty display name") << "zhao" << " " << "用户名称不能为空！";
        QTest::newRow("too long") << QString(21, 'a') << "x" << "数据处理失败！";
        QTest::newRow("quote") << "o'neil' --" << QString(21, QChar(0x540D)) << "数据处理失败！";
    }

    void addRefusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        sheet->Button_addClick();
        typeAccount(id, name, "p");
        sheet->but_sureClick();
        say({ message });
        QCOMPARE(rows(), 2);
    }

    void changeAccount()
    {
        sheet->Button_changeClick();
        say({ "请指定您要修改的记录！" });

        click("zhang");
        sheet->Button_changeClick();
        QCOMPARE(sheet->Edit_userName->text(), QStringLiteral("张三"));
        QVERIFY(sheet->RightItems[0]->isChecked() && sheet->ChectEdit->isChecked());
        // Clicking another row while editing fills the editor from it.
        click("li");
        QCOMPARE(sheet->Edit_userName->text(), QStringLiteral("李四"));
        click("zhang");

        sheet->Edit_userName->setText("张老三");
        sheet->RightItems[0]->setChecked(false);
        sheet->RightItems[6]->setChecked(true);
        sheet->but_sureClick();
        say({ "修改成功" });
        QCOMPARE(rows("userId = 'zhang' AND userName = '张老三' AND rkright = 0 AND yhright = 1 AND Noeditright = 1"), 1);

        // A rename onto another account is refused; a rename to a free name keeps the rest.
        click("zhang");
        sheet->Button_changeClick();
        sheet->Edit_userId->setText("LI");
        sheet->but_sureClick();
        say({ "该用户名已经存在,请重新输入用户名" });
        QCOMPARE(rows("userId = 'zhang'"), 1);

        click("zhang");
        sheet->Button_changeClick();
        sheet->Edit_userId->setText("zhang3");
        sheet->Edit_userName->clear();  // may be empty on an edit
        sheet->but_sureClick();
        say({ "修改成功" });
        QCOMPARE(rows("userId = 'zhang3' AND userName = '' AND yhright = 1"), 1);
        QCOMPARE(rows("userId = 'zhang'"), 0);

        // Renaming onto the super user is refused in edit mode too.
        click("li");
        sheet->Button_changeClick();
        sheet->Edit_userId->setText("超级用户 ");
        sheet->but_sureClick();
        say({ "\"超级用户\"系统已经默认存在,请重新输入用户名" });
        QCOMPARE(rows("userId = 'li'"), 1);
    }

    void changeOfADeletedAccountFails()
    {
        click("li");
        sheet->Button_changeClick();
        Db::exec("DELETE FROM userinfo WHERE userId = 'li'");
        sheet->but_sureClick();
        say({ "数据处理失败！" });
        QCOMPARE(rows(), 1);
    }

    void deleteAccounts()
    {
        sheet->Button_deleClick();
        say({ "请指定您要删除的记录！" });

        click("li");
        Prompt::answerNext(false);
        sheet->Button_deleClick();
        say({ "您确定要删除用户li ( 李四)吗！" });
        QCOMPARE(rows(), 2);

        Prompt::answerNext(true);
        sheet->Button_deleClick();
        say({ "您确定要删除用户li ( 李四)吗！", "删除成功！" });
        QCOMPARE(rows(), 1);
        QCOMPARE(sheet->DBGridEh4->rowCount(), 1);
        // The list was reloaded: nothing is chosen any more.
        sheet->Button_deleClick();
        say({ "请指定您要删除的记录！" });

        Db::exec("INSERT INTO userinfo (userId, userName) VALUES ('a', 'A'), ('b', 'B')");
        sheet->spSkinTabSheet4Show();
        sheet->DBGridEh4->view()->selectAll();
        click("a");
        sheet->DBGridEh4->view()->selectAll();
        Prompt::answerNext(true);
        sheet->Button_deleClick();
        say({ "您确定要删除选中的这3条记录吗？！", "删除成功！" });
        QCOMPARE(rows(), 0);

        sheet->Button_deleClick();
        say({ "当前用户表中记录为空" });
    }
};

QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
