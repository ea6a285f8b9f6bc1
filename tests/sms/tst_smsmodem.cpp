// The modem route for real: Gammu's SMS daemon on its dummy phone, with the files backend in a
// temporary folder, takes what the mass SMS window sends and files each message under sent/.
#include "TestBooks.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "sms/SmsGateway.h"
#include "sms/SmsdGateway.h"
#include "sms/UQFDXPT.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Drives the modem SMS route against gammu-smsd's dummy phone. A helper writes a daemon
// configuration whose files backend points into a temporary folder. A second helper decodes the
// messages the daemon files. The end-to-end test points the settings file at that configuration,
// seeds partners, sends through TFrmQFDXPT while the daemon runs as a child process, and checks
// each filed message and its number. The other tests call SmsdGateway directly, to check which
// numbers become outbox files and what codes come back for a missing configuration or an unknown
// gateway name.
class TestSmsModem : public QObject
{
    Q_OBJECT

    // A spool for Gammu's dummy phone in the folder, with the daemon's configuration file naming
    // its folders; the file's path, or empty when it could not be made.
    static QString makeSpool(const QString &folder, const char *smsdExtra = "")
    {
        // Any folder that cannot be made gives an empty path, and callers check for that with
        // QVERIFY.
        for (const char *sub : { "phone", "inbox", "outbox", "sent", "error" })
            if (!QDir(folder).mkpath(sub))
                return QString();
        const QString config = folder + "/smsdrc";
        QFile rc(config);
        if (!rc.open(QIODevice::WriteOnly))
            return QString();
        // The extra text goes after the last [smsd] key, so any lines it holds land in that
        // section.
        rc.write(QStringLiteral("[gammu]\ndevice = %1/phone\nmodel = dummy\nconnection = none\n\n"
                                "[smsd]\nservice = files\ninboxpath = %1/inbox/\noutboxpath = %1/outbox/\n"
                                "sentsmspath = %1/sent/\nerrorsmspath = %1/error/\nlogfile = %1/smsd.log\n")
                     .arg(folder)
                     .toUtf8()
                 + smsdExtra);
        return config;
    }

