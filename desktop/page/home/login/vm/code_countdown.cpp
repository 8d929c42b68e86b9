/*
 * Keeps one pending one-second timer at a time: each tick lowers the count and schedules the next,
 * and the tick that finds 0 ends the counting. Every step emits changed so that the button text
 * can follow.
 */
#include "code_countdown.h"

#include "login_rules.h"

CodeCountdown::CodeCountdown(Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , _scheduler(scheduler)
    , _countdown(LoginRules::initialCountdown)
{ }

CodeCountdown::~CodeCountdown()
{
    cancel();
}

QString CodeCountdown::buttonText() const
{
    return _counting ? QString::number(_countdown) + QLatin1Char('s') : QStringLiteral("验证码");
}

void CodeCountdown::start(int seconds)
{
    cancel();
    _countdown = qMax(0, seconds);
    _counting = true;
    schedule();
    emit changed();
}

void CodeCountdown::cancel()
{
    if (_timer) {
        _scheduler.cancel(_timer);
        _timer = 0;
    }
    if (_counting) {
        _counting = false;
        emit changed();
    }
}

void CodeCountdown::schedule()
{
    _timer = _scheduler.schedule(std::chrono::seconds(1), this, [this] { tick(); });
}

void CodeCountdown::tick()
{
    // This timer has just fired, so its id is dropped before schedule stores a new one.
    _timer = 0;
    if (_countdown != 0) {
        --_countdown;
        schedule();
    } else {
        _counting = false;
    }
    emit changed();
}
