/*
 * Supplies time to the tests without real waiting: the counter moves only inside advance, and due
 * callbacks run there on the caller's stack.
 */
#pragma once

#include "page/frame_clock.h"

#include <QMap>

#include <functional>
#include <utility>

// A clock the test moves by hand; timers fire in time order as it advances.
class ManualFrameClock : public FrameClock
{
public:
    qint64 nowMs() const override { return _now; }

    int schedule(int ms, std::function<void()> callback) override
    {
        const int id = ++_next;
        _timers.insert(id, {_now + ms, std::move(callback)});
        return id;
    }

    void cancel(int id) override { _timers.remove(id); }

    // The map is searched afresh on each pass, so a callback may schedule or cancel; a timer it
    // adds at or before target still fires in this call.
    void advance(qint64 ms)
    {
        const qint64 target = _now + ms;
        for (;;) {
            int due = 0;
            qint64 at = target + 1;
            for (auto it = _timers.cbegin(); it != _timers.cend(); ++it) {
                // The strict comparison keeps the lower id among equal times.
                if (it->first <= target && it->first < at) {
                    at = it->first;
                    due = it.key();
                }
            }
            if (!due)
                break;
            auto callback = _timers.take(due).second;
            _now = at;
            callback();
        }
        _now = target;
    }

private:
    qint64 _now = 1'000'000;
    int _next = 0;
    QMap<int, std::pair<qint64, std::function<void()>>> _timers;
};