    // The text of a message the daemon filed: its first part, UCS-2 in hexadecimal.
    static QString filedText(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        // Only the first Text00 line is used, so later parts of a long message are ignored.
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.startsWith("Text00 = "))
                continue;
            // The 9 skips the key prefix "Text00 = ", which is 9 characters.
            const QByteArray bytes = QByteArray::fromHex(line.mid(9).trimmed());
            QString text;
            // Each pair is read high byte first, so bytes 0x00 0x41 give U+0041. An odd trailing
            // byte is dropped by the i + 1 test.
            for (int i = 0; i + 1 < bytes.size(); i += 2)
                text.append(QChar(ushort((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
            return text;
        }
        return QString();
    }

private slots:
    void threeTickedCustomersGetThreeMessages()
    {
        const QString daemon = QStandardPaths::findExecutable("gammu-smsd");
        if (daemon.isEmpty())
            QSKIP("gammu-smsd is not installed");
        TestBooks home;
        Prompt::setApplicationTitle("商店进销存管理系统");

        QTemporaryDir spool;
        // Short timeouts and no loop sleep let the daemon move outbox files to sent/ well inside
        // the 15 second wait.
        const QString config = makeSpool(spool.path(), "commtimeout = 1\nsendtimeout = 5\nloopsleep = 0\n");
        QVERIFY(!config.isEmpty());
        IniFile ini(Usettings::iniPath());
        ini.writeString("dx", "SmsGateway", "modem");
        ini.writeString("dx", "SmsdConfig", config);

        // Four partners are seeded and 丁 is left unticked, so exactly three messages are expected.
        Db::exec("INSERT INTO KhGHS (Peocode, Peomobil, Peotype) VALUES ('甲', '13800000001', '1'), "
                 "('乙', '13800000002', '1'), ('丙', '13800000003', '1'), ('丁', '13800000004', '1')");
        TFrmQFDXPT w;
        w.setPause([](int) {});
        w.FormShow();
        QVERIFY(dynamic_cast<Sms::SmsdGateway *>(w.gateway()));
        for (int row = 0; row < w.PartnerGrid->rowCount(); ++row)
            if (w.PartnerGrid->value(row, "供货商简称").toString() != QStringLiteral("丁"))
                w.PartnerCellClick(row);
        w.MessageEdit->setPlainText("周末全场八折");
        // The padded signature comes back trimmed and bracketed before the message, as the filed
        // text checked below shows.
        w.SignatureEdit->setText(" 好邻居 ");
        Prompt::clearRecords();

        QProcess smsd;
        smsd.setProcessChannelMode(QProcess::MergedChannels);
        // The daemon must be running before the send, since it is what moves the queued files into
        // sent/.
        smsd.start(daemon, { "-c", config });
        QVERIFY(smsd.waitForStarted());
        w.SendClick();
        QCOMPARE(Prompt::texts(), QStringList({ "成功!" }));

        const QDir sent(spool.filePath("sent"));
        // The count is polled for up to 15000 ms, and the daemon is stopped only once all three
        // files are there.
        QTRY_COMPARE_WITH_TIMEOUT(sent.entryList(QDir::Files).size(), 3, 15000);
        smsd.terminate();
        QVERIFY(smsd.waitForFinished(5000));

        QStringList numbers;
        for (const QString &name : sent.entryList(QDir::Files, QDir::Name)) {
            QCOMPARE(filedText(sent.filePath(name)), QStringLiteral("【好邻居】周末全场八折"));
            // Field 3 of the underscore-separated file name is where the recipient's number is
            // read from.
            numbers << name.section('_', 3, 3);
        }
        // The files are sorted so the comparison does not depend on the order of partners or file
        // names.
        numbers.sort();
        QCOMPARE(numbers, QStringList({ "13800000001", "13800000002", "13800000003" }));
        QVERIFY(QDir(spool.filePath("error")).entryList(QDir::Files).isEmpty());

        // What a modem cannot do is said in words, and nothing reaches the outbox.
        Prompt::clearRecords();
        // Once index 1 is selected, SendClick answers with ModemNoSchedule rather than queueing
        // anything.
        w.setSendIndex(1);
        w.SendClick();
        w.BalanceClick();
        w.UnregisterClick();
        QCOMPARE(Prompt::texts(), QStringList({ Sms::resultText(Sms::ModemNoSchedule), Sms::resultText(Sms::ModemNoBalance),
                                                Sms::resultText(Sms::ModemNoAccount) }));
        QVERIFY(QDir(spool.filePath("outbox")).entryList(QDir::Files).isEmpty());
    }

    // The daemon names each outbox file after the number: an entry that is no number never gets
    // that far, while the good numbers of the same batch are still handed over.
    void onlyCheckedNumbersReachTheOutbox()
    {
        QTemporaryDir spool;
        // outbox/x exists so that an entry routed through x/.. would resolve to a real path.
        QVERIFY(QDir(spool.path()).mkpath("outbox/x"));
        const QString config = makeSpool(spool.path());
        QVERIFY(!config.isEmpty());
        Sms::SmsdGateway gateway(config);
        // Of six entries, only the two well-formed numbers should produce files. Refusing the
        // other four makes the whole call return ModemRefused.
        QCOMPARE(gateway.SendSMS("", "13800000001,../../evil,x/../../../evil2,1380;rm,+8613800000002,1234", "hi", "5"),
                 int(Sms::ModemRefused));
        QStringList names;
        QDirIterator it(spool.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The configuration file is left out, so only files the gateway wrote are counted.
            if (!path.endsWith("smsdrc"))
                names << QDir(spool.path()).relativeFilePath(path);
        }
        QCOMPARE(names.size(), 2);
        for (const QString &name : names) {
            QVERIFY2(name.startsWith("outbox/OUT") && !name.contains("evil") && !name.contains(';'), qPrintable(name));
            QVERIFY(name.contains("13800000001") || name.contains("13800000002"));
        }
        // A later send with a good number still succeeds after the refusal.
        QCOMPARE(gateway.SendSMS("", "+8613800000003", "hi", "5"), int(Sms::Success));
    }

    void aMissingDaemonConfigurationIsNamed()
    {
        Sms::SmsdGateway gateway("/nonexistent/smsdrc");
        QCOMPARE(gateway.SendSMS("", "13800000001", "x", "5"), int(Sms::ModemNoConfig));
        // The names "none" and "" both yield gateways that answer NotLoaded.
        QCOMPARE(Sms::makeGateway("none", QString())->SendSMS("", "1", "x", "5"), int(Sms::NotLoaded));
        QByteArray buffer(10, 0);
        QCOMPARE(Sms::makeGateway("", QString())->GetBalance("", buffer), int(Sms::NotLoaded));
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSmsModem)
#include "tst_smsmodem.moc"
