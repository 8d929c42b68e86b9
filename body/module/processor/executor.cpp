#include "module/processor/executor.h"

#include "util/app_exception.h"

QString Executor::noSuchFunctionText(const QString &name, const QString &function)
{
    return name + QStringLiteral("执行器未找到") + function + QStringLiteral("方法");
}

QCoro::Task<TaskValue> Executor::execute(QString function, TaskValue params)
{
    std::optional<QCoro::Task<TaskValue>> running;
    if (_calls)
        running = _calls->execute(function, std::move(params));
    if (!running)
        noSuchFunction(function);
    TaskValue result = co_await std::move(*running);
    co_return result;
}

void Executor::noSuchFunction(const QString &function) const
{
    throw AppException(noSuchFunctionText(name(), function));
}
