#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// Where timed work waits: the event loop's timers in the program, a manual clock in tests. Every
// callback runs on the scheduler's thread in a later turn of its event loop, never inside schedule().
class Scheduler
{
public:
    using Id = quint64;

    virtual ~Scheduler() = default;

    // Runs `callback` after `delay` unless cancelled first or `context` is destroyed first.
    virtual Id schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback)
        = 0;
    // Cancels a pending callback; an unknown or finished id is ignored.
    virtual void cancel(Id id) = 0;

    // The event loop's timers.
    static Scheduler &system();
};
