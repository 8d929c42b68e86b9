/*
 * Provides the real clock: wall time from QDateTime and one-shot QTimers owned by the application
 * object. Ids count up from 1, so callers can keep 0 for "no timer", and a table of running timers
 * lets cancel() find them.
 */
#include "page/frame_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QTimer>

namespace {

class SystemClock : public FrameClock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    int schedule(int ms, std::function<void()> callback) override
    {
        const int id = ++_next;
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)] {
            // The entry goes before the callback runs, so cancelling this id from inside it does
            // nothing. deleteLater() keeps the timer, whose connection holds the callback, until
            // control is back in the event loop.
            _timers.remove(id);
            timer->deleteLater();
            callback();
        });
        _timers.insert(id, timer);
        timer->start(ms);
        return id;
    }

    void cancel(int id) override
    {
        // take() gives null for an id that has fired, was cancelled or never existed.
        if (auto *timer = _timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    int _next = 0;
    QHash<int, QTimer *> _timers;
};

} // namespace

FrameClock *FrameClock::system()
{
    // The real clock, one for the process.
    static SystemClock clock;
    return &clock;
}
