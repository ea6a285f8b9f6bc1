// Tests of the panel keys: function keys and Esc run their handlers, Enter walks the field chain,
// and amount fields take the plain form of what is typed or pasted, and refuse a paste they cannot hold.
#include "keys/FocusHooks.h"
#include "keys/KeyPanel.h"
#include "prompt/Prompt.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Remembers the keys that reached it, to show a key was not swallowed on the way.
class RecordingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        keys << e->key();
        QLineEdit::keyPressEvent(e);
    }
};

void sendKey(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}

void commit(QWidget *w, const QString &text)
{
    QInputMethodEvent im;
    im.setCommitString(text);
    QCoreApplication::sendEvent(w, &im);
}

} // namespace

class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Prompt::startRecording(); }
    void boundKeyRunsHandlerAndReachesControl_data();
    void boundKeyRunsHandlerAndReachesControl();
    void keyBubblingToWatchedParentRunsOnce();
    void enterWalksChain();
    void enterInDialogDoesNotPressDefaultButton();
    void enterInEditableComboAddsNoItem();
    void survivesDestroyedWidgets();
    void focusExitSkipsAControlBeingDestroyed();
    void amountTakesPlainForms_data();
    void amountTakesPlainForms();
    void amountPasteIsPlainOrRefusedByName();
    void amountLetsEditingKeysThrough();
    void amountEnterMovesOnAndPassesKey();
    void amountKeyBeyondTheBoxSaysSo();
};

void TestKeys::boundKeyRunsHandlerAndReachesControl_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("pressed");
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::Key_F2);
    QTest::newRow("F4 of a disabled button") << int(Qt::Key_F4) << int(Qt::Key_F4);
    QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::Key_F12);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::Key_Escape);
    QTest::newRow("keypad Enter matches Return") << int(Qt::Key_Return) << int(Qt::Key_Enter);
}

void TestKeys::boundKeyRunsHandlerAndReachesControl()
{
    QFETCH(int, bound);
    QFETCH(int, pressed);

    QWidget page;
    auto *edit = new RecordingEdit(&page);
    auto *button = new QPushButton(QStringLiteral("保存"), &page);
    int runs = 0;
    const auto handler = [&runs] { ++runs; };
    connect(button, &QPushButton::clicked, &page, handler);
    button->setEnabled(false);

    KeyPanel panel;
    panel.addControl(edit);
    panel.bind(bound, handler);
    panel.bind(Qt::Key_F9, [] { QFAIL("another key's handler ran"); });

    QTest::keyClick(edit, Qt::Key(pressed));
    QCOMPARE(runs, 1);
    QCOMPARE(edit->keys, QList<int>{pressed});

    // A key that is not in the table runs nothing and still reaches the control.
    QTest::keyClick(edit, Qt::Key_F3);
    QCOMPARE(runs, 1);
    QCOMPARE(edit->keys.size(), 2);
}

void TestKeys::keyBubblingToWatchedParentRunsOnce()
{
    QWidget page;
    auto *box = new QWidget(&page);
    auto *edit = new QLineEdit(box);
    int runs = 0;
    KeyPanel panel;
    panel.addControls({box, edit});
    panel.bind(Qt::Key_F5, [&runs] { ++runs; });

    // The line edit ignores F5, so the key climbs to the watched box.
    QTest::keyClick(edit, Qt::Key_F5);
    QCOMPARE(runs, 1);
    QTest::keyClick(edit, Qt::Key_F5);
    QCOMPARE(runs, 2);
}

void TestKeys::enterWalksChain()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *a = new QLineEdit(&page);
    auto *b = new QLineEdit(&page);
    auto *c = new RecordingEdit(&page);
    auto *d = new QLineEdit(&page);
    for (QWidget *w : {static_cast<QWidget *>(a), static_cast<QWidget *>(b), static_cast<QWidget *>(c),
                       static_cast<QWidget *>(d)})
        layout->addWidget(w);
    page.show();

    KeyPanel panel;
    panel.chain({a, b, c});
    QSignalSpy aReturn(a, &QLineEdit::returnPressed);

    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(page.focusWidget(), b);
    QCOMPARE(aReturn.count(), 1);
    QTest::keyClick(b, Qt::Key_Enter);
    QCOMPARE(page.focusWidget(), c);
    QCOMPARE(c->keys, QList<int>{});
    // The end of the chain keeps the focus.
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(page.focusWidget(), c);
    QCOMPARE(c->keys, QList<int>{Qt::Key_Return});

    // A bound Enter runs first, then the focus moves; a disabled field is passed over.
    int runs = 0;
    panel.bind(Qt::Key_Return, [&] {
        ++runs;
        QCOMPARE(page.focusWidget(), a);
    });
    panel.chain(c, d);
    b->setEnabled(false);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(runs, 1);
    QCOMPARE(page.focusWidget(), c);
}

void TestKeys::enterInDialogDoesNotPressDefaultButton()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *a = new QLineEdit(&dialog);
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    layout->addWidget(a);
    layout->addWidget(ok);
    ok->setDefault(true);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();

    KeyPanel panel;
    panel.chain(a, ok);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), ok);
    QVERIFY(!ok->isDown());
    QTest::qWait(200);
    QCOMPARE(accepted.count(), 0);
}

