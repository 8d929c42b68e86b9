#pragma once

#include "util/hetu/value.h"

#include <QCoroTask>

#include <exception>
#include <optional>

// A host operation that completes later, as a script carries it: the engine awaits it when a script
// hands it over under "await". Awaited twice it answers the same result; dropped without being awaited
// it runs on by itself.
class ScriptPending : public hetu::HostPending
{
public:
    explicit ScriptPending(QCoro::Task<hetu::Value> task);
    ~ScriptPending() override;

    // The operation's value (null for one that answers nothing); raises its failure.
    QCoro::Task<hetu::Value> wait();

    // A pending value for a task.
    static hetu::Value of(QCoro::Task<void> task);
    static hetu::Value of(QCoro::Task<hetu::Value> task);

private:
    std::optional<QCoro::Task<hetu::Value>> _task;
    std::optional<hetu::Value> _result;
    std::exception_ptr _failure;
};
