#pragma once

#include "tool/tasks/task_call.h"
#include "tool/tasks/task_sender.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace ui_call {

// The sender itself; fails with "工作线程未连接" for none.
TaskSender &required(TaskSender *sender);

template<typename R>
QCoro::Task<R> send(TaskSender *sender, QString service, QString function, TaskValue params)
{
    auto pending = required(sender).executeTask(std::move(service), std::move(function), std::move(params));
    TaskValue answer = co_await std::move(pending);
    co_return task_call::decodeResult<R>(std::move(answer));
}

template<typename C, typename... A>
concept ArgumentsOf = std::is_constructible_v<typename C::Args, A &&...> &&(
    sizeof...(A) == std::tuple_size_v<typename C::Args>);

} // namespace ui_call

// The declared call C of a UI handler with its arguments (exactly the call's `Args`), sent through
// the sender; completes with the decoded result, or fails with the handler's error.
template<TaskCall C, typename... A>
requires ui_call::ArgumentsOf<C, A...> QCoro::Task<typename C::Result> callUiThrough(
    TaskSender &sender, A &&...args)
{
    TaskValue params = task_call::encodeArgs<C>(typename C::Args(std::forward<A>(args)...));
    return ui_call::send<typename C::Result>(
        &sender, task_call::serviceOf<C>(), task_call::functionOf<C>(), std::move(params));
}

// C sent through the sender without waiting: the task of its raw answer, which the caller may drop
// (the call still runs); no coroutine of its own.
template<TaskCall C, typename... A>
requires ui_call::ArgumentsOf<C, A...> QCoro::Task<TaskValue> sendUiThrough(TaskSender &sender, A &&...args)
{
    return sender.executeTask(task_call::serviceOf<C>(), task_call::functionOf<C>(),
        task_call::encodeArgs<C>(typename C::Args(std::forward<A>(args)...)));
}

// From the worker: C through the running worker's bridge; fails with "工作线程未连接" on a thread
// without one.
template<TaskCall C, typename... A>
requires ui_call::ArgumentsOf<C, A...> QCoro::Task<typename C::Result> callUi(A &&...args)
{
    TaskValue params = task_call::encodeArgs<C>(typename C::Args(std::forward<A>(args)...));
    return ui_call::send<typename C::Result>(
        workTaskSender(), task_call::serviceOf<C>(), task_call::functionOf<C>(), std::move(params));
}
