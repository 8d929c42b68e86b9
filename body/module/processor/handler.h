#pragma once

#include "module/processor/task_service.h"
#include "tool/tasks/call_table.h"

#include <QStringList>

// A service of the UI thread that the worker calls: a table of typed handlers, one per declared
// call (task_call.h), registered with `on<Call>(handler)` by the handler's constructor or by the
// code that assembles the handlers.
class Handler : public TaskService
{
public:
    explicit Handler(QString name, bool namesKind = true)
        : _calls(std::move(name), namesKind)
    { }

    QString name() const override { return _calls.service(); }
    // Reads the parameters of the function's call and runs its handler; a function without a
    // handler fails with noSuchFunction().
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;
    // "<name>处理器未找到<function>方法"
    [[noreturn]] void noSuchFunction(const QString &function) const override;

    template<TaskCall C, typename F> void on(F handler) { _calls.on<C>(std::move(handler)); }
    // The table itself, for handlers whose functions are registered by their own owner.
    CallTable &calls() { return _calls; }

    bool offers(const QString &function) const { return _calls.offers(function); }
    QStringList functions() const { return _calls.functions(); }

private:
    CallTable _calls;
};
