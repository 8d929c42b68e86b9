#include "data/api/async_mutex.h"

#include <QTimer>

bool AsyncMutex::Awaiter::await_ready() noexcept
{
    if (mutex._locked)
        return false;
    mutex._locked = true;
    return true;
}

void AsyncMutex::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    mutex._waiters.push_back(handle);
}

void AsyncMutex::unlock()
{
    if (_waiters.empty()) {
        _locked = false;
        return;
    }
    // The lock passes straight to the next waiter.
    auto next = _waiters.front();
    _waiters.pop_front();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}
