/*
 * Hands calls and unknown-function failures to the call table that holds the handlers.
 */
#include "module/processor/executor.h"

QCoro::Task<TaskValue> Executor::execute(QString function, TaskValue params)
{
    return _calls.handle(std::move(function), std::move(params));
}

void Executor::noSuchFunction(const QString &function) const
{
    _calls.noFunction(function);
}
