#pragma once

#include "module/processor/executor.h"
#include "module/processor/handler.h"

#include <functional>
#include <type_traits>

namespace forwarding {

// A base that keeps no name of its own gets one here.
template<typename Base> class Named : public Base
{
public:
    explicit Named(QString name)
        : _name(std::move(name))
    { }

    QString name() const override { return _name; }

private:
    QString _name;
};

template<typename Base>
using NamedBase = std::conditional_t<std::is_constructible_v<Base, QString>, Base, Named<Base>>;

} // namespace forwarding

// A service of the bridge whose functions belong to an object built elsewhere: the bridge's name
// and base, that object's function.
template<typename Base> class ForwardingService : public forwarding::NamedBase<Base>
{
public:
    using Execute = std::function<QCoro::Task<TaskValue>(QString function, TaskValue params)>;

    ForwardingService(QString name, Execute execute)
        : forwarding::NamedBase<Base>(std::move(name))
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
