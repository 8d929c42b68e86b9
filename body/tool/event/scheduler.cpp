#include "tool/event/scheduler.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

class SystemScheduler : public Scheduler
{
public:
    SystemScheduler() = default;
    SystemScheduler(const SystemScheduler &) = delete;
    SystemScheduler &operator=(const SystemScheduler &) = delete;

    // A timer can outlive its thread's scheduler: its context may be a static that goes at exit,
    // after the thread's own objects. It is stopped and reports to the scheduler no more.
    ~SystemScheduler() override
    {
        for (const QPointer<QTimer> &timer : std::as_const(_timers)) {
            if (timer) {
                timer->stop();
                QObject::disconnect(timer, nullptr, timer, nullptr);
            }
        }
    }

    Id schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        const Id id = ++_lastId;
        auto *timer = new QTimer(context);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)] {
            _timers.remove(id);
            timer->deleteLater();
            callback();
        });
        QObject::connect(timer, &QObject::destroyed, timer, [this, id] { _timers.remove(id); });
        _timers.insert(id, timer);
        timer->start(delay);
        return id;
    }

    void cancel(Id id) override
    {
        QPointer<QTimer> timer = _timers.take(id);
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    Id _lastId = 0;
    QHash<Id, QPointer<QTimer>> _timers;
};

} // namespace

Scheduler &Scheduler::system()
{
    // One per thread: its timers belong to the thread that schedules them.
    thread_local SystemScheduler scheduler;
    return scheduler;
}