void TestKeys::enterInEditableComboAddsNoItem()
{
    QWidget page;
    auto *combo = new QComboBox(&page);
    auto *next = new QLineEdit(&page);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("张三"), QStringLiteral("李四")});
    page.show();

    KeyPanel panel;
    panel.chain(combo, next);
    combo->setFocus();
    combo->setEditText(QStringLiteral("王五"));
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(page.focusWidget(), next);
    QCOMPARE(combo->count(), 2);
}

void TestKeys::survivesDestroyedWidgets()
{
    QWidget page;
    auto *a = new QLineEdit(&page);
    auto *b = new QLineEdit(&page);
    auto *c = new QLineEdit(&page);
    page.show();

    KeyPanel panel;
    panel.chain({a, b, c});
    // A handler that closes its window takes the control with it.
    panel.bind(Qt::Key_F2, [&a] { delete a; a = nullptr; });
    sendKey(a, Qt::Key_F2);
    QVERIFY(!a);

    // The chain's target is gone: Enter moves nowhere.
    delete c;
    b->setFocus();
    sendKey(b, Qt::Key_Return);
    QCOMPARE(page.focusWidget(), b);

    // A handler that deletes the panel's owner, panel included.
    auto *owner = new QObject;
    auto *ownedPanel = new KeyPanel(owner);
    ownedPanel->addControl(b);
    ownedPanel->bind(Qt::Key_Escape, [owner] { delete owner; });
    sendKey(b, Qt::Key_Escape);
    sendKey(b, Qt::Key_Escape);
}

namespace {
// A sheet whose focus handlers write its own state, as the entry sheets' do.
class HookedWindow : public QWidget
{
public:
    explicit HookedWindow(QList<QString> *log)
    {
        edit = new QLineEdit(this);
        combo = new QComboBox(this);
        combo->setEditable(true);
        other = new QLineEdit(this);
        for (QWidget *w : std::initializer_list<QWidget *>{ edit, combo })
            FocusHooks::onExit(w, [this, log, w] { *log << (closing ? QStringLiteral("after close ") : QString()) + w->metaObject()->className(); });
    }
    ~HookedWindow() override { closing = true; }
    QLineEdit *edit, *other;
    QComboBox *combo;
    bool closing = false;
};
} // namespace

void TestKeys::focusExitSkipsAControlBeingDestroyed()
{
    for (const bool onCombo : { false, true }) {
        // The hooked sheet sits in a window that stays, as the sheets sit in the main window.
        QWidget frame;
        QList<QString> log;
        auto *window = new HookedWindow(&log);
        window->setParent(&frame);
        frame.show();
        QApplication::setActiveWindow(&frame);
        QWidget *hooked = onCombo ? static_cast<QWidget *>(window->combo) : window->edit;
        window->other->setFocus();
        log.clear();
        hooked->setFocus();
        window->other->setFocus();
        hooked->setFocus();
        QCOMPARE(log, QList<QString>{ QString::fromLatin1(hooked->metaObject()->className()) });
        // The control still has the focus as its sheet goes: its handler stays silent.
        delete window;
        QCOMPARE(log.size(), 1);
    }
}

void TestKeys::amountTakesPlainForms_data()
{
    // Steps: "k:" typed keys, "t:" one key whose text is given, "i:" an input-method commit.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits and point") << QStringList{"k:12.5"} << "12.5";
    QTest::newRow("full stop from input method") << QStringList{"k:12", "i:。", "k:5"} << "12.5";
    QTest::newRow("full stop as key text") << QStringList{"t:。", "k:5"} << ".5";
    QTest::newRow("full-width digits as keys") << QStringList{"t:１", "t:２", "k:5"} << "125";
    QTest::newRow("full-width commit") << QStringList{"i:１２３．５"} << "123.5";
    QTest::newRow("full-width minus") << QStringList{"t:－", "t:７"} << "-7";
    // What is no amount stays in the box, for its check to refuse rather than a changed number.
    QTest::newRow("exponent") << QStringList{"k:1e5"} << "1e5";
    QTest::newRow("hexadecimal") << QStringList{"k:0x1F"} << "0x1F";
    QTest::newRow("commit mixed with letters") << QStringList{"i:1a2。3元"} << "1a2.3元";
    QTest::newRow("Chinese character key") << QStringList{"k:8", "t:元"} << "8元";
}

void TestKeys::amountTakesPlainForms()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    QWidget page;
    auto *edit = new QLineEdit(&page);
    auto *combo = new QComboBox(&page);
    combo->setEditable(true);
    new AmountFilter(edit);
    new AmountFilter(combo);

    for (QWidget *field : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo)}) {
        for (const QString &step : steps) {
            const QString arg = step.mid(2);
            if (step.startsWith(QLatin1String("k:")))
                QTest::keyClicks(field, arg);
            else if (step.startsWith(QLatin1String("t:")))
                sendKey(field, Qt::Key_unknown, arg);
            else
                commit(field, arg);
        }
        QCOMPARE(field == edit ? edit->text() : combo->currentText(), expected);
    }
}

