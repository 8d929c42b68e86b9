#pragma once

#include "tool/time/app_clock.h"

#include <functional>

// The program's clock with one-shot timers, for the frame's delayed behaviour; tests drive their own.
class FrameClock : public AppClock
{
public:
    qint64 nowMs() const override = 0;
    // Runs `callback` once after `ms`; answers an id for cancel().
    virtual int schedule(int ms, std::function<void()> callback) = 0;
    virtual void cancel(int id) = 0;

    // The clock of the event loop (wall time, QTimer).
    static FrameClock *system();
};
