/*
 * Counts inputs and compares the count with the last one delivered; the difference is what is
 * pending. Each delivery records the count before calling back, so input that arrives during a
 * save stays pending.
 */
#include "save_throttle.h"

SaveThrottle::SaveThrottle(int durationMs, Callback callback, QObject *parent)
    : QObject(parent)
    , _durationMs(durationMs)
    , _callback(std::move(callback))
{
    _window.setSingleShot(true);
    connect(&_window, &QTimer::timeout, this, &SaveThrottle::onWindowEnd);
}

void SaveThrottle::input()
{
    if (_destroyed)
        return;
    ++_count;
    if (_window.isActive())
        return;
    _window.start(_durationMs);
    QTimer::singleShot(0, this, [this] {
        if (pending() && !_destroyed)
            deliverDetached();
    });
}

void SaveThrottle::onWindowEnd()
{
    // With nothing pending the window is not restarted, so the next input is again delivered on
    // the next turn.
    if (_destroyed || !pending())
        return;
    _window.start(_durationMs);
    deliverDetached();
}

void SaveThrottle::deliverDetached()
{
    _delivered = _count;
    // The delivery runs on by itself; its failures are the callback's to handle.
    [](Callback cb, int sequence) -> QCoro::Task<void> { co_await cb(sequence, false); }(_callback, _count);
}

QCoro::Task<void> SaveThrottle::flush()
{
    if (!pending())
        co_return;
    _delivered = _count;
    co_await _callback(_count, true);
}

QCoro::Task<void> SaveThrottle::destroy()
{
    _destroyed = true;
    _window.stop();
    co_await flush();
}
