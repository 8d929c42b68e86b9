#pragma once

#include "tool/event/scheduler.h"
#include "tool/time/app_clock.h"

#include <QPointer>

#include <map>

// A clock that moves only when the test says so, and the scheduler that runs on it. Callbacks due at
// the same time run in the order they were scheduled; a callback may schedule more, and those due
// within the advance run too.
class ManualScheduler
    : public Scheduler
    , public AppClock
{
public:
    qint64 nowMs() const override { return _now; }
    QDateTime localNow() const override { return QDateTime::fromMSecsSinceEpoch(_now); }

    Id schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        const Id id = ++_lastId;
        _pending.emplace(std::make_pair(_now + delay.count(), id), Entry {context, std::move(callback)});
        return id;
    }

    void cancel(Id id) override
    {
        for (auto it = _pending.begin(); it != _pending.end(); ++it) {
            if (it->first.second == id) {
                _pending.erase(it);
                return;
            }
        }
    }

    // Moves the clock forward, running every callback that falls due on the way.
    void advance(qint64 milliseconds)
    {
        const qint64 target = _now + milliseconds;
        while (!_pending.empty() && _pending.begin()->first.first <= target) {
            auto node = _pending.extract(_pending.begin());
            _now = node.key().first;
            if (!node.mapped().context.isNull())
                node.mapped().callback();
        }
        _now = target;
    }

    qint64 now() const { return _now; }
    // Callbacks waiting, cancelled ones not counted.
    std::size_t pending() const { return _pending.size(); }

private:
    struct Entry
    {
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    qint64 _now = 0;
    Id _lastId = 0;
    std::map<std::pair<qint64, Id>, Entry> _pending;
};
