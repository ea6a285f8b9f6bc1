// The mass SMS window on the recording gateway: ticks and the phone list, batches and their log,
// the entry checks and the byte limit, result texts, the account page and the common texts.
#include "Books.h"
#include "TestBooks.h"

#include "HostDouble.h"
#include "accounts/UPartnerSheet.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "sms/SmsGateway.h"
#include "sms/UCYDX.h"
#include "sms/UQFDXPT.h"
#include "sms/USmsText.h"

#include "prompt/Guard.h"
#include "widgets/DateBox.h"
#include "widgets/GlobalWindows.h"
#include "keys/KeyPanel.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QTableView>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

// Each private slot runs against fresh books and a fresh TFrmQFDXPT, because init builds both
// before every slot and cleanup removes both after it. The helpers read the partner grid and the
// KhGHS table directly, so ticks are checked where they are stored and not only where they are
// shown.
class TestSmsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    // Created in init and deleted in cleanup; registration and
    // openedFromMenuAndPartnerSheetWithoutARight replace or delete it themselves, and the second
    // leaves it null, which cleanup's delete accepts.
    TFrmQFDXPT *w = nullptr;
    // Records every call the window makes and answers from values queued by answerNext, throwNext
    // and setBalance.
    std::shared_ptr<Sms::RecordingGateway> gateway;
    // Counts calls of the pause hook; init resets it, and the batch test expects one per batch.
    int pauses = 0;
    // The status label as it reads inside the pause hook, that is while a send is still running,
    // so it can be compared with the text left after the send.
    QString statusDuringSend;

    // Compares every prompt recorded since the last clear, in order, and then clears them, so the
    // next call sees only the prompts raised after this one.
    void say(const QStringList &expected)
    {
        QCOMPARE(Prompt::texts(), expected);
        Prompt::clearRecords();
    }

    // fetchAll comes first so that rows the grid has not loaded yet are searched too; gives -1
    // when no row has that code.
    int rowOf(const QString &code)
    {
        w->PartnerGrid->fetchAll();
        for (int r = 0; r < w->PartnerGrid->rowCount(); ++r)
            if (w->PartnerGrid->value(r, "供货商简称").toString() == code)
                return r;
        return -1;
    }

    // Fails the test with the code in the message when the row is missing; otherwise it clicks the
    // row, which toggles that partner's tick.
    void click(const QString &code)
    {
        const int r = rowOf(code);
        QVERIFY2(r >= 0, qPrintable(code));
        w->PartnerCellClick(r);
    }

    // Reads PeoDXTX from the table, not from the grid, so the check covers what the click stored.
    bool ticked(const QString &code)
    {
        return Db::scalar("SELECT PeoDXTX FROM KhGHS WHERE Peocode = ?", { code }).toInt() != 0;
    }

    // The list box text exactly as the window wrote it, separators included.
    QString phones() { return w->PhoneEdit->toPlainText(); }

    // The default message and signature serve the tests that vary only the numbers; a send sends
    // the signature in 【】 before the message.
    void compose(const QString &numbers, const QString &message = "新品到店", const QString &signature = "好邻居")
    {
        w->PhoneEdit->setPlainText(numbers);
        w->MessageEdit->setPlainText(message);
        w->SignatureEdit->setText(signature);
    }

    // Consecutive eleven-digit numbers from 13900000000 plus from, joined by commas; for example
    // numbers(2, 400) gives "13900000400,13900000401".
    static QString numbers(int count, int from = 0)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString::number(13900000000LL + from + i);
        return out.join(',');
    }

