// Runs event handlers so that no exception leaves a Qt slot.
// A thrown error becomes the standard error box or a failure message with its cause; the quiet form drops it.
#include "prompt/Guard.h"
#include "db/Db.h"
#include "prompt/Prompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QThread>
#include <exception>
#include <new>
#include <vector>

namespace Guard {

Cause causeOf(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error)) {
        const QString text = db->text();
        const QString cause = Db::cause(db->code(), text);
        return { cause, cause == text ? QString() : text };
    }
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return { app->text(), QString() };
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return { QStringLiteral("内存不足"), QString() };
    return { QStringLiteral("程序内部错误"), QString::fromUtf8(error.what()) };
}

void reportFailure(const std::exception &error, const QString &headline)
{
    const Cause c = causeOf(error);
    Prompt::informWithDetail(headline + QLatin1Char('\n') + c.text, c.detail);
}

namespace {

// Counts what the user presses, so that a click handled while a long handler lets events through
// (a report laying out its pages) is an action of its own and not part of the one that runs.
class InputCounter : public QObject
{
public:
    using QObject::QObject;
    static quint64 serial;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            ++serial;
            break;
        default:
            break;
        }
        return false;
    }
};
quint64 InputCounter::serial = 0;

quint64 inputSerial()
{
    static bool watching = false;
    if (!watching && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(new InputCounter(QCoreApplication::instance()));
        watching = true;
    }
    return InputCounter::serial;
}

// One user action is the outermost handler running at an event-loop level, with every handler
// that its signals run on the way (a box refilled while a sheet sets itself up). It shows at most
// one error box: the first failure says why, and what fails after it for the same cause would
// only repeat it. A modal window opened meanwhile runs its own loop, and a key or click let
// through meanwhile is the user's next step, so their handlers are actions of their own.
struct Action {
    int loopLevel;
    quint64 input;
    bool reported = false;
};
thread_local std::vector<Action> actions;

class InAction
{
public:
    InAction()
    {
        const int level = QThread::currentThread()->loopLevel();
        const quint64 input = inputSerial();
        m_outer = actions.empty() || actions.back().loopLevel != level || actions.back().input != input;
        if (m_outer)
            actions.push_back(Action{ level, input });
    }
    ~InAction()
    {
        if (m_outer)
            actions.pop_back();
    }
    InAction(const InAction &) = delete;
    InAction &operator=(const InAction &) = delete;

    // True for the first failure of the action, which is the one to show.
    bool firstFailure()
    {
        const bool first = !actions.back().reported;
        actions.back().reported = true;
        return first;
    }

private:
    bool m_outer;
};

} // namespace

bool run(const std::function<void()> &handler)
{
    InAction action;
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        if (action.firstFailure()) {
            const Cause c = causeOf(e);
            Prompt::errorWithDetail(c.text, c.detail);
        }
    } catch (...) {
        if (action.firstFailure())
            Prompt::error(QStringLiteral("未知错误"));
    }
    return false;
}

bool write(const std::function<void()> &handler, const QString &headline)
{
    // A write is part of the action it runs in: once it has said why, what fails after it in the
    // same action stays quiet.
    InAction action;
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        if (action.firstFailure())
            reportFailure(e, headline);
    } catch (...) {
        if (action.firstFailure())
            Prompt::inform(headline + QStringLiteral("\n未知错误"));
    }
    return false;
}

bool quiet(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Guard
