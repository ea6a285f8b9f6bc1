// Runs event handlers so that no exception leaves a Qt slot.
// A thrown error becomes the standard error box or a failure message with its cause; the quiet form drops it.
#include "prompt/Guard.h"
#include "db/Db.h"
#include "prompt/Prompt.h"

#include <QString>
#include <exception>
#include <new>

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

bool run(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        const Cause c = causeOf(e);
        Prompt::errorWithDetail(c.text, c.detail);
    } catch (...) {
        Prompt::error(QStringLiteral("未知错误"));
    }
    return false;
}

bool write(const std::function<void()> &handler, const QString &headline)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        reportFailure(e, headline);
    } catch (...) {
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
