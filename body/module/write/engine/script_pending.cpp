/*
 * Wraps a running task as a script value and keeps its outcome, so that a finished operation can
 * be asked again for its result or failure.
 */
#include "module/write/engine/script_pending.h"

#include "tool/tasks/detach_logged.h"

namespace {

QCoro::Task<hetu::Value> nullWhenDone(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return hetu::Value();
}

} // namespace

ScriptPending::ScriptPending(QCoro::Task<hetu::Value> task)
    : _task(std::move(task))
{ }

ScriptPending::~ScriptPending()
{
    // A task still held here was never awaited; handing it on lets the operation finish after this
    // object is gone.
    if (_task)
        detachLogged(std::move(*_task), QStringLiteral("ScriptPending"));
}

QCoro::Task<hetu::Value> ScriptPending::wait()
{
    if (_task) {
        // Moving the task out and clearing the member ensures it is awaited once and not detached
        // by the destructor.
        QCoro::Task<hetu::Value> task = std::move(*_task);
        _task.reset();
        try {
            hetu::Value value = co_await std::move(task);
            _result = std::move(value);
        } catch (...) {
            _failure = std::current_exception();
        }
    }
    if (_failure)
        std::rethrow_exception(_failure);
    co_return hetu::Value(_result.value_or(hetu::Value()));
}

hetu::Value ScriptPending::of(QCoro::Task<void> task)
{
    return of(nullWhenDone(std::move(task)));
}

hetu::Value ScriptPending::of(QCoro::Task<hetu::Value> task)
{
    return hetu::Value::pending(std::make_shared<ScriptPending>(std::move(task)));
}
