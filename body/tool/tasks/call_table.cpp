#include "tool/tasks/call_table.h"

#include "util/app_exception.h"

namespace {

QCoro::Task<TaskValue> running(
    const CallTable::Run &run, QString service, QString function, TaskValue params, bool namesKind)
{
    const TaskParams read(std::move(service), std::move(function), params, namesKind);
    auto answering = run(read);
    TaskValue answer = co_await std::move(answering);
    co_return answer;
}

} // namespace

std::optional<QCoro::Task<TaskValue>> CallTable::execute(QString function, TaskValue params) const
{
    const auto found = _runs.constFind(function);
    if (found == _runs.constEnd())
        return std::nullopt;
    return running(found.value(), _service, std::move(function), std::move(params), _namesKind);
}

QCoro::Task<TaskValue> CallTable::handle(QString function, TaskValue params) const
{
    std::optional<QCoro::Task<TaskValue>> running = execute(function, std::move(params));
    if (!running)
        noFunction(function);
    TaskValue answer = co_await std::move(*running);
    co_return answer;
}

void CallTable::noFunction(const QString &function) const
{
    const QString owner = _owner == Owner::handler ? QStringLiteral("处理器") : QStringLiteral("执行器");
    throw AppException(_service + owner + QStringLiteral("未找到") + function + QStringLiteral("方法"));
}
