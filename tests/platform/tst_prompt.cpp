// Tests of the prompt unit: what recording mode keeps and answers,
// and which box the real mode puts on screen.
#include "Errors.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TstPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordingKeepsOrderCaptionsAndScriptedAnswers();
    void errorCaptionFallsBackToDisplayName();
    void unansweredCallsHandler();
    void startRecordingDropsQueuedAnswers();
    void realModeShowsTheRightBox_data();
    void realModeShowsTheRightBox();
    void guardShowsOneBoxPerAction();

private:
    QList<Prompt::Record> m_unanswered;
};

void TstPrompt::init()
{
    m_unanswered.clear();
    Prompt::setUnansweredHandler([this](const Prompt::Record &r) { m_unanswered.append(r); });
    Prompt::setApplicationTitle(QStringLiteral("记账本"));
    Prompt::startRecording();
}

void TstPrompt::cleanup()
{
    Prompt::stopRecording();
    Prompt::setUnansweredHandler(nullptr);
}

void TstPrompt::recordingKeepsOrderCaptionsAndScriptedAnswers()
{
    using K = Prompt::Kind;
    // Yes/no answers and file answers wait in separate queues, each used in order: the first ask
    // gets true and the second false, the open dialog gets a.xls and the save dialog b.xlsx.
    Prompt::answerNext(true);
    Prompt::answerNext(false);
    Prompt::answerNextFile(QStringLiteral("/tmp/a.xls"));
    Prompt::answerNextFile(QStringLiteral("/tmp/b.xlsx"));

    Prompt::inform(QStringLiteral("保存成功！"));
    Prompt::warn(QStringLiteral("数量不能为空"), QStringLiteral("注意"));
    QCOMPARE(Prompt::ask(QStringLiteral("确定删除吗？")), true);
    QCOMPARE(Prompt::ask(QStringLiteral("继续吗？"), QStringLiteral("询问")), false);
    Prompt::error(QStringLiteral("磁盘已满"));
    QCOMPARE(Prompt::openFileName(QStringLiteral("打开"), QString(), QStringLiteral("Excel (*.xls)")),
             QStringLiteral("/tmp/a.xls"));
    QCOMPARE(Prompt::saveFileName(QStringLiteral("另存为"), QString(), QStringLiteral("Excel (*.xlsx)")),
             QStringLiteral("/tmp/b.xlsx"));

    // Captions default to 提示 when none is given. Errors take the application title set in init.
    // The file dialogs record their caption, and their filter as the text.
    const struct { K kind; const char *caption; const char *text; } expected[] = {
        {K::Information, "提示", "保存成功！"},
        {K::Warning, "注意", "数量不能为空"},
        {K::Question, "提示", "确定删除吗？"},
        {K::Question, "询问", "继续吗？"},
        {K::Error, "记账本", "磁盘已满"},
        {K::OpenFile, "打开", "Excel (*.xls)"},
        {K::SaveFile, "另存为", "Excel (*.xlsx)"},
    };
    const QList<Prompt::Record> &got = Prompt::records();
    QCOMPARE(got.size(), int(std::size(expected)));
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(int(got[i].kind), int(expected[i].kind));
        QCOMPARE(got[i].caption, QString::fromUtf8(expected[i].caption));
        QCOMPARE(got[i].text, QString::fromUtf8(expected[i].text));
    }
    QCOMPARE(Prompt::texts().first(), QStringLiteral("保存成功！"));
    QCOMPARE(Prompt::lastText(), QStringLiteral("Excel (*.xlsx)"));
    // Every question had a queued answer, so the unanswered handler never ran.
    QVERIFY(m_unanswered.isEmpty());

    // Clearing empties the log and lastText but leaves recording on.
    Prompt::clearRecords();
    QVERIFY(Prompt::records().isEmpty());
    QVERIFY(Prompt::lastText().isEmpty());
    QVERIFY(Prompt::isRecording());
}

void TstPrompt::errorCaptionFallsBackToDisplayName()
{
    // With no application title set, the error caption comes from the application's display name.
    Prompt::setApplicationTitle(QString());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("显示名"));
    Prompt::error(QStringLiteral("x"));
    QCOMPARE(Prompt::records().constLast().caption, QStringLiteral("显示名"));
}

void TstPrompt::unansweredCallsHandler()
{
    // With empty queues, ask gives false and the file dialogs give an empty path. Each such call
    // hands its record to the handler, in call order.
    QCOMPARE(Prompt::ask(QStringLiteral("无人回答")), false);
    QVERIFY(Prompt::openFileName(QStringLiteral("打开"), QString(), QStringLiteral("*.ini")).isEmpty());
    QVERIFY(Prompt::saveFileName(QStringLiteral("保存"), QString(), QStringLiteral("*.xlsx")).isEmpty());

    QCOMPARE(m_unanswered.size(), 3);
    QCOMPARE(int(m_unanswered[0].kind), int(Prompt::Kind::Question));
    QCOMPARE(m_unanswered[0].text, QStringLiteral("无人回答"));
    QCOMPARE(int(m_unanswered[1].kind), int(Prompt::Kind::OpenFile));
    QCOMPARE(m_unanswered[2].text, QStringLiteral("*.xlsx"));
    // The unanswered calls are still recorded.
    QCOMPARE(Prompt::records().size(), 3);
}

