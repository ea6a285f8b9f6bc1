// The small settings windows and the wait notice.
#include "TestSupport.h"

#include "data/UGssz.h"
#include "data/UXTsz.h"
#include "data/Ukcdd.h"
#include "data/Usettings.h"
#include "prompt/Prompt.h"
#include "system/Autostart.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// Each slot opens its window on settings kept under its own TestHome. The slot reads the stored
// values back through a fresh IniFile, so each check is against what was written and not against
// what the window holds.
class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    void printHeaderIsStoredAndShownAgain()
    {
        // Declared before the window, so it is destroyed after it and outlives everything the
        // window writes.
        TestHome home;
        TFrmGSSZ w;
        // FormShow loads the stored values into the boxes. The later reopening relies on this to
        // replace whatever was typed and never saved.
        w.FormShow();
        w.CompanyNameEdit->setText("好邻居商店");
        w.TelephoneEdit->setText("0571-1234567");
        w.AddressEdit->setText("杭州市");
        w.OkClick();
        IniFile ini(Usettings::iniPath());
        QCOMPARE(Usettings::read(ini, Usettings::top1), QStringLiteral("好邻居商店"));
        QCOMPARE(Usettings::read(ini, Usettings::top3), QStringLiteral("杭州市"));

        // Unsaved typing is not what the next opening shows; an emptied box stores the empty text.
        w.CompanyNameEdit->setText("随便打的");
        // After CancelClick the stored name must still be 好邻居商店, which the next FormShow puts back
        // in place of the typed text.
        w.CancelClick();
        w.FormShow();
        QCOMPARE(w.CompanyNameEdit->text(), QStringLiteral("好邻居商店"));
        w.TelephoneEdit->clear();
        w.OkClick();
        // valueExists separates a key written with empty text from a key never written. read alone
        // would give the empty string for both.
        QVERIFY(ini.valueExists("Sys", "top2"));
        QCOMPARE(Usettings::read(ini, Usettings::top2), QString());
    }

    void startAtLogon()
    {
        TestHome home;
        const QString entry = Autostart::entryPath(TFrmXTSZ::entryName());
        TFrmXTSZ w;
        w.FormShow();
        // With nothing stored yet, the first opening selects the start-at-logon choice.
        QVERIFY(w.StartAtLogonRadio->isChecked());

        // Index 0 is the start-at-logon choice. OkClick then writes the entry file, which must
        // name the program's own path and the test's home path.
        w.setItemIndex(0);
        w.OkClick();
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("Exec="));
        QVERIFY(text.contains(QCoreApplication::applicationFilePath()));
        QVERIFY(text.contains(home.path()));
        f.close();

        // Index 1 deletes the entry and stores 1.
        w.setItemIndex(1);
        w.OkClick();
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(IniFile(Usettings::iniPath()).readInteger("Sys", "RBKJZDYXSOFT", -1), 1);
        // Removing an entry that is not there changes nothing and says nothing.
        w.OkClick();
        QVERIFY(!QFile::exists(entry));
        QVERIFY(Prompt::records().isEmpty());
        // Reopening reads the stored 1 back and selects the no-start choice.
        w.FormShow();
        QVERIFY(w.NoStartRadio->isChecked());
    }

    // A stored value that names neither choice shows the default choice, and 确定 stores that.
    void startAtLogonOutOfRange_data()
    {
        QTest::addColumn<int>("shownBefore");
        QTest::addColumn<QString>("stored");
        // shownBefore -1 means no earlier opening. Otherwise 1 is stored and shown first, so a
        // choice left from that opening must not survive the bad value.
        QTest::newRow("5, first opening") << -1 << "5";
        QTest::newRow("-1 after 1") << 1 << "-1";
        QTest::newRow("not a number after 1") << 1 << "x";
    }
    void startAtLogonOutOfRange()
    {
        QFETCH(int, shownBefore);
        QFETCH(QString, stored);
        TestHome home;
        TFrmXTSZ w;
        if (shownBefore >= 0) {
            IniFile(Usettings::iniPath()).writeInteger("Sys", "RBKJZDYXSOFT", shownBefore);
            w.FormShow();
        }
        // writeString lets a non-numeric value such as x be stored under the same key.
        IniFile(Usettings::iniPath()).writeString("Sys", "RBKJZDYXSOFT", stored);
        w.FormShow();
        QVERIFY(w.StartAtLogonRadio->isChecked());
        QVERIFY(!w.NoStartRadio->isChecked());
        w.OkClick();
        // The default choice is saved as 0, so the out-of-range value does not stay in the file.
        QCOMPARE(Usettings::read(IniFile(Usettings::iniPath()), Usettings::RBKJZDYXSOFT), 0);
    }

    void waitNoticeAlwaysCloses()
    {
        {
            // The notice shows the shared FrmKCDD window for as long as this object lives.
            WaitNotice notice(QStringLiteral("正在统计，请稍候"));
            QVERIFY(FrmKCDD->isVisible());
        }
        QVERIFY(!FrmKCDD->isVisible());
        try {
            // A notice made with no text still shows the label text seen here.
            WaitNotice notice;
            QCOMPARE(FrmKCDD->labdd->text(), QStringLiteral("正在统计，请稍候"));
            // Leaving the block by an exception destroys the notice during unwinding, which must
            // hide the window just as a normal scope exit does.
            throw std::runtime_error("query failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!FrmKCDD->isVisible());
    }
};

// QTEST_MAIN creates the application and runs every private slot; each _data slot feeds its rows
// to the slot of the same name.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
