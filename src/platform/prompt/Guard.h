// Runs event handlers so that no exception leaves a Qt slot: a database or file error
// becomes the standard error box and the window stays usable.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Guard {

// Runs the handler; a thrown error is shown in the standard error box. Returns false when one was thrown.
// Run inside another handler (a signal sent while that one works), a failure shows only when the
// outer handler's action has shown none yet: one action, one box.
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

namespace detail {
template<class Handler, class Tuple, std::size_t... I>
constexpr bool takes(std::index_sequence<I...>)
{
    return std::is_invocable_v<Handler &, std::tuple_element_t<I, Tuple> &...>;
}

template<class Handler, class Tuple, std::size_t... I>
void callWith(Handler &handler, Tuple &args, std::index_sequence<I...>)
{
    handler(std::get<I>(args)...);
}

// Calls the handler with as many of the signal's first arguments as it takes, as Qt does.
template<std::size_t N, class Handler, class Tuple>
void call(Handler &handler, Tuple &args)
{
    if constexpr (takes<Handler, Tuple>(std::make_index_sequence<N>()))
        callWith(handler, args, std::make_index_sequence<N>());
    else {
        static_assert(N > 0, "the handler takes none of the signal's arguments");
        call<N - 1>(handler, args);
    }
}
} // namespace detail

// The one way to wire a button, menu item, grid click or other control that a user works to its
// handler: each call runs under `run`, so a failure reaches the user and the window stays usable.
template<class Sender, class Signal, class Handler>
QMetaObject::Connection connect(const Sender *sender, Signal signal, const QObject *context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto &&...args) mutable {
        auto all = std::forward_as_tuple(args...);
        run([&] { detail::call<sizeof...(args)>(handler, all); });
    });
}

// The same for the few set-ups that must say nothing when they fail: the error is dropped.
template<class Sender, class Signal, class Handler>
QMetaObject::Connection connectQuiet(const Sender *sender, Signal signal, const QObject *context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto &&...args) mutable {
        auto all = std::forward_as_tuple(args...);
        quiet([&] { detail::call<sizeof...(args)>(handler, all); });
    });
}

} // namespace Guard
