// The login window: the user list, every way a login succeeds or fails, its keys,
// and the refusal of a second copy of the program.
#include "TestSupport.h"

#include "app/Titles.h"
#include "app/tallbook.h"
#include "app/uniLogin.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "prompt/Prompt.h"
#include "system/System.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {
// The registry key under which loginDecisions writes the super user's stored password.
const QString SuperKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\morvane");
// The only message shown for every failed login, whether the name or the password is wrong.
const QString Failure = QStringLiteral("用户名或密码不正确!请核实后再输入");
}

class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    Tfrmjxclogin *login = nullptr;

    // Also sets the global frmjxclogin, so code that uses the global finds this window.
    void start()
    {
        login = new Tfrmjxclogin;
        frmjxclogin = login;
        login->show();
    }

    // Success is judged only by whether the main window Frm_dudizuzuva was created; prompts are
    // cleared first so the checks see only this attempt.
    bool tryLogin(const QString &name, const QString &password)
    {
        login->UserBox->setEditText(name);
        login->PasswordEdit->setText(password);
        Prompt::clearRecords();
        login->LoginClick();
        return Frm_dudizuzuva != nullptr;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        start();
    }

    void cleanup()
    {
        // Global windows go first, then the login window, then the database connection, and the
        // test home last.
        GlobalWindows::tearDown();
        delete login;
        login = nullptr;
        Udataconn::close();
        home.reset();
    }

    void userListStartsWithTheSuperUser()
    {
        Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES ('zhang', '1', '张三'), ('li', '2', '李四')");
        login->FormShow();
        QStringList items;
        for (int i = 0; i < login->UserBox->count(); ++i)
            items << login->UserBox->itemText(i);
        QCOMPARE(items.first(), QStringLiteral("超级用户"));
        // Exactly three items: the super user and the two inserted ids.
        QCOMPARE(items.size(), 3);
        QVERIFY(items.contains("zhang") && items.contains("li"));
        QCOMPARE(login->UserBox->currentText(), QStringLiteral("超级用户"));
    }

    void loginDecisions_data()
    {
        // "-" leaves the registry value unwritten.
        QTest::addColumn<QString>("stored");    // super user's password in the registry store; "-" none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("loginId");

        QTest::newRow("super, no stored password") << "-" << "超级用户" << "" << true << "超级用户";
        // Blanks around the name are stripped, and a password made only of blanks counts as empty
        // when no password is stored.
        QTest::newRow("super, trimmed name") << "-" << "  超级用户 \t" << " " << true << "超级用户";
        QTest::newRow("super, full-width and zero-width blanks") << "-" << "\u3000超级用户\u200B" << "\u3000" << true << "超级用户";
        // No-break and em spaces are stripped from a staff name too.
        QTest::newRow("staff, no-break space") << "-" << "\u00A0zhang\u2003" << "pw1" << true << "zhang";
        QTest::newRow("super, wrong password") << "-" << "超级用户" << "x" << false << "";
        // Once a password is stored, it must match exactly: an empty password fails and so does
        // one with a different case.
        QTest::newRow("super, stored password") << "s3cret" << "超级用户" << "s3cret" << true << "超级用户";
        QTest::newRow("super, empty against stored") << "s3cret" << "超级用户" << "" << false << "";
        QTest::newRow("super, case matters") << "s3cret" << "超级用户" << "S3CRET" << false << "";
        QTest::newRow("staff") << "-" << "zhang" << "pw1" << true << "zhang";
        // The name matches whatever its case, but LoginId keeps the case it was typed in.
        QTest::newRow("staff, name without case") << "-" << "ZHANG" << "pw1" << true << "ZHANG";
        QTest::newRow("staff, wrong password") << "-" << "zhang" << "pw2" << false << "";
        QTest::newRow("unknown name") << "-" << "wang" << "" << false << "";
        QTest::newRow("old master password") << "-" << "wang" << "6491" << false << "";
        // Quotes are matched as plain characters: text that would change a query fails, while a
        // stored id and password that contain quotes succeed.
        QTest::newRow("quote in name") << "-" << "zhang' --" << "" << false << "";
        QTest::newRow("quote in password") << "-" << "zhang" << "' OR '1'='1" << false << "";
        QTest::newRow("quoted staff name") << "-" << "O'Neil" << "a'b" << true << "O'Neil";
    }

    void loginDecisions()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, success);
        QFETCH(QString, loginId);
        // The quoted user is inserted with bound values, so its quotes are stored as they are.
        Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES ('zhang', 'pw1', '张三'), (?, ?, '奥尼尔')",
                 { QStringLiteral("O'Neil"), QStringLiteral("a'b") });
        if (stored != "-")
            Registry::writeString(SuperKey, "GwyneOdbknuwj", stored);

        QCOMPARE(tryLogin(name, password), success);
        if (success) {
            QVERIFY(Prompt::records().isEmpty());
            QCOMPARE(Frm_dudizuzuva->LoginId, loginId);
            QVERIFY(Frm_dudizuzuva->isVisible());
            QVERIFY(!login->isVisible());
            QCOMPARE(Frm_dudizuzuva->windowTitle(), ProductTitle);
        } else {
            // A failure shows one prompt, titled with the application title, and keeps the typed
            // name and password in the still-visible window.
            QCOMPARE(Prompt::texts(), QStringList{ Failure });
            QCOMPARE(Prompt::records().first().caption, ApplicationTitle);
            QCOMPARE(login->UserBox->currentText(), name);
            QCOMPARE(login->PasswordEdit->text(), password);
            QVERIFY(login->isVisible());
        }
    }

    // A failed attempt must not block a later login under another name.
    void failureThenSuccessUnderAnotherName()
    {
        Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES ('zhang', 'pw1', '张三')");
        QVERIFY(!tryLogin("zhang", "bad"));
        QVERIFY(tryLogin("超级用户", ""));
        QCOMPARE(Frm_dudizuzuva->LoginId, QStringLiteral("超级用户"));
    }

    void keys()
    {
        login->PasswordEdit->setText("wrong");
        Prompt::clearRecords();
        QTest::keyClick(login->PasswordEdit, Qt::Key_Return);
        // Enter on the Cancel button also tries to log in rather than closing the window.
        QCOMPARE(Prompt::texts(), QStringList{ Failure });

        Prompt::clearRecords();
        QTest::keyClick(login->CancelButton, Qt::Key_Enter);
        QCOMPARE(Prompt::texts(), QStringList{ Failure });

        login->PasswordEdit->clear();
        // With the password cleared, Return in the user box logs in as the user shown there by
        // default, the super user.
        QTest::keyClick(login->UserBox, Qt::Key_Return);
        QVERIFY(Frm_dudizuzuva);
        // The main window is removed so the Escape check works on the login window alone.
        delete Frm_dudizuzuva;

        login->show();
        QTest::keyClick(login->UserBox, Qt::Key_Escape);
        QVERIFY(!login->isVisible());
    }

    void secondCopyIsRefusedAtLogin()
    {
        // The first copy is the real program, sitting at its login window.
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QTemporaryDir otherHome;
        // The real program gets its own home folder, so it cannot share this test's books.
        env.insert("TALLBOOK_HOME", otherHome.path());
        first.setProcessEnvironment(env);
        first.start(QCoreApplication::applicationDirPath() + "/tallbook");
        QVERIFY(first.waitForStarted());

        // The probe asks after the copy on that folder, not on this test's own.
        SingleInstance probe(ApplicationTitle, otherHome.path());
        // Polls for up to 15 seconds until the program is found sitting at its login window.
        QTRY_VERIFY_WITH_TIMEOUT(probe.probe(200) == SingleInstance::Peer::AtLogin, 15000);
        Prompt::clearRecords();
        QVERIFY(SecondCopyRefused(probe));
        QCOMPARE(Prompt::texts(), QStringList{ "程序已经运行!" });
        QCOMPARE(Prompt::records().first().caption, QStringLiteral("提示"));
        // Refusing the second copy must leave the first one running.
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        first.waitForFinished();
        // Once the first copy is gone, the probe finds no peer, and a new copy is no longer
        // refused.
        QTRY_VERIFY_WITH_TIMEOUT(probe.probe(200) == SingleInstance::Peer::None, 5000);
        QVERIFY(!SecondCopyRefused(probe));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
