#pragma once

#include "module/processor/task_service.h"
#include "tool/tasks/call_table.h"

#include <QStringList>

// A service of the worker thread that the UI thread calls: a table of typed handlers, one per
// declared call (task_call.h), registered by the executor's constructor with `on<Call>(handler)`.
class Executor : public TaskService
{
public:
    explicit Executor(QString name)
        : _calls(std::move(name), true, CallTable::Owner::executor)
    { }

    QString name() const override { return _calls.service(); }
    // Reads the parameters of the function's call and runs its handler; a function without a
    // handler fails with noSuchFunction().
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;
    // "<name>执行器未找到<function>方法"
    [[noreturn]] void noSuchFunction(const QString &function) const override;

    bool offers(const QString &function) const { return _calls.offers(function); }
    // The functions with a handler, in no particular order.
    QStringList functions() const { return _calls.functions(); }

protected:
    // The handler of a call of this executor: it takes the call's arguments and gives its result
    // (nothing for `void`), or a task of it.
    template<TaskCall C, typename F> void on(F handler) { _calls.on<C>(std::move(handler)); }

private:
    CallTable _calls;
};
