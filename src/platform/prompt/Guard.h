// Runs event handlers so that no exception leaves a Qt slot: a database or file error
// becomes the standard error box and the window stays usable.
#pragma once

#include <functional>

namespace Guard {

// Runs the handler; a thrown error is shown in the standard error box. Returns false when one was thrown.
bool run(const std::function<void()> &handler);
// Runs the handler and drops any thrown error silently. Returns false when one was thrown.
bool quiet(const std::function<void()> &handler);

// The handler wrapped for connecting to a signal: each call runs it under `run`.
inline std::function<void()> guarded(std::function<void()> handler)
{
    return [handler = std::move(handler)] { run(handler); };
}

} // namespace Guard
