/*
 * Hands the lock from coroutine to coroutine: await_ready settles the cases that need no waiting,
 * await_suspend queues the rest, and unlock or a cancellation takes a waiter out and schedules its
 * resumption.
 */
#include "data/api/async_mutex.h"

#include "data/api/api_cancel_token.h"

#include <QTimer>

#include <algorithm>

bool AsyncMutex::Awaiter::await_ready() noexcept
{
    // A cancelled caller goes on at once with acquired still false, so it must not unlock.
    if (cancel && cancel->isCancelled())
        return true;
    if (mutex._locked)
        return false;
    mutex._locked = true;
    acquired = true;
    return true;
}

void AsyncMutex::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    Waiter waiter {handle, this, {}};
    if (cancel) {
        AsyncMutex *owner = &mutex;
        // The captured awaiter stays valid while queued, because it lives in the suspended
        // coroutine's frame.
        waiter.cancelConnection = QObject::connect(
            cancel, &ApiCancelToken::cancelled, owner, [owner, self = this] { owner->drop(self); });
    }
    mutex._waiters.push_back(std::move(waiter));
}

void AsyncMutex::resumeLater(std::coroutine_handle<> handle)
{
    // Resuming from the event loop keeps the next coroutine from running inside unlock or the
    // cancel signal.
    QTimer::singleShot(0, this, [handle] { handle.resume(); });
}

void AsyncMutex::drop(Awaiter *awaiter)
{
    auto it = std::find_if(
        _waiters.begin(), _waiters.end(), [awaiter](const Waiter &w) { return w.awaiter == awaiter; });
    if (it == _waiters.end())
        return;
    const auto handle = it->handle;
    QObject::disconnect(it->cancelConnection);
    _waiters.erase(it);
    resumeLater(handle);
}

void AsyncMutex::unlock()
{
    if (_waiters.empty()) {
        // Cleared only when nobody waits; during a handover it stays true, so a newcomer cannot
        // overtake the queue.
        _locked = false;
        return;
    }
    // The lock passes straight to the next waiter.
    Waiter next = std::move(_waiters.front());
    _waiters.pop_front();
    // A connection left in place could later call drop with the address of a finished awaiter,
    // which a new waiter may have reused.
    QObject::disconnect(next.cancelConnection);
    next.awaiter->acquired = true;
    resumeLater(next.handle);
}
