#pragma once

#include "util/app_exception.h"

#include <QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

// Awaits a future and resumes from the awaiting thread's event loop, after what that loop already
// had queued, also when the future has finished before the await (QCoro's own await of a QFuture
// resumes at once then, so a fast job would complete inside its caller's call).
template<typename T> class ThroughEventLoop
{
public:
    explicit ThroughEventLoop(QFuture<T> future)
        : _future(std::move(future))
    { }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // The watcher hears the future through events posted to this thread, a finished one too.
        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, awaiting] {
            watcher->deleteLater();
            awaiting.resume();
        });
        watcher->setFuture(_future);
    }

    T await_resume()
    {
        // A job its pool dropped unrun leaves a cancelled future without a result.
        if (_future.resultCount() == 0)
            throw AppException(QStringLiteral("后台任务未能运行"));
        return _future.result();
    }

private:
    QFuture<T> _future;
};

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
    Outcome outcome = co_await ThroughEventLoop<Outcome>(std::move(future));
    if (outcome.index() == 1)
        std::rethrow_exception(std::get<1>(outcome));
    if constexpr (!std::is_void_v<R>)
        co_return std::move(std::get<0>(outcome));
}

// A task nobody waits for goes through detachLogged (tool/tasks/detach_logged.h).
