// Runs event handlers so that no exception leaves a Qt slot: a database or file error
// becomes the standard error box and the window stays usable.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace Guard {

// Runs the handler; a thrown error is shown in the standard error box. Returns false when one was thrown.
bool run(const std::function<void()> &handler);
// Runs the handler and drops any thrown error silently. Returns false when one was thrown.
bool quiet(const std::function<void()> &handler);

// Runs a write; a thrown error is reported as `headline` with its cause on a second line
// ("数据处理失败！\n磁盘空间已满"), the driver's text behind the details. False when one was thrown.
bool write(const std::function<void()> &handler, const QString &headline = QStringLiteral("数据处理失败！"));

// The cause of a thrown error in the user's words, and the driver's or system's own text when
// that differs (empty otherwise).
struct Cause {
    QString text;
    QString detail;
};
Cause causeOf(const std::exception &error);
// "数据处理失败！" or another headline, with the cause of the error on its second line.
void reportFailure(const std::exception &error, const QString &headline = QStringLiteral("数据处理失败！"));

// The handler wrapped for connecting to a signal: each call runs it under `run`.
inline std::function<void()> guarded(std::function<void()> handler)
{
    return [handler = std::move(handler)] { run(handler); };
}

} // namespace Guard
