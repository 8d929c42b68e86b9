#pragma once

#include "module/processor/executor.h"
#include "module/processor/handler.h"

#include <functional>
#include <type_traits>

// A service of the bridge whose functions belong to an object built elsewhere (the settings store's
// handler, the account's handler and executor, the device record): the bridge's name and base,
// that object's function.
template<typename Base> class ForwardingService : public Base
{
public:
    using Execute = std::function<QCoro::Task<TaskValue>(QString function, TaskValue params)>;

    ForwardingService(QString name, Execute execute) requires(!std::is_constructible_v<Base, QString>)
        : _name(std::move(name))
        , _execute(std::move(execute))
    { }
    ForwardingService(QString name, Execute execute) requires std::is_constructible_v<Base, QString>
        : Base(name)
        , _name(std::move(name))
        , _execute(std::move(execute))
    { }

    QString name() const override { return _name; }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override
    {
        return _execute(std::move(function), std::move(params));
    }

private:
    QString _name;
    Execute _execute;
};

using ForwardingHandler = ForwardingService<Handler>;
using ForwardingExecutor = ForwardingService<Executor>;
