/*
 * Looks up a handler by function name and runs it as a coroutine. An unknown name throws inside
 * that coroutine, so the failure reaches whoever awaits the task.
 */
#include "tool/tasks/call_table.h"

#include "util/app_exception.h"

QCoro::Task<TaskValue> CallTable::handle(QString function, TaskValue params) const
{
    const auto found = _runs.constFind(function);
    if (found == _runs.constEnd())
        noFunction(function);
    // The handler reads its parameters while it runs: they live in this frame.
    const TaskParams read(_service, std::move(function), params, _namesKind);
    TaskValue answer = co_await found.value()(read);
    co_return answer;
}

// The owner kind only picks the word in the message; the exception is thrown either way.
void CallTable::noFunction(const QString &function) const
{
    const QString owner = _owner == Owner::handler ? QStringLiteral("处理器") : QStringLiteral("执行器");
    throw AppException(_service + owner + QStringLiteral("未找到") + function + QStringLiteral("方法"));
}