void TstPrompt::startRecordingDropsQueuedAnswers()
{
    // A record and one answer of each kind are queued before recording restarts. The restart drops
    // them all, so both calls below go unanswered and reach the handler: two records.
    Prompt::inform(QStringLiteral("旧"));
    Prompt::answerNext(true);
    Prompt::answerNextFile(QStringLiteral("/tmp/x"));
    Prompt::startRecording();

    QVERIFY(Prompt::records().isEmpty());
    QCOMPARE(Prompt::ask(QStringLiteral("q")), false);
    QVERIFY(Prompt::openFileName(QStringLiteral("c"), QString(), QString()).isEmpty());
    QCOMPARE(m_unanswered.size(), 2);
}

void TstPrompt::realModeShowsTheRightBox_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("result");

    // The columns hold QMessageBox enum values as ints. press is the button the poll clicks in the
    // box, and result is what ask must return.
    const int ok = QMessageBox::Ok, yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("inform") << "inform" << int(QMessageBox::Information) << "提示" << ok << ok << false;
    QTest::newRow("warn") << "warn" << int(QMessageBox::Warning) << "提示" << ok << ok << false;
    QTest::newRow("ask yes") << "ask" << int(QMessageBox::Question) << "提示" << (yes | no) << yes << true;
    QTest::newRow("ask no") << "ask" << int(QMessageBox::Question) << "提示" << (yes | no) << no << false;
    QTest::newRow("error") << "error" << int(QMessageBox::Critical) << "记账本" << ok << ok << false;
}

void TstPrompt::realModeShowsTheRightBox()
{
    QFETCH(QString, call);
    QFETCH(int, icon);
    QFETCH(QString, caption);
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(bool, result);

    // In real mode each call below blocks in a modal box until the poll timer closes it.
    Prompt::stopRecording();
    // Read the box and close it first, so a failed check never leaves it blocking.
    bool seen = false;
    int shownIcon = -1, shownButtons = 0;
    QString shownCaption, shownText;
    QTimer poll;
    poll.setInterval(10);
    // The timer keeps firing inside the box's own event loop. Until the box is the active modal
    // widget, each tick returns at once.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen = true;
        shownIcon = int(box->icon());
        shownCaption = box->windowTitle();
        shownText = box->text();
        shownButtons = int(box->standardButtons());
        // A box without the pressed button would stay open and block the test, so it is rejected
        // instead.
        if (QAbstractButton *b = box->button(QMessageBox::StandardButton(press)))
            b->click();
        else
            box->reject();
    });
    poll.start();

    bool answer = false;
    if (call == QLatin1String("inform"))
        Prompt::inform(QStringLiteral("正文"));
    else if (call == QLatin1String("warn"))
        Prompt::warn(QStringLiteral("正文"));
    else if (call == QLatin1String("ask"))
        answer = Prompt::ask(QStringLiteral("正文"));
    else
        Prompt::error(QStringLiteral("正文"));

    QVERIFY(seen);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownText, QStringLiteral("正文"));
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(answer, result);
    // Real mode shows the box and adds nothing to the records.
    QVERIFY(Prompt::records().isEmpty());
}

// Handlers run by the signals of one action report its first failure only; the next action, and a
// handler of a modal window's own loop, report theirs.
void TstPrompt::guardShowsOneBoxPerAction()
{
    // fail(why) builds a handler that throws AppError carrying that text.
    const auto fail = [](const char *why) { return [why] { throw AppError(QString::fromUtf8(why)); }; };
    // The outer run and the runs nested in it form one action. Only the first failure, 表一, is
    // shown, and each run still returns false. 表三, thrown by the outer handler itself, stays
    // silent.
    QVERIFY(!Guard::run([&] {
        QVERIFY(!Guard::run(fail("表一")));
        QVERIFY(!Guard::run(fail("表二")));
        fail("表三")();
    }));
    QCOMPARE(Prompt::texts(), QStringList{ "表一" });

    // A run started after the first has returned is a new action, so 表四 is shown.
    QVERIFY(!Guard::run(fail("表四")));
    QCOMPARE(Prompt::texts(), QStringList({ "表一", "表四" }));

    // A write that failed has said why; the same cause thrown after it in the action stays quiet.
    Prompt::clearRecords();
    QVERIFY(!Guard::run([&] {
        // write shows its failure as 数据处理失败！ and a line break, followed by the cause. The same
        // cause thrown later in the action adds nothing.
        QVERIFY(!Guard::write(fail("磁盘已满")));
        fail("磁盘已满")();
    }));
    QCOMPARE(Prompt::texts(), QStringList{ "数据处理失败！\n磁盘已满" });

    Prompt::clearRecords();
    // The nested event loop stands for a modal window's loop. Handlers run from its timers report
    // 窗一 and 窗二, although the outer action already showed 外. 外二, thrown after the loop, stays
    // silent.
    Guard::run([&] {
        Guard::run(fail("外"));
        QEventLoop modal;
        QTimer::singleShot(0, &modal, [&] {
            Guard::run(fail("窗一"));
            QTimer::singleShot(0, &modal, [&] {
                Guard::run(fail("窗二"));
                modal.quit();
            });
        });
        modal.exec();
        fail("外二")();
    });
    QCOMPARE(Prompt::texts(), QStringList({ "外", "窗一", "窗二" }));

    // A click let through while a long handler works is the user's next step: its failure does
    // not silence the long one's.
    Prompt::clearRecords();
    QWidget window;
    // Unlike 表一 and 表三 above, the inner run's 点击 and the outer handler's 排版 are both shown,
    // because the click between them starts the user's next step.
    Guard::run([&] {
        QTest::mouseClick(&window, Qt::LeftButton);
        Guard::run(fail("点击"));
        fail("排版")();
    });
    QCOMPARE(Prompt::texts(), QStringList({ "点击", "排版" }));
}

QTEST_MAIN(TstPrompt)
#include "tst_prompt.moc"
