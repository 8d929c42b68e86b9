#pragma once

#include "tool/event/scheduler.h"

#include <QObject>
#include <QString>

// The countdown of an SMS-code button: from the seconds the service answered, one a second, down to
// 0; one second later it stops and the button reads "验证码" again. Runs on a scheduler, so a test
// moves its clock; stops when its page goes.
class CodeCountdown : public QObject
{
    Q_OBJECT

public:
    explicit CodeCountdown(Scheduler &scheduler, QObject *parent = nullptr);
    ~CodeCountdown() override;

    int countdown() const { return _countdown; }
    bool counting() const { return _counting; }
    // "<seconds>s" while counting, else "验证码".
    QString buttonText() const;

    // Sets the seconds and counts down from them.
    void start(int seconds);
    // Stops counting; the seconds stay.
    void cancel();

signals:
    void changed();

private:
    void schedule();
    void tick();

    Scheduler &_scheduler;
    int _countdown;
    bool _counting = false;
    Scheduler::Id _timer = 0;
};
