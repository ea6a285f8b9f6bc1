// Message boxes and file dialogs shown to the user, and the recording mode that replaces them in tests.
// In recording mode nothing is shown: each call is kept as a record and questions take scripted answers.
#include "prompt/Prompt.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QLabel>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QStandardPaths>
#include <QtGlobal>

#include <utility>

namespace Prompt {

namespace {

// Everything the module keeps between calls. Answers and files are queues: each question or file
// dialog in recording mode takes the oldest entry.
struct State {
    QString title;
    bool recording = false;
    QList<Record> records;
    QQueue<bool> answers;
    QQueue<QString> files;
    std::function<void(const Record &)> unanswered;
};

State &state()
{
    // Built on first use, so the recording calls work before any box has been shown.
    static State s;
    return s;
}

void defaultUnanswered(const Record &r)
{
    // Aborting beats waiting forever on a dialog that nobody will close.
    qFatal("Prompt: no scripted answer for \"%s\"", qUtf8Printable(r.text));
}

// Appends the record and returns a reference into the list, which stays valid only until the list
// next changes.
const Record &record(Kind kind, const QString &caption, const QString &text, const QString &detail = QString())
{
    state().records.append(Record{kind, caption, text, detail});
    return state().records.constLast();
}

void unanswered(const Record &r)
{
    // Copy first: the handler may clear the records that r lives in.
    const Record copy = r;
    if (state().unanswered)
        state().unanswered(copy);
    else
        defaultUnanswered(copy);
}

// The filter goes in as the record's text and the folder as its detail. With nothing queued, the
// unanswered handler runs; if it returns, an empty name, read as cancelled, comes back.
QString scriptedFile(Kind kind, const QString &caption, const QString &dir, const QString &filter)
{
    const Record &r = record(kind, caption, filter, dir);
    if (state().files.isEmpty()) {
        unanswered(r);
        return QString();
    }
    return state().files.dequeue();
}

} // namespace

void setApplicationTitle(const QString &title)
{
    state().title = title;
}

QString applicationTitle()
{
    // An empty title falls back to the display name, so setting an empty one restores the default.
    return state().title.isEmpty() ? QGuiApplication::applicationDisplayName() : state().title;
}

// Recording keeps the text with the caller's caption and shows nothing; otherwise the box blocks
// until OK.
void inform(const QString &text, const QString &caption, QWidget *parent)
{
    if (state().recording) {
        record(Kind::Information, caption, text);
        return;
    }
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

void warn(const QString &text, const QString &caption, QWidget *parent)
{
    if (state().recording) {
        record(Kind::Warning, caption, text);
        return;
    }
    QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
}

namespace {
// One note at a time: a new one takes the place of the last.
struct TipWindow {
    // Guarded pointer: the label deletes itself on close, after which this reads null.
    QPointer<QLabel> label;
    // The box the note belongs to, so that clearTip closes the note only for that box.
    QPointer<QWidget> at;
    QTimer *timer = nullptr;
};
TipWindow &tipWindow()
{
    static TipWindow t;
    return t;
}
} // namespace

void tip(QWidget *at, const QString &text)
{
    if (state().recording) {
        record(Kind::Tip, QString(), text);
        return;
    }
    // A box not on screen has nobody typing into it.
    if (!at || !at->isVisible())
        return;
    TipWindow &t = tipWindow();
    // Drops the previous note, if any, before the new one is made.
    delete t.label;
    // A tool-tip window is never activated, so the box keeps the focus and the keys.
    t.label = new QLabel(text, at->window(), Qt::ToolTip | Qt::FramelessWindowHint);
    t.label->setAttribute(Qt::WA_ShowWithoutActivating);
    t.label->setAttribute(Qt::WA_DeleteOnClose);
    t.label->setForegroundRole(QPalette::ToolTipText);
    t.label->setBackgroundRole(QPalette::ToolTipBase);
    t.label->setAutoFillBackground(true);
    t.label->setFrameShape(QFrame::Box);
    t.label->setMargin(3);
    t.label->adjustSize();
    // Just under the box's lower-left corner, in screen coordinates.
    t.label->move(at->mapToGlobal(QPoint(0, at->height())));
    t.label->show();
    t.at = at;
    // One shared single-shot timer, made on the first note. Each call restarts its four seconds,
    // and on timeout it clears whichever box holds the note at that moment.
    if (!t.timer) {
        t.timer = new QTimer(qApp);
        t.timer->setSingleShot(true);
        QObject::connect(t.timer, &QTimer::timeout, [] { clearTip(tipWindow().at); });
    }
    t.timer->start(4000);
}

void clearTip(QWidget *at)
{
    TipWindow &t = tipWindow();
    // Closing rather than deleting: the label deletes itself, and the guarded pointer then turns
    // null.
    if (t.label && t.at == at)
        t.label->close();
}

bool ask(const QString &text, const QString &caption, QWidget *parent)
{
    if (state().recording) {
        const Record &r = record(Kind::Question, caption, text);
        // With no scripted answer, the question counts as No once the unanswered handler returns.
        if (state().answers.isEmpty()) {
            unanswered(r);
            return false;
        }
        return state().answers.dequeue();
    }
    // Yes is the default button, so Enter answers Yes.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

// Captioned with the application title in both modes, unlike inform and warn, which take the
// caller's caption.
void error(const QString &text, QWidget *parent)
{
    if (state().recording) {
        record(Kind::Error, applicationTitle(), text);
        return;
    }
    QMessageBox::critical(parent, applicationTitle(), text, QMessageBox::Ok);
}

namespace {
void showWithDetail(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &detail,
                    QWidget *parent)
{
    // The details button appears only for a non-empty detail.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}
}

void errorWithDetail(const QString &text, const QString &detail, QWidget *parent)
{
    if (state().recording) {
        record(Kind::Error, applicationTitle(), text, detail);
        return;
    }
    showWithDetail(QMessageBox::Critical, applicationTitle(), text, detail, parent);
}

void informWithDetail(const QString &text, const QString &detail, QWidget *parent)
{
    if (state().recording) {
        record(Kind::Information, QStringLiteral("提示"), text, detail);
        return;
    }
    showWithDetail(QMessageBox::Information, QStringLiteral("提示"), text, detail, parent);
}

QString documentsFolder()
{
    // Made when missing: a dialog told of a folder that is not there opens in the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds for a folder that already exists; a location that is unknown or cannot
    // be made falls back to the home folder.
    return documents.isEmpty() || !QDir().mkpath(documents) ? QDir::homePath() : documents;
}

QString openFileName(const QString &caption, const QString &dir, const QString &filter, QWidget *parent)
{
    if (state().recording)
        return scriptedFile(Kind::OpenFile, caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFileName(const QString &caption, const QString &dir, const QString &filter, QWidget *parent)
{
    if (state().recording)
        return scriptedFile(Kind::SaveFile, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void startRecording()
{
    State &s = state();
    // Leftover answers from an earlier test are dropped here too, so they cannot answer this
    // test's questions.
    s.recording = true;
    s.records.clear();
    s.answers.clear();
    s.files.clear();
}

void stopRecording()
{
    // Records and queued answers stay, so they can still be read after recording ends.
    state().recording = false;
}

bool isRecording()
{
    return state().recording;
}

const QList<Record> &records()
{
    return state().records;
}

QStringList texts()
{
    QStringList list;
    // One text per record, in the order the records were made.
    for (const Record &r : state().records)
        list.append(r.text);
    return list;
}

QString lastText()
{
    // An empty text when nothing has been recorded.
    return state().records.isEmpty() ? QString() : state().records.constLast().text;
}

void clearRecords()
{
    state().records.clear();
}

void answerNext(bool yes)
{
    state().answers.enqueue(yes);
}

void answerNextFile(const QString &path)
{
    state().files.enqueue(path);
}

void setUnansweredHandler(std::function<void(const Record &)> handler)
{
    // An empty function brings back the default, which aborts.
    state().unanswered = std::move(handler);
}

} // namespace Prompt
