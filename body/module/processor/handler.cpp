#include "module/processor/handler.h"

#include "util/app_exception.h"

QString Handler::noSuchFunctionText(const QString &name, const QString &function)
{
    return CallTable::noHandlerText(name, function);
}

QCoro::Task<TaskValue> Handler::execute(QString function, TaskValue params)
{
    std::optional<QCoro::Task<TaskValue>> running = _calls.execute(function, std::move(params));
    if (!running)
        noSuchFunction(function);
    TaskValue result = co_await std::move(*running);
    co_return result;
}

void Handler::noSuchFunction(const QString &function) const
{
    throw AppException(noSuchFunctionText(name(), function));
}
