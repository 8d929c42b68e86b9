/*
 * Passes both running a function and reporting a missing one to the call table.
 */
#include "module/processor/handler.h"

QCoro::Task<TaskValue> Handler::execute(QString function, TaskValue params)
{
    return _calls.handle(std::move(function), std::move(params));
}

void Handler::noSuchFunction(const QString &function) const
{
    _calls.noFunction(function);
}
