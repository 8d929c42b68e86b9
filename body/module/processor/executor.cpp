#include "module/processor/executor.h"

#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"

namespace {

TaskSender &sender()
{
    TaskSender *current = workTaskSender();
    if (!current)
        throw AppException(QStringLiteral("工作线程未连接"));
    return *current;
}

} // namespace

QString Executor::noSuchFunctionText(const QString &name, const QString &function)
{
    return name + QStringLiteral("执行器未找到") + function + QStringLiteral("方法");
}

QCoro::Task<TaskValue> Executor::execute(QString function, TaskValue params)
{
    const auto found = _calls.constFind(function);
    if (found == _calls.constEnd())
        noSuchFunction(function);
    const TaskParams read(name(), function, params);
    auto running = found.value()(read);
    TaskValue result = co_await std::move(running);
    co_return result;
}

void Executor::noSuchFunction(const QString &function) const
{
    throw AppException(noSuchFunctionText(name(), function));
}

QCoro::Task<TaskValue> Executor::handler(QString function)
{
    TaskSender &bridge = sender();
    auto pending = bridge.executeTask(QStringLiteral("Biz"), std::move(function), TaskValue::array());
    TaskValue result = co_await std::move(pending);
    co_return result;
}

QCoro::Task<TaskValue> Executor::handler1(QString function, TaskValue value)
{
    TaskSender &bridge = sender();
    TaskValue params = TaskValue::array();
    params.push_back(std::move(value));
    auto pending = bridge.executeTask(QStringLiteral("Biz"), std::move(function), std::move(params));
    TaskValue result = co_await std::move(pending);
    co_return result;
}

QCoro::Task<TaskValue> task_call::ready(TaskValue value)
{
    co_return value;
}
