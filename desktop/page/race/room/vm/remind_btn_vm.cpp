/*
 * Keeps a shown copy of a cooldown and reports its changes, polling the source once a second while
 * a value is shown and resting otherwise.
 */
#include "desktop/page/race/room/vm/remind_btn_vm.h"

RemindBtnVm::RemindBtnVm(Cooldown cooldown, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _cooldown(std::move(cooldown))
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
{
    _shown = _cooldown();
    if (_shown)
        schedule();
}

RemindBtnVm::~RemindBtnVm()
{
    if (_timer)
        _scheduler->cancel(_timer);
}

QString RemindBtnVm::labelFor(std::optional<int> cooldown)
{
    return cooldown ? QString::number(*cooldown) + QLatin1Char('s') : QStringLiteral("催促房主");
}

bool RemindBtnVm::enabledFor(bool canRemind, std::optional<int> cooldown)
{
    return canRemind && !cooldown;
}

void RemindBtnVm::urged()
{
    sync();
    // A running timer is kept, so repeated urges do not start a second chain of ticks.
    if (_shown && !_timer)
        schedule();
}

void RemindBtnVm::sync()
{
    const auto now = _cooldown();
    if (now == _shown)
        return;
    _shown = now;
    emit changed();
}

void RemindBtnVm::schedule()
{
    _timer = _scheduler->schedule(std::chrono::seconds(1), this, [this] {
        // The fired id is spent; clearing it lets ticking() turn false when the pause ends.
        _timer = 0;
        sync();
        if (_shown)
            schedule();
    });
}
