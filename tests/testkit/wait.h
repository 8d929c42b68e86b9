#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace testkit_detail {

template<typename T> struct WaitState
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

template<typename T> QCoro::Task<void> drive(QCoro::Task<T> task, WaitState<T> &state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state.value = true;
        } else {
            T value = co_await std::move(task);
            state.value.emplace(std::move(value));
        }
    } catch (...) {
        state.error = std::current_exception();
    }
    state.done = true;
    state.loop.quit();
}

// An object rather than a function, so that an unqualified waitFor(task) never also finds
// QCoro::waitFor by argument-dependent lookup.
struct WaitFor
{
    template<typename T> T operator()(QCoro::Task<T> &&task) const
    {
        WaitState<T> state;
        QCoro::Task<void> driver = drive<T>(std::move(task), state);
        if (!state.done)
            state.loop.exec();
        if (state.error)
            std::rethrow_exception(state.error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state.value);
    }

    template<typename T> T operator()(QCoro::Task<T> &task) const { return (*this)(std::move(task)); }
};

} // namespace testkit_detail

// Runs a coroutine to its end on the test's event loop and returns its value, or rethrows its
// failure (QCoro's own waitFor would wait forever on a failing task).
inline constexpr testkit_detail::WaitFor waitFor {};

// Runs the event loop until `condition` holds; answers the condition's last value. A test waits for
// its event however long a busy machine takes: the bound (a minute unless given) only ends a wait
// whose event never comes, and says so on stderr.
inline bool waitUntil(const std::function<bool()> &condition, int milliseconds = 60000)
{
    // The value seen is the answer: asking once more after the loop could see a state that has
    // moved on since (a sync that ended and another that began).
    QDeadlineTimer deadline(milliseconds);
    bool held = condition();
    while (!held && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
        held = condition();
    }
    if (!held)
        std::fprintf(stderr, "waitUntil: no event after %d ms\n", milliseconds);
    return held;
}
