#pragma once

#include "tool/event/scheduler.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Debounces calls of one function: each debounce() restarts the wait, and the function runs once
// when no call came for the delay. debounce(FunctionProxy::idle) runs a pending call at once (and
// does nothing when none is pending). currentDelay() is the delay of the pending call, or idle.
class FunctionProxy
{
public:
    static constexpr std::chrono::milliseconds defaultDelay {500};
    // The marker of "no call pending" (864000000 seconds).
    static constexpr std::chrono::milliseconds idle {864000000LL * 1000};

    explicit FunctionProxy(std::function<void()> function, Scheduler &scheduler = Scheduler::system());
    ~FunctionProxy();

    FunctionProxy(const FunctionProxy &) = delete;
    FunctionProxy &operator=(const FunctionProxy &) = delete;

    void debounce(std::optional<std::chrono::milliseconds> delay = std::nullopt);
    std::chrono::milliseconds currentDelay() const { return _currentDelay; }
    bool isPending() const { return _currentDelay != idle; }

private:
    void run();

    std::function<void()> _function;
    Scheduler &_scheduler;
    std::unique_ptr<QObject> _anchor;
    std::chrono::milliseconds _currentDelay = idle;
    Scheduler::Id _timer = 0;
};
