#pragma once

#include "module/write/rooming/write_moder.h"
#include "tool/event/scheduler.h"

// Progress by minutes of the program running, counted 60 s after entering and every 60 s after;
// the part of a minute before a restart is lost.
class RealTimeModer : public WriteModer
{
    Q_OBJECT

public:
    RealTimeModer(WriteRoomInfo info, qint64 stored, Scheduler &scheduler);
    ~RealTimeModer() override;

    void changeWrite(qint64 seconds, qint64 words) override;
    void leave(const QString &message) override;

private:
    void scheduleMinute();
    void changeMinute();

    Scheduler &_scheduler;
    std::optional<Scheduler::Id> _minuteTimer;
};
