#pragma once

#include "tool/event/scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The urge button of a plain player: "催促房主", or the seconds left of the pause after an urge. While
// a pause runs a one-second tick copies the cooldown the game's clock lowers into the label, and
// stops once it is over; a button made during a pause (the dialog reopened) ticks at once.
class RemindBtnVm : public QObject
{
    Q_OBJECT

public:
    using Cooldown = std::function<std::optional<int>()>;

    RemindBtnVm(Cooldown cooldown, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~RemindBtnVm() override;

    static QString labelFor(std::optional<int> cooldown);
    static bool enabledFor(bool canRemind, std::optional<int> cooldown);

    QString label() const { return labelFor(_shown); }
    bool enabled(bool canRemind) const { return enabledFor(canRemind, _shown); }
    bool ticking() const { return _timer != 0; }

    // After the urge was sent: the pause's tick starts.
    void urged();

signals:
    void changed();

private:
    void sync();
    void schedule();

    Cooldown _cooldown;
    Scheduler *_scheduler;
    std::optional<int> _shown;
    Scheduler::Id _timer = 0;
};