private slots:
    // The six partners cover the listing cases: a ticked mobile, one with blanks around it, a copy
    // of the first number, one of seven characters, and one of twelve that ends in the first
    // number; 老供 is of type 2, so the default list shows five.
    void init()
    {
        home = std::make_unique<TestBooks>();
        // Set before any prompt, so that prompt captions can be compared with this title.
        Prompt::setApplicationTitle("商店进销存管理系统");
        Books::partner("张三", "1").mobile("13800000001").sms(true).add();
        Books::partner("李四", "1").mobile(" 13800000002 ").sms(false).add();
        Books::partner("王五", "1").mobile("13800000001").sms(false).add();
        Books::partner("赵六", "1").mobile("1380000").sms(false).add();
        Books::partner("钱七", "1").mobile("113800000001").sms(false).add();
        Books::partner("老供", "2").mobile("13700000009").sms(true).add();
        // The gateway, pause hook and clock are all set before FormShow, so nothing during opening
        // or sending reaches a real gateway, a real wait or the real time.
        w = new TFrmQFDXPT;
        gateway = std::make_shared<Sms::RecordingGateway>();
        w->setGateway(gateway);
        pauses = 0;
        // Replaces the wait between batches; a failed QCOMPARE here only leaves the lambda, so it
        // fails the test without stopping the send.
        w->setPause([this](int ms) {
            QCOMPARE(ms, 1000);
            ++pauses;
            statusDuringSend = w->StatusLabel->text();
        });
        // A fixed clock makes the log times and the default scheduled time predictable, for
        // example the 09:30:15 that ends each log line.
        w->setClock([] { return QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15)); });
        // FormShow clears every tick in KhGHS, including those written above; the prompts it
        // raises are dropped so each test starts with none.
        w->FormShow();
        Prompt::clearRecords();
    }

    // The window is deleted before the books are reset, and w is set to null so that a later slot
    // never sees a stale pointer.
    void cleanup()
    {
        delete w;
        w = nullptr;
        home.reset();
    }

    // Matching works on whole numbers: a number inside a longer one does not count, only one of
    // two copies is removed, and a removal leaves the other typed separators as they were.
    void phoneListsCompareWholeNumbers_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("removed");
        QTest::newRow("first") << "13800000001,13800000002" << "13800000001" << true << "13800000002";
        QTest::newRow("last") << "13800000002,13800000001" << "13800000001" << true << "13800000002";
        QTest::newRow("only") << "13800000001" << "13800000001" << true << "";
        QTest::newRow("inside a longer number") << "113800000001,13800000002" << "13800000001" << false
                                                << "113800000001,13800000002";
        QTest::newRow("one of two copies") << "13800000001,13800000001" << "13800000001" << true << "13800000001";
        QTest::newRow("typed separators kept") << "13800000003， 13800000001 13800000002" << "13800000001" << true
                                               << "13800000003， 13800000002";
    }

    // Both functions are checked on the same row, so that they agree on what counts as a match.
    void phoneListsCompareWholeNumbers()
    {
        QFETCH(QString, list);
        QFETCH(QString, number);
        QFETCH(bool, has);
        QFETCH(QString, removed);
        QCOMPARE(SmsText::HasNumber(list, number), has);
        QCOMPARE(SmsText::RemoveNumber(list, number), removed);
    }

    // The send-time panel stays hidden until send index 1 is chosen, and its date and time boxes
    // then start from the clock; kind index 1 lists only the one type-2 partner.
    void openingClearsTicksAndShowsCustomers()
    {
        QCOMPARE(Db::scalar("SELECT count(*) FROM KhGHS WHERE PeoDXTX <> 0").toInt(), 0);
        QCOMPARE(w->PartnerGrid->rowCount(), 5);
        QCOMPARE(w->SelectAllButton->text(), QStringLiteral("全部选中"));
        QVERIFY(!w->TimePanel->isVisibleTo(w));
        w->setSendIndex(1);
        QVERIFY(w->TimePanel->isVisibleTo(w));
        QCOMPARE(w->SendDateEdit->date(), QDate(2026, 5, 1));
        QCOMPARE(w->SendTimeEdit->text(), QStringLiteral("09:30:15"));
        w->setKindIndex(1);
        QCOMPARE(w->PartnerGrid->rowCount(), 1);
        QCOMPARE(w->PartnerGrid->value(0, "供货商简称").toString(), QStringLiteral("老供"));
    }

    // Only eleven-character numbers are listed, trimmed, so 李四's blanks are gone; a second partner
    // with the same number is kept in the duplicates box instead.
    void ticksFillThePhoneListAndDuplicatesBox()
    {
        click("张三");
        QVERIFY(ticked("张三"));
        QCOMPARE(w->SelectAllButton->text(), QStringLiteral("取消全部"));
        QCOMPARE(phones(), QStringLiteral("13800000001"));
        click("李四");
        QCOMPARE(phones(), QStringLiteral("13800000001,13800000002"));
        // The same number on a second partner goes to the hidden duplicates box, not the list.
        click("王五");
        QCOMPARE(phones(), QStringLiteral("13800000001,13800000002"));
        QCOMPARE(w->DuplicatesEdit->text(), QStringLiteral("13800000001"));
        // Numbers that are not eleven characters are ticked but never listed; a longer number
        // that ends in a listed one is a number of its own.
        click("赵六");
        click("钱七");
        QVERIFY(ticked("赵六"));
        QCOMPARE(phones(), QStringLiteral("13800000001,13800000002"));
        // Unticking the second partner takes the number from the duplicates box only.
        click("王五");
        QVERIFY(!ticked("王五"));
        QCOMPARE(w->DuplicatesEdit->text(), QString());
        QCOMPARE(phones(), QStringLiteral("13800000001,13800000002"));
        // With the duplicates box empty again, unticking 张三 takes its number off the list.
        click("张三");
        QCOMPARE(phones(), QStringLiteral("13800000002"));

        w->SelectAllClick();  // 取消全部
        // Unticking all clears the whole table, including the supplier that is not in the grid.
        QCOMPARE(Db::scalar("SELECT count(*) FROM KhGHS WHERE PeoDXTX <> 0").toInt(), 0);
        QCOMPARE(phones(), QString());
        QCOMPARE(w->SelectAllButton->text(), QStringLiteral("全部选中"));
        w->SelectAllClick();  // 全部选中
        // Ticking all likewise covers every row of KhGHS, not only the five shown.
        QCOMPARE(Db::scalar("SELECT count(*) FROM KhGHS WHERE PeoDXTX = 0").toInt(), 0);
        QCOMPARE(phones(), QStringLiteral("13800000001,13800000002"));  // newest partner first
        // Ticking in grid order meets 13800000001 twice, so the second copy lands in the
        // duplicates box again.
        QCOMPARE(w->DuplicatesEdit->text(), QStringLiteral("13800000001"));
        QVERIFY(w->PartnerGrid->value(0, "选中").toInt() != 0);
    }

    // The 450 typed numbers go out in typed order as batches of 200, 200 and 50, one SendSMS each.
    void batchesOf200WithTheirLogLines()
    {
        // 450 numbers, separated by commas, full-width commas and blanks.
        QString typed = numbers(200) + "，" + numbers(200, 200) + " " + numbers(50, 400);
        compose(typed);
        // The blanks around the account are trimmed before it is passed to the gateway.
        w->AccountEdit->setText(" SN-1 ");
        w->SendClick();
        const auto calls = gateway->callsOf("SendSMS");
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0].args[1].split(',').size(), 200);
        QCOMPARE(calls[1].args[1].split(',').size(), 200);
        QCOMPARE(calls[2].args[1], numbers(50, 400));
        // The second batch starts at the 201st number, 13900000200.
        QCOMPARE(calls[1].args[1].split(',').first(), QStringLiteral("13900000200"));
        for (const auto &c : calls) {
            QCOMPARE(c.args[0], QStringLiteral("SN-1"));
            QCOMPARE(c.args[2], QStringLiteral("【好邻居】新品到店"));
            QCOMPARE(c.args[3], QStringLiteral("5"));
        }
        // One pause per batch, the last batch included.
        QCOMPARE(pauses, 3);
        QCOMPARE(statusDuringSend, QStringLiteral("    正在发送中，请耐心等待结果,无需重新点击\"发送短信\"按钮"));
        // After the send the status label goes back to four blanks.
        QCOMPARE(w->StatusLabel->text(), QStringLiteral("    "));
        QCOMPARE(w->SendLog->count(), 3);
        QCOMPARE(w->SendLog->item(2)->text(),
                 QStringLiteral("发送成功 :  ") + numbers(50, 400) + QStringLiteral(" :  09:30:15"));
        // Three successful batches give a single prompt, under the application title.
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records()[0].caption, QStringLiteral("商店进销存管理系统"));
        say({ "成功!" });
        // The signature is kept in the one account row.
        QCOMPARE(Db::scalar("SELECT count(*) FROM dxzc").toInt(), 1);
        QCOMPARE(Db::scalar("SELECT 签名 FROM dxzc").toString(), QStringLiteral("好邻居"));
    }

    // Send index 1 calls SendScheSMS once, with the chosen time as fourteen digits from year to
    // second; a time of 8:05:00 ends in "080500".
    void scheduledSendPassesTheTimeDigits()
    {
        // A blank and a comma around a number count as one separator; the numbers are passed
        // comma-joined.
        compose("13800000001 , 13800000002");
        w->setSendIndex(1);
        w->SendDateEdit->setDate(QDate(2026, 6, 1));
        w->SendTimeEdit->setTime(QTime(8, 5, 0));
        // The queued answer 18 makes this send fail, so both the log line and the prompt show
        // failure.
        gateway->answerNext(18);
        w->SendClick();
        const auto calls = gateway->callsOf("SendScheSMS");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].args[1], QStringLiteral("13800000001,13800000002"));
        QCOMPARE(calls[0].args[3], QStringLiteral("20260601080500"));
        QCOMPARE(w->SendLog->item(0)->text(),
                 QStringLiteral("发送失败 :  13800000001,13800000002 :定时发送时间2026-06-01 08:05:00"));
        say({ "服务器返回:发送定时信息失败 序列号非法或者余额不足" });
    }

    // Each row breaks one rule; the refusal is the single prompt expected from that send.
    void entryChecksAndByteLimit_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("refusal");
        const QString ok = "13800000001";
        QTest::newRow("no message") << ok << "" << "店" << "请输入要发送的短信内容!";
        QTest::newRow("no signature") << ok << "内容" << "" << "请输入签名(公司名称)!";
        QTest::newRow("no numbers") << "" << "内容" << "店" << "请输入要发送短信的手机号!";
        // A list of separators only counts as no numbers.
        QTest::newRow("only separators") << " ，, " << "内容" << "店" << "请输入要发送短信的手机号!";
        // 499 Chinese characters and a one-byte signature: 999 bytes.
        QTest::newRow("999 bytes") << ok << QString(499, QChar(0x4E2D)) << "a" << "短信长度(内容+签名)不能超过500字!";
        // 498 Chinese characters at two bytes each plus a two-byte signature give 998 bytes, which
        // is sent, so the limit lies between 998 and 999 bytes.
        QTest::newRow("998 bytes") << ok << QString(498, QChar(0x4E2D)) << "ab" << "成功!";
    }

    void entryChecksAndByteLimit()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, message);
        QFETCH(QString, signature);
        QFETCH(QString, refusal);
        compose(numbers, message, signature);
        w->SendClick();
        say({ refusal });
        // A refused send makes no gateway call; the accepted row makes exactly one.
        QCOMPARE(gateway->callsOf("SendSMS").size(), refusal == "成功!" ? 1 : 0);
    }

    // Only digits with one leading "+", 5 to 20 of them, go out; any other entry is named in the
    // message and the log, and the whole send waits until it is mended.
    void wrongNumbersAreNamedAndNothingIsSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("wrong");
        // Five digits, a number with one leading +, and a twenty-digit number all pass, so the
        // whole list goes out as one SendSMS.
        QTest::newRow("good") << "12345,+8613800000001，13800000002 98765432109876543210" << QStringList();
        QTest::newRow("four digits") << "13800000001,1234" << QStringList{ "1234" };
        QTest::newRow("21 digits") << "123456789012345678901" << QStringList{ "123456789012345678901" };
        QTest::newRow("path") << "13800000001,../../x,138/0" << QStringList{ "../../x", "138/0" };
        // A newline separates the two entries but a semicolon does not, so "1380000;0001" is one
        // wrong entry.
        QTest::newRow("semicolon and letters") << "1380000;0001\n1380000000a" << QStringList{ "1380000;0001", "1380000000a" };
        QTest::newRow("plus inside, plus alone") << "138+00000001,+,++13800000001" << QStringList{ "138+00000001", "+", "++13800000001" };
        // Full-width digits are not accepted as digits, so the whole entry is named.
        QTest::newRow("full-width digits") << QString::fromUtf8("１３８００００００01") << QStringList{ QString::fromUtf8("１３８００００００01") };
        // A wrong entry typed twice is named once, and gets one log line.
        QTest::newRow("named once") << "abc,abc" << QStringList{ "abc" };
    }

    void wrongNumbersAreNamedAndNothingIsSent()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, wrong);
        compose(typed);
        w->SendClick();
        if (wrong.isEmpty()) {
            QCOMPARE(gateway->callsOf("SendSMS").size(), 1);
            say({ "成功!" });
            return;
        }
        // No gateway call of any kind is made while any entry is wrong.
        QVERIFY(gateway->calls().isEmpty());
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records()[0].caption, QStringLiteral("商店进销存管理系统"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("以下手机号码不正确，短信没有发送：\n") + wrong.join("、")
                                         + QStringLiteral("\n手机号码只能是5到20位数字，前面可以有一个+号。"));
        // One log line per distinct wrong entry, in the order typed.
        QCOMPARE(w->SendLog->count(), wrong.size());
        for (int i = 0; i < wrong.size(); ++i)
            QCOMPARE(w->SendLog->item(i)->text(), QStringLiteral("号码不正确，未发送 : ") + wrong[i] + " : 09:30:15");
        // Unlike a send that went out, a refused send does not store the signature row.
        QCOMPARE(Db::scalar("SELECT count(*) FROM dxzc").toInt(), 0);
    }

    // The first of three batches is answered 17 and the other two 1; the prompt reports the
    // failure even though later batches succeeded.
    void aFailedBatchIsNeverReportedAsSuccess()
    {
        compose(numbers(450));
        gateway->answerNext(17);
        gateway->answerNext(1);
        gateway->answerNext(1);
        w->SendClick();
        QCOMPARE(gateway->callsOf("SendSMS").size(), 3);
        // The failure line has two blanks before the colon and one after, unlike the success line;
        // the test expects exactly this spacing.
        QVERIFY(w->SendLog->item(0)->text().startsWith("发送失败  : 13900000000,"));
        QVERIFY(w->SendLog->item(0)->text().endsWith(" : 09:30:15"));
        QVERIFY(w->SendLog->item(1)->text().startsWith("发送成功 :  "));
        say({ "服务器返回:发送信息失败" });

        // An exception ends the send; the batches before it stay logged and the status is reset.
        gateway->answerNext(1);
        gateway->throwNext("socket closed");
        w->SendClick();
        QCOMPARE(gateway->callsOf("SendSMS").size(), 5);
        QCOMPARE(w->SendLog->count(), 4);
        QCOMPARE(w->StatusLabel->text(), QStringLiteral("    "));
        // After the exception the window is enabled again, and the prompt comes under the caption
        // 提示 instead of the application title.
        QVERIFY(w->isEnabled());
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records()[0].caption, QStringLiteral("提示"));
        say({ "请检查网络连接！" });
    }

    // Known codes map to fixed texts; any other code, negatives included, falls to "其它错误值: "
    // followed by the number.
    void resultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "失败!";
        QTest::newRow("21") << 21 << "服务器返回:审核失败";
        QTest::newRow("109") << 109 << "部分手机号码不正确，已删除，其余手机号码被发送";
        QTest::newRow("113") << 113 << "定时时间为空或格式不正确";
        QTest::newRow("201") << 201 << "计费失败，请充值";
        QTest::newRow("999") << 999 << "函数调用频率过快";
        QTest::newRow("5") << 5 << "其它错误值: 5";
        QTest::newRow("123") << 123 << "其它错误值: 123";
        QTest::newRow("-7") << -7 << "其它错误值: -7";
        QTest::newRow("304") << 304 << "读不到短信猫服务的配置文件（filename.ini 中 [dx] SmsdConfig）";
    }

    void resultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        // ResultText is called on the class, so it needs no window.
        QCOMPARE(TFrmQFDXPT::ResultText(code), text);
    }

    // With no gateway and settings that name none, the send, the balance and the unregister each
    // raise the same prompt.
    void withoutEquipmentTheSendSaysSo()
    {
        w->setGateway(nullptr);
        // LoadAccount reads the settings again, after the gateway has been removed.
        w->LoadAccount();  // the settings name no gateway
        compose("13800000001");
        w->SendClick();
        // What is missing is named with the settings file of these books and its keys.
        const QString missing = "本机没有设置短信猫。请在 " + home->file("filename.ini")
            + " 的 [dx] 中写上 SmsGateway=modem，并用 SmsdConfig 指明 Gammu 短信服务（gammu-smsd）的配置文件";
        // The send still logs its numbers as failed.
        QVERIFY(w->SendLog->item(0)->text().startsWith("发送失败"));
        say({ missing });
        w->BalanceClick();
        say({ missing });
        w->UnregisterClick();
        say({ missing });
    }

    // A stored account row fills the account and signature boxes when it is loaded; a submission
    // replaces that row rather than adding to it.
    void registration()
    {
        Db::exec("INSERT INTO dxzc (序列号, 密码, 签名) VALUES ('OLD', 'x', '老店名')");
        w->LoadAccount();
        QCOMPARE(w->AccountEdit->text(), QStringLiteral("OLD"));
        QCOMPARE(w->SignatureEdit->text(), QStringLiteral("老店名"));
        w->RegisterClick();
        QVERIFY(!w->RegistrationPanel->isHidden());

        // An account of blanks counts as empty, so nothing is stored.
        w->AccountEdit->setText("  ");
        w->AccountPasswordEdit->setText("pw");
        w->SubmitRegistrationClick();
        say({ "请填写卡号和密码！" });

        // The account is stored before the company boxes are checked, in the box order.
        w->AccountEdit->setText(" 6SDK-1 ");
        w->AccountPasswordEdit->setText(" pw ");
        w->CompanyEdit->setText("好邻居商店");
        w->SubmitRegistrationClick();
        say({ "请填写联系人" });
        // Still one row: the OLD row has been replaced by the trimmed account and password.
        QCOMPARE(Db::scalar("SELECT count(*) FROM dxzc").toInt(), 1);
        // The old row's signature is not carried over.
        QCOMPARE(Db::scalar("SELECT 序列号 || '/' || 密码 || '/' || ifnull(签名, '') FROM dxzc").toString(),
                 QStringLiteral("6SDK-1/pw/"));
        // The gateway is not called until every company box is filled.
        QVERIFY(gateway->calls().isEmpty());

        w->ContactEdit->setText("王");
        w->TelephoneEdit->setText("0571-1");
        w->MobileEdit->setText("13800000001");
        w->EmailEdit->setText("a@b.cn");
        w->AddressEdit->setText("杭州");
        // Even though the queued answer 10 fails the registration, the panel is hidden and the
        // settings are written.
        gateway->answerNext(10);
        w->SubmitRegistrationClick();
        say({ "服务器返回:客户端注册失败" });
        const auto reg = gateway->callsOf("Register");
        QCOMPARE(reg.size(), 1);
        // The telephone is passed twice, and the last argument is the postcode 100000, which the
        // test never typed.
        QCOMPARE(reg[0].args, QStringList({ "6SDK-1", "pw", "好邻居商店", "王", "0571-1", "13800000001", "a@b.cn",
                                             "0571-1", "杭州", "100000" }));
        QVERIFY(w->RegistrationPanel->isHidden());
        IniFile ini(Usettings::iniPath());
        QCOMPARE(Usettings::read(ini, Usettings::Edt_PostCode), QStringLiteral("100000"));
        QCOMPARE(Usettings::read(ini, Usettings::Edt_EntName), QStringLiteral("好邻居商店"));
        QCOMPARE(Db::scalar("SELECT count(*) FROM dxzc").toInt(), 1);

        // The next opening shows the stored details; unregistering leaves them.
        delete w;
        w = new TFrmQFDXPT;
        w->setGateway(gateway);
        w->FormShow();
        QCOMPARE(w->MobileEdit->text(), QStringLiteral("13800000001"));
        QCOMPARE(w->AccountEdit->text(), QStringLiteral("6SDK-1"));
        QCOMPARE(w->SignatureEdit->text(), QString());
        // Prompts raised while the new window opened are dropped.
        Prompt::clearRecords();
        w->UnregisterClick();
        say({ "成功!" });
        QCOMPARE(gateway->callsOf("UnRegister")[0].args, QStringList({ "6SDK-1" }));
        // An exception from UnRegister gives the network prompt, as an exception during a send
        // does.
        gateway->throwNext("down");
        w->UnregisterClick();
        say({ "请检查网络连接！" });
    }

    // The balance text shown is taken from the bytes the gateway returns.
    void balance()
    {
        w->AccountEdit->setText("SN");
        // Only the bytes before the first zero byte are shown, so this gives 12.5.
        gateway->setBalance(QByteArray("12.5\0zzzz", 9));
        w->BalanceClick();
        say({ "12.5 元" });
        gateway->setBalance("1234567.891234");  // ten bytes and no zero: shown whole, no more
        w->BalanceClick();
        say({ "1234567.89 元" });
        // Answer 12 replaces the amount with a failure text.
        gateway->answerNext(12);
        w->BalanceClick();
        say({ "服务器返回:查询余额失败" });
    }

    // TFrmCYDX is used on its own here, with no send window involved.
    void commonTexts()
    {
        TFrmCYDX c;
        c.FormShow();
        QCOMPARE(c.TextGrid->rowCount(), 2);  // the two seeded greetings
        // With no row chosen, editing is disabled, and edit, delete and choose each only prompt.
        QVERIFY(!c.EditButton->isEnabled());
        c.EditClick();
        c.DeleteClick();
        c.ChooseClick();
        say({ "您尚未选中记录。", "您尚未选中记录。", "您尚未选中记录。" });

        // A text of blanks is refused; the accepted text is trimmed before it is stored.
        c.TextEdit->setPlainText("  ");
        c.AddClick();
        c.TextEdit->setPlainText(" 周末八折 ");
        c.AddClick();
        say({ "短信内容不能为空！", "增加成功！" });
        QCOMPARE(Db::scalar("SELECT 短信内容 FROM cydx ORDER BY ID DESC").toString(), QStringLiteral("周末八折"));

        // A new text is the chosen row, also where a sorted list puts it: a delete takes exactly it.
        c.TextCellClick(0);
        // Ascending sort moves AAA to the top, away from where it was added, yet it is still the
        // chosen row.
        c.TextGrid->sortBy(QStringLiteral("短信内容"), Qt::AscendingOrder);
        c.TextEdit->setPlainText("AAA");
        c.AddClick();
        QCOMPARE(c.TextGrid->selectedValues(QStringLiteral("短信内容")), QVariantList{ QStringLiteral("AAA") });
        Prompt::answerNext(true);
        c.DeleteClick();
        say({ "增加成功！", "您确定要删除这条记录吗？！", "删除记录成功！" });
        // Three rows are left, the two seeded ones and 周末八折, so only AAA was removed.
        QCOMPARE(Db::scalar("SELECT count(*) FROM cydx").toInt(), 3);
        QCOMPARE(Db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = 'AAA'").toInt(), 0);
        // An empty column name clears the sort.
        c.TextGrid->sortBy(QString(), Qt::AscendingOrder);

        // An edit changes the row clicked even when the grid's cursor moved on.
        c.TextCellClick(0);
        // The ID is taken when the row is clicked, and the edit uses it even though the cursor has
        // moved to row 2.
        const QString first = c.SelectedId;
        c.TextGrid->setCurrentRow(2);
        c.TextEdit->setPlainText("新年好");
        c.EditClick();
        say({ "修改成功！" });
        QCOMPARE(Db::scalar("SELECT 短信内容 FROM cydx WHERE ID = ?", { first }).toString(), QStringLiteral("新年好"));
        QCOMPARE(Db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = '周末八折'").toInt(), 1);

        // A text longer than the column is refused by the database and stored nowhere.
        c.TextEdit->setPlainText(QString(300, QChar(0x597D)));
        // The box keeps all 300 characters, under its 500 cap, so the refusal comes from the
        // database.
        QCOMPARE(c.TextEdit->toPlainText().size(), 300);
        c.AddClick();
        say({ "数据处理失败！\n短信内容的长度不能超过255个字符" });
        QCOMPARE(Db::scalar("SELECT count(*) FROM cydx").toInt(), 3);

        // Deleting forgets the chosen row.
        c.TextGrid->view()->selectAll();
        c.TextCellClick(1);
        c.TextGrid->view()->selectAll();
        Prompt::answerNext(true);
        c.DeleteClick();
        say({ "您确定要删除选中的这3条记录吗？！", "删除记录成功！" });
        QCOMPARE(Db::scalar("SELECT count(*) FROM cydx").toInt(), 0);
        // Deleting clears SelectedId, so a later edit only prompts.
        QVERIFY(c.SelectedId.isEmpty());
        c.EditClick();
        say({ "您尚未选中记录。" });
    }

    // The message and the common text stop at 500 characters, typed or pasted, and the cursor stays.
    void textsStopAtFiveHundred()
    {
        TFrmCYDX c;
        // The message box and the common-text box obey the same cap.
        for (QPlainTextEdit *box : { w->MessageEdit, c.TextEdit }) {
            box->setPlainText(QString(499, 'a'));
            box->moveCursor(QTextCursor::End);
            // Of the three characters inserted after 499 only "b" fits; the cursor stays at 500,
            // the end of what was kept.
            box->insertPlainText("bcd");
            QCOMPARE(box->toPlainText(), QString(499, 'a') + "b");
            QCOMPARE(box->textCursor().position(), 500);
            // Text set directly is cut to 500 too.
            box->setPlainText(QString(600, 'x'));
            QCOMPARE(box->toPlainText().size(), 500);
        }
    }

    void commonTextsPickedIntoTheMessage()
    {
        // Overwritten on the next line; only the trimmed text is stored.
        w->MessageEdit->setPlainText("我自己打的");
        // 加入常用短信 stores the trimmed message.
        w->MessageEdit->setPlainText(" 店庆 ");
        w->AddCommonTextClick();
        say({ "增加成功！" });
        QCOMPARE(Db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = '店庆'").toInt(), 1);

        // The action is queued on a zero timer so that it runs inside the modal loop
        // CommonTextsClick starts; if the dialog is still open afterwards it is rejected, so
        // CommonTextsClick can return.
        auto whileOpen = [](std::function<void(TFrmCYDX *)> act) {
            QTimer::singleShot(0, [act] {
                QVERIFY(FrmCYDX && FrmCYDX->isVisible());
                act(FrmCYDX);
                if (FrmCYDX->isVisible())
                    FrmCYDX->reject();
            });
        };
        whileOpen([](TFrmCYDX *c) {
            // Row 2 is 店庆, after the two seeded rows in unsorted order.
            c->TextCellClick(2);
            c->ChooseClick();
        });
        w->CommonTextsClick();
        QCOMPARE(w->MessageEdit->toPlainText(), QStringLiteral("店庆"));

        // Closing without a pick leaves the typed message, whatever was picked before.
        w->MessageEdit->setPlainText("我自己打的");
        whileOpen([](TFrmCYDX *c) {
            // A new opening starts with no chosen text and no chosen ID, whatever the last opening
            // picked.
            QVERIFY(c->ChosenText.isEmpty());
            QVERIFY(c->SelectedId.isEmpty());
            c->CloseClick();
        });
        w->CommonTextsClick();
        QCOMPARE(w->MessageEdit->toPlainText(), QStringLiteral("我自己打的"));
    }

    // A database that fails under a button or a key is reported; the window stays open and usable.
    void failuresUnderAButtonAndAKeyReachTheUser()
    {
        TFrmCYDX c;
        c.open();
        c.TextCellClick(0);
        // The table is dropped after the click, so the choose reaches a missing table.
        Db::exec("DROP TABLE cydx");
        Prompt::clearRecords();
        // Clicking the button itself sends the failure down the same path a user's click takes.
        c.ChooseButton->click();  // 选中
        QCOMPARE(Prompt::texts(), QStringList{ "数据库文件缺少表或字段" });
        QCOMPARE(Prompt::records()[0].kind, Prompt::Kind::Error);
        // The Error prompt's detail names the missing table, and the dialog stays open with
        // nothing chosen.
        QVERIFY(Prompt::records()[0].detail.contains("cydx"));
        QVERIFY(c.isVisible());
        QVERIFY(c.ChosenText.isEmpty());

        QLineEdit field(&c);
        KeyPanel keys(&c);
        keys.addControl(&field);
        // F2 is bound to an insert into the dropped table, so the key path meets the same failure.
        keys.bind(Qt::Key_F2, [] { Db::exec("INSERT INTO cydx (\"短信内容\") VALUES ('x')"); });
        Prompt::clearRecords();
        QTest::keyClick(&field, Qt::Key_F2);
        QCOMPARE(Prompt::texts(), QStringList{ "数据库文件缺少表或字段" });
        QCOMPARE(Prompt::records()[0].kind, Prompt::Kind::Error);
        c.reject();
    }

    // The kind switch clears the ticks and lists the kind: books without the partner table say
    // so once.
    void kindSwitchFailingSaysSoOnce()
    {
        Db::exec("DROP TABLE KhGHS");
        Prompt::clearRecords();
        // Guard::run wraps the switch as its click does, and the failure must give exactly one
        // prompt.
        Guard::run([this] { w->setKindIndex(1); });   // as its click runs it
        QCOMPARE(Prompt::texts().size(), 1);
        QVERIFY2(Prompt::texts().first().startsWith("数据处理失败！"), qPrintable(Prompt::texts().first()));
    }

    void phoneListGivesNothingAway()
    {
        w->PhoneEdit->setPlainText("13800000001");
        w->PhoneEdit->selectAll();
        // With no context menu, and copy and cut doing nothing, neither the clipboard nor the list
        // changes.
        QCOMPARE(w->PhoneEdit->contextMenuPolicy(), Qt::NoContextMenu);
        QGuiApplication::clipboard()->setText("before");
        QTest::keySequence(w->PhoneEdit, QKeySequence::Copy);
        QTest::keySequence(w->PhoneEdit, QKeySequence::Cut);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(phones(), QStringLiteral("13800000001"));
        // Pasting in works.
        w->PhoneEdit->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(",13800000002");
        QTest::keySequence(w->PhoneEdit, QKeySequence::Paste);
        QCOMPARE(phones(), QStringLiteral("13800000001,13800000002"));
    }

    void openedFromMenuAndPartnerSheetWithoutARight()
    {
        delete w;
        w = nullptr;
        // A user row for clerk, the user HostDouble is given below.
        Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES ('clerk', '', '店员')");
        HostDouble host("clerk");
        RegisterSmsWindows(host);
        // Counts the modal windows opened while it lives.
        ModalAnswerer answer;
        QVERIFY(host.open(Opener::SmsBroadcast));
        QCOMPARE(answer.count(), 1);
        QVERIFY(FrmQFDXPT);
        QCOMPARE(FrmQFDXPT->PartnerGrid->rowCount(), 5);
        // The partner sheet's button opens the same window.
        auto *partners = new TPartnerSheet(host, host.page(Page::Partners));
        partners->SmsButton->click();
        QCOMPARE(answer.count(), 2);
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn, with init and cleanup
// around every slot.
QTEST_MAIN(TestSmsWindow)
#include "tst_smswindow.moc"
