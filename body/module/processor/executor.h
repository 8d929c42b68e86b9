#pragma once

#include "module/processor/task_call.h"
#include "module/processor/task_service.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A service of the worker thread that the UI thread calls: a table of typed handlers, one per
// declared call (task_call.h), registered by the executor's constructor with `on<Call>(handler)`.
class Executor : public TaskService
{
public:
    // Reads the parameters of the function's call and runs its handler; a function without a
    // handler fails with noSuchFunction().
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;
    // "<name>执行器未找到<function>方法"
    [[noreturn]] void noSuchFunction(const QString &function) const override;
    static QString noSuchFunctionText(const QString &name, const QString &function);

    bool offers(const QString &function) const { return _calls.contains(function); }
    // The functions with a handler, in no particular order.
    QStringList functions() const { return _calls.keys(); }

protected:
    // The handler of a call of this executor: it takes the call's arguments and gives its result
    // (nothing for `void`), or a task of it.
    template<TaskCall C, typename F> void on(F handler)
    {
        if (QString::fromLatin1(C::service) != name())
            throw std::logic_error("a call registered with another service's executor");
        _calls.insert(
            task_call::functionOf<C>(), [handler = std::move(handler)](const TaskParams &params) mutable {
                return task_call::run<C>(handler, params);
            });
    }

    // The task "Biz"/function to the UI thread, without parameters, or with the one value.
    static QCoro::Task<TaskValue> handler(QString function);
    static QCoro::Task<TaskValue> handler1(QString function, TaskValue value);

private:
    QHash<QString, std::function<QCoro::Task<TaskValue>(const TaskParams &)>> _calls;
};
