/*
 * Counts minutes with a chain of one-shot timers, each starting the next while the target is not
 * reached. Typing adds only to the word total. The pending id is kept so that leaving and
 * destruction can cancel it.
 */
#include "module/write/rooming/real_time_moder.h"

using namespace std::chrono_literals;

RealTimeModer::RealTimeModer(WriteRoomInfo info, qint64 stored, Scheduler &scheduler)
    : WriteModer(info, stored, info.lockTarget)
    , _scheduler(scheduler)
{
    if (_counter < target())
        scheduleMinute();
}

RealTimeModer::~RealTimeModer()
{
    if (_minuteTimer)
        _scheduler.cancel(*_minuteTimer);
}

void RealTimeModer::changeWrite(qint64 /*seconds*/, qint64 words)
{
    _typedWords += words;
}

void RealTimeModer::leave(const QString &message)
{
    if (_minuteTimer)
        _scheduler.cancel(*_minuteTimer);
    _minuteTimer.reset();
    WriteModer::leave(message);
}

void RealTimeModer::scheduleMinute()
{
    _minuteTimer = _scheduler.schedule(60s, this, [this] { changeMinute(); });
}

void RealTimeModer::changeMinute()
{
    _minuteTimer.reset();
    ++_counter;
    // Scheduled before the signals of advance(), so a handler that leaves can cancel it.
    if (_counter < target())
        scheduleMinute();
    advance();
    saveValue();
}
