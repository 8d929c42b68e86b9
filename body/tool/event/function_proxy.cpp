/*
 * Holds at most one timer: a further call cancels it before starting another, and the idle marker
 * runs the waiting call early.
 */
#include "tool/event/function_proxy.h"

FunctionProxy::FunctionProxy(std::function<void()> function, Scheduler &scheduler)
    : _function(std::move(function))
    , _scheduler(scheduler)
    , _anchor(std::make_unique<QObject>())
{ }

FunctionProxy::~FunctionProxy() = default;

void FunctionProxy::debounce(std::optional<std::chrono::milliseconds> delay)
{
    if (delay == idle) {
        if (isPending()) {
            _scheduler.cancel(_timer);
            run();
        }
        return;
    }
    if (isPending())
        _scheduler.cancel(_timer);
    _currentDelay = delay.value_or(defaultDelay);
    _timer = _scheduler.schedule(_currentDelay, _anchor.get(), [this] { run(); });
}

void FunctionProxy::run()
{
    // Cleared before the call, so the function may itself call debounce() and the new wait stands.
    _currentDelay = idle;
    _timer = 0;
    _function();
}
