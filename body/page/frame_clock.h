#pragma once

#include <QtGlobal>

#include <functional>

// Time and one-shot timers for the frame's delayed behaviour; tests drive their own clock.
class FrameClock
{
public:
    virtual ~FrameClock() = default;

    virtual qint64 nowMs() const = 0;
    // Runs `callback` once after `ms`; answers an id for cancel().
    virtual int schedule(int ms, std::function<void()> callback) = 0;
    virtual void cancel(int id) = 0;

    // The clock of the event loop (wall time, QTimer).
    static FrameClock *system();
};
