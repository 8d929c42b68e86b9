#pragma once

#include "tool/tasks/task_call.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// The typed handlers of one service, one per declared call (task_call.h), found by the function
// name that crosses. The services of both ends of the bridge keep their functions in one.
class CallTable
{
public:
    using Run = std::function<QCoro::Task<TaskValue>(const TaskParams &params)>;

    // Whose functions: a UI handler's or a worker executor's (the text of a missing function).
    enum class Owner { handler, executor };

    // Without `namesKind` the parameters' type errors do not name the kind that was expected.
    explicit CallTable(QString service, bool namesKind = true, Owner owner = Owner::handler)
        : _service(std::move(service))
        , _namesKind(namesKind)
        , _owner(owner)
    { }

    const QString &service() const { return _service; }

    // The handler of C, a call of this table's service: it takes the call's arguments and gives its
    // result (nothing for `void`), or a task of it.
    template<TaskCall C, typename F> void on(F handler)
    {
        if (task_call::serviceOf<C>() != _service)
            throw std::logic_error("a call registered with another service's table");
        _runs.insert(
            task_call::functionOf<C>(), [handler = std::move(handler)](const TaskParams &params) mutable {
                return task_call::run<C>(handler, params);
            });
    }

    // Reads the parameters of the function's call and runs its handler, failing through noFunction()
    // for a function without one.
    QCoro::Task<TaskValue> handle(QString function, TaskValue params) const;
    // Fails with "<service>处理器未找到<function>方法", or for an executor's table
    // "<service>执行器未找到<function>方法".
    [[noreturn]] void noFunction(const QString &function) const;

    bool offers(const QString &function) const { return _runs.contains(function); }
    // The functions with a handler, in no particular order.
    QStringList functions() const { return _runs.keys(); }

private:
    QString _service;
    bool _namesKind;
    Owner _owner;
    QHash<QString, Run> _runs;
};
