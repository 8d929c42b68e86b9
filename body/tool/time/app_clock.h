#pragma once

#include <QDateTime>

// The program's one time source: the frame's delays, the editor's writing clock, the REST client's
// signatures and the scheduler's test clock all read it. The system clock by default; a test gives
// its own (a clock is an outer boundary).
class AppClock
{
public:
    virtual ~AppClock() = default;

    // Milliseconds since the epoch.
    virtual qint64 nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }
    // The local date and time.
    virtual QDateTime localNow() const { return QDateTime::currentDateTime(); }

    // The system clock.
    static const AppClock *system();
};
