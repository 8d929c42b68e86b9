#pragma once

#include "tool/event/scheduler.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Thins out a stream of values. The first value passes at once and opens a window of `duration`;
// values arriving inside the window are dropped (trailing false), or the newest of them passes when
// the window ends and opens the next window (trailing true). Without the leading edge, the first
// value only opens the window and the newest value of the window passes when it ends. A value reaches the
// callback only when it differs from the last one delivered. Deliveries happen in a later turn of the event
// loop, never inside input() or inputValue().
//
// Two ways to feed it: the counter form input() (for callers whose callback reads the current state
// itself; flush() and destroy() deliver pending input at once with fromFlush true) and the value form
// inputValue(value) (flush and destroy never deliver values).
//
// The callback takes (value, fromFlush) and returns void or QCoro::Task<void>; flush() and destroy()
// complete when it has.
template<typename T> class Throttle
{
public:
    using AsyncCallback = std::function<QCoro::Task<void>(T, bool)>;

    template<typename F>
    Throttle(std::chrono::milliseconds duration, F callback, bool trailing,
        Scheduler &scheduler = Scheduler::system())
        : Throttle(duration, std::move(callback), true, trailing, scheduler)
    { }

    template<typename F>
    Throttle(std::chrono::milliseconds duration, F callback, bool leading, bool trailing,
        Scheduler &scheduler = Scheduler::system())
        : _duration(duration)
        , _leading(leading)
        , _trailing(trailing || !leading)
        , _scheduler(scheduler)
        , _anchor(std::make_unique<QObject>())
    {
        using R = std::invoke_result_t<F, T, bool>;
        if constexpr (std::is_same_v<R, QCoro::Task<void>>) {
            _callback = std::move(callback);
        } else {
            _callback = [callback = std::move(callback)](T value, bool fromFlush) -> QCoro::Task<void> {
                callback(std::move(value), fromFlush);
                co_return;
            };
        }
    }

    Throttle(const Throttle &) = delete;
    Throttle &operator=(const Throttle &) = delete;

    // Counter form: raises the counter and feeds its value; with `immediate` and a counter above 1
    // the pending input is flushed at once.
    void input(bool immediate = false) requires std::integral<T>
    {
        ++_counter;
        push(_counter);
        if (immediate && _counter > 1)
            detachLogged(flush(), QStringLiteral("Throttle.flush"));
    }

    void inputValue(T value) { push(std::move(value)); }

    // The callback has not yet seen the latest input().
    bool hasPendingInput() const requires std::integral<T>
    {
        return _counter >= 1 && _lastDelivered != std::optional<T>(_counter);
    }

    QCoro::Task<void> flush()
    {
        co_await deliverPendingLeading();
        if constexpr (std::integral<T>) {
            if (hasPendingInput()) {
                _lastDelivered = _counter;
                co_await _callback(_counter, true);
            }
        }
    }

    // Ends the throttle: nothing more passes through; pending counter input is delivered once.
    QCoro::Task<void> destroy()
    {
        _destroyed = true;
        _anchor.reset(); // drops every pending window and delivery
        _pendingLeading.reset();
        _pendingTrailing.reset();
        if constexpr (std::integral<T>) {
            if (hasPendingInput()) {
                _lastDelivered = _counter;
                co_await _callback(_counter, true);
            }
        }
    }

private:
    void push(T value)
    {
        if (_destroyed)
            return;
        if (!_windowOpen && !_leading) {
            openWindow();
            _pendingTrailing = std::move(value);
        } else if (!_windowOpen) {
            openWindow();
            _pendingLeading = std::move(value);
            _leadingId = _scheduler.schedule(std::chrono::milliseconds(0), _anchor.get(), [this] {
                if (auto leading = std::exchange(_pendingLeading, std::nullopt))
                    deliver(std::move(*leading));
            });
        } else if (_trailing) {
            _pendingTrailing = std::move(value);
        }
    }

    void openWindow()
    {
        _windowOpen = true;
        _scheduler.schedule(_duration, _anchor.get(), [this] { closeWindow(); });
    }

    void closeWindow()
    {
        _windowOpen = false;
        if (auto trailing = std::exchange(_pendingTrailing, std::nullopt)) {
            // Without the leading edge, the next value opens the next window.
            if (_leading)
                openWindow();
            deliver(std::move(*trailing));
        }
    }

    // A leading value still waiting for its turn goes first, so deliveries keep their order.
    QCoro::Task<void> deliverPendingLeading()
    {
        if (auto leading = std::exchange(_pendingLeading, std::nullopt)) {
            _scheduler.cancel(_leadingId);
            if (_lastDelivered != leading) {
                _lastDelivered = *leading;
                co_await _callback(std::move(*leading), false);
            }
        }
    }

    void deliver(T value)
    {
        if (_lastDelivered == value)
            return;
        _lastDelivered = value;
        detachLogged(_callback(std::move(value), false), QStringLiteral("Throttle.deliver"));
    }

    std::chrono::milliseconds _duration;
    bool _leading;
    bool _trailing;
    Scheduler &_scheduler;
    std::unique_ptr<QObject> _anchor; // context of this throttle's timers
    AsyncCallback _callback;
    bool _windowOpen = false;
    bool _destroyed = false;
    std::optional<T> _pendingLeading;
    Scheduler::Id _leadingId = 0;
    std::optional<T> _pendingTrailing;
    std::optional<T> _lastDelivered;
    qint64 _counter = 0;
};

// The first value of a window passes; the rest of the window is dropped.
template<typename T> class ThrottleLast : public Throttle<T>
{
public:
    template<typename F>
    ThrottleLast(std::chrono::milliseconds duration, F callback, Scheduler &scheduler = Scheduler::system())
        : Throttle<T>(duration, std::move(callback), false, scheduler)
    { }
};

// The first value of a window passes, and the newest of the rest when the window ends, so the last
// value of a burst is never lost.
template<typename T> class ThrottleLatest : public Throttle<T>
{
public:
    template<typename F>
    ThrottleLatest(std::chrono::milliseconds duration, F callback, Scheduler &scheduler = Scheduler::system())
        : Throttle<T>(duration, std::move(callback), true, scheduler)
    { }
};

// The first value of a quiet spell opens a window and the newest value of the window passes when it
// ends: the last value of a burst, once.
template<typename T> class ThrottleTrailing : public Throttle<T>
{
public:
    template<typename F>
    ThrottleTrailing(
        std::chrono::milliseconds duration, F callback, Scheduler &scheduler = Scheduler::system())
        : Throttle<T>(duration, std::move(callback), false, true, scheduler)
    { }
};
