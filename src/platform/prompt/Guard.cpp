// Runs event handlers so that no exception leaves a Qt slot.
// A thrown error becomes the standard error box; the quiet form drops it.
#include "prompt/Guard.h"
#include "prompt/Prompt.h"

#include <QString>
#include <exception>

namespace Guard {

bool run(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        Prompt::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Prompt::error(QStringLiteral("未知错误"));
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
