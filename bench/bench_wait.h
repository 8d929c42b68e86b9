#pragma once

#include "testkit/wait.h"

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <source_location>
#include <type_traits>
#include <utility>

// How long a benchmark waits for one step (an import, a save, an answer of the worker) before it
// gives up. Far above any step on a busy machine; it only ends a wait whose end never comes.
inline constexpr std::chrono::minutes benchWaitBound {5};

// Ends the benchmark at once with what it waited for and where: the figures printed so far stay, the
// worker and the stores are left as they are (their destructors could wait on what hangs).
[[noreturn]] inline void benchGiveUp(const char *what, const char *why, const std::source_location &where)
{
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark stopped: %s (%s:%u, %s): %s\n", what, where.file_name(),
        unsigned(where.line()), where.function_name(), why);
    std::fflush(stderr);
    std::_Exit(3);
}

namespace bench_detail {

inline const char *failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "a failure that is not a std::exception";
    }
}

} // namespace bench_detail

// Runs a coroutine to its end on this thread's event loop and returns its value. QCoro's own waitFor
// waits forever on a task that fails; here a failure ends the benchmark with its message, and so does
// a task still running after the bound, both naming `what` and the line that waited.
template<typename T>
T benchWait(QCoro::Task<T> &&task, const char *what, std::chrono::milliseconds bound = benchWaitBound,
    std::source_location where = std::source_location::current())
{
    testkit_detail::WaitState<T> state;
    QCoro::Task<void> driver = testkit_detail::drive<T>(std::move(task), state);
    if (!state.done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state.loop, &QEventLoop::quit);
        timer.start(bound);
        state.loop.exec();
    }
    if (!state.done)
        benchGiveUp(what, "not done within the bound", where);
    if (state.error)
        benchGiveUp(what, bench_detail::failureText(state.error), where);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state.value);
}
