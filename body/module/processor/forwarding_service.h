#pragma once

#include "module/processor/executor.h"
#include "module/processor/handler.h"

#include <functional>

// A service of the bridge whose functions belong to an object built elsewhere: the bridge's name
// and base, that object's function.
template<typename Base> class ForwardingService : public Base
{
public:
    using Execute = std::function<QCoro::Task<TaskValue>(QString function, TaskValue params)>;

    ForwardingService(QString name, Execute execute)
        : Base(std::move(name))
        , _execute(std::move(execute))
    { }

    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override
    {
        return _execute(std::move(function), std::move(params));
    }

private:
    Execute _execute;
};

using ForwardingHandler = ForwardingService<Handler>;
using ForwardingExecutor = ForwardingService<Executor>;