void TestKeys::amountLetsEditingKeysThrough()
{
    QLineEdit edit;
    new AmountFilter(&edit);
    QTest::keyClicks(&edit, QStringLiteral("1234"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClicks(&edit, QStringLiteral("."));
    QCOMPARE(edit.text(), QStringLiteral("2.3"));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    QCOMPARE(edit.text(), QStringLiteral("9"));

    // A commit that ends a preedit is filtered like any other.
    QInputMethodEvent preedit(QStringLiteral("yuan"), {});
    QCoreApplication::sendEvent(&edit, &preedit);
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("。"));
    QCoreApplication::sendEvent(&edit, &done);
    QCOMPARE(edit.text(), QStringLiteral("9."));
}

void TestKeys::amountEnterMovesOnAndPassesKey()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *amount = new QLineEdit(&page);
    auto *next = new QLineEdit(&page);
    layout->addWidget(amount);
    layout->addWidget(next);
    page.show();

    auto *filter = new AmountFilter(amount);
    QSignalSpy returned(amount, &QLineEdit::returnPressed);
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_Return);
    QCOMPARE(page.focusWidget(), amount);
    QCOMPARE(returned.count(), 1);

    filter->setNext(next);
    QTest::keyClick(amount, Qt::Key_Enter);
    QCOMPARE(page.focusWidget(), next);
    QCOMPARE(returned.count(), 2);
}

void TestKeys::amountPasteIsPlainOrRefusedByName()
{
    QWidget page;
    auto *grid = new QGridLayout(&page);
    auto *caption = new QLabel(QStringLiteral("进货单价："), &page);
    auto *edit = new QLineEdit(&page);
    auto *combo = new QComboBox(&page);
    combo->setEditable(true);
    caption->setBuddy(edit);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(combo, 1, 1);
    edit->setMaxLength(10);
    combo->lineEdit()->setMaxLength(10);
    new AmountFilter(edit);
    new AmountFilter(combo);
    page.show();
    QClipboard *clipboard = QGuiApplication::clipboard();
    Prompt::clearRecords();

    // Ctrl+V and the context menu's paste take the same way, into an edit or an editable combo.
    clipboard->setText(QStringLiteral(" １２３．５\n"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("123.5"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(combo->currentText(), QStringLiteral("123.5"));
    edit->clear();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(edit, &menuEvent);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *pasteAction = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
    QVERIFY(pasteAction);
    pasteAction->trigger();
    menu->close();
    QCOMPARE(edit->text(), QStringLiteral("123.5"));
    QVERIFY(Prompt::texts().isEmpty());

    // A paste the box cannot hold is refused by the box's caption, not cut; one that fits in
    // place of the selection is taken.
    clipboard->setText(QStringLiteral("123456789012345678901234567890"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("123.5"));
    QCOMPARE(Prompt::texts(), QStringList{ QStringLiteral("进货单价最多可输入10个字符，粘贴的内容过长，未粘贴！") });
    clipboard->setText(QStringLiteral("１２３４５６"));
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->text(), QStringLiteral("123.5"));
    edit->setSelection(0, 3);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("123456.5"));
    QCOMPARE(Prompt::texts().size(), 2);
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"

// A key or an input method's commit that does not fit is refused in a tip naming the box, with
// the words of the refused paste; the box keeps its text and the next key clears the tip.
void TestKeys::amountKeyBeyondTheBoxSaysSo()
{
    QWidget page;
    auto *grid = new QGridLayout(&page);
    auto *caption = new QLabel(QStringLiteral("进货数量："), &page);
    auto *edit = new QLineEdit(&page);
    caption->setBuddy(edit);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(edit, 0, 1);
    edit->setMaxLength(4);
    new AmountFilter(edit);
    page.show();
    edit->setText(QStringLiteral("123"));
    Prompt::clearRecords();
    sendKey(edit, Qt::Key_4, QStringLiteral("４"));
    QCOMPARE(edit->text(), QStringLiteral("1234"));
    QVERIFY(Prompt::records().isEmpty());
    sendKey(edit, Qt::Key_5, QStringLiteral("5"));
    commit(edit, QStringLiteral("６"));
    QCOMPARE(edit->text(), QStringLiteral("1234"));
    QCOMPARE(Prompt::texts(), (QStringList{ QStringLiteral("进货数量最多可输入4个字符，多输入的\"5\"未录入！"),
                                            QStringLiteral("进货数量最多可输入4个字符，多输入的\"56\"未录入！") }));
    QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Tip);
    // In place of a selection the key fits.
    edit->selectAll();
    sendKey(edit, Qt::Key_7, QStringLiteral("7"));
    QCOMPARE(edit->text(), QStringLiteral("7"));
    QCOMPARE(Prompt::records().size(), 2);
    // A key that fit starts the count of dropped keys anew.
    edit->setText(QStringLiteral("1234"));
    sendKey(edit, Qt::Key_8, QStringLiteral("8"));
    QCOMPARE(Prompt::lastText(), QStringLiteral("进货数量最多可输入4个字符，多输入的\"8\"未录入！"));
}
