#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

// Runs a self-contained job (it gets copies of its inputs and touches no shared state) on a thread
// pool (the global one by default) and completes on the caller's event loop with its value, or
// rethrows its failure. A pool of one thread runs its jobs in the order they were started.
//
// Name the job before awaiting: `auto job = [path] {...}; co_await runInBackground(std::move(job));`.
// GCC 12 destroys the captures of a lambda written inside a co_await expression twice, and rejects
// a braced list inside one. (Also: QCoro 0.8 moves from a non-const lvalue given to co_return, so
// return a copy of a member: `co_return QString(_name);`.)
template<typename F>
auto runInBackground(F job, QThreadPool *pool = nullptr) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    using Outcome = std::variant<Value, std::exception_ptr>;

    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    (pool ? pool : QThreadPool::globalInstance())->start([promise, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                promise->addResult(Outcome(std::in_place_index<0>));
            } else {
                promise->addResult(Outcome(std::in_place_index<0>, job()));
            }
        } catch (...) {
            promise->addResult(Outcome(std::in_place_index<1>, std::current_exception()));
        }
        promise->finish();
    });
    Outcome outcome = co_await future;
    if (outcome.index() == 1)
        std::rethrow_exception(std::get<1>(outcome));
    if constexpr (!std::is_void_v<R>)
        co_return std::move(std::get<0>(outcome));
}

// A task nobody waits for goes through detachLogged (tool/tasks/detach_logged.h).
