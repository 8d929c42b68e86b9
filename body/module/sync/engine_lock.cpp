/*
 * Passes a lock between coroutines in the order they asked, without blocking the thread. lock
 * awaits an Acquire, which takes a free lock at once or queues a Waiter; the owner's last release
 * hands the lock to the front waiter. A token names the operation and depth counts its guards. The
 * state has no thread synchronisation, so it must be used from one thread.
 */
#include "module/sync/engine_lock.h"

#include "util/app_exception.h"

#include <QMetaObject>

struct EngineLock::Waiter
{
    std::coroutine_handle<> handle;
    std::uint64_t token = 0;
};

struct EngineLock::State
{
    std::uint64_t owner = 0;
    int depth = 0;
    std::uint64_t lastToken = 0;
    std::deque<std::shared_ptr<Waiter>> queue;
    // Resumptions are posted through it, so a waiter never runs inside the releasing operation.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    void release()
    {
        if (--depth > 0)
            return;
        owner = 0;
        if (queue.empty())
            return;
        // Ownership moves before the waiter runs, so a newcomer cannot slip in between. With 1 as
        // owner and 2 and 3 queued, the release makes 2 the owner at depth 1 and leaves 3 waiting.
        std::shared_ptr<Waiter> next = std::move(queue.front());
        queue.pop_front();
        owner = next->token;
        depth = 1;
        QMetaObject::invokeMethod(
            context.get(), [next] { next->handle.resume(); }, Qt::QueuedConnection);
    }
};

class EngineLock::Acquire
{
public:
    explicit Acquire(std::shared_ptr<State> state)
        : _state(std::move(state))
    { }

    bool await_ready()
    {
        if (_state->owner != 0 || !_state->queue.empty())
            return false;
        // Tokens start at 1, because owner 0 means the lock is free.
        _token = ++_state->lastToken;
        _state->owner = _token;
        _state->depth = 1;
        return true;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto waiter = std::make_shared<Waiter>();
        waiter->handle = handle;
        waiter->token = ++_state->lastToken;
        _token = waiter->token;
        _state->queue.push_back(std::move(waiter));
    }

    Guard await_resume() { return Guard(_state, _token); }

private:
    std::shared_ptr<State> _state;
    std::uint64_t _token = 0;
};

EngineLock::Guard::Guard(std::shared_ptr<State> state, std::uint64_t token)
    : _state(std::move(state))
    , _token(token)
{ }

EngineLock::Guard::Guard(Guard &&other) noexcept
    : _state(std::move(other._state))
    , _token(other._token)
{
    // The moved-from guard has no state left, so its destructor releases nothing.
    other._token = 0;
}

EngineLock::Guard &EngineLock::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        release();
        _state = std::move(other._state);
        _token = other._token;
        other._token = 0;
    }
    return *this;
}

EngineLock::Guard::~Guard()
{
    release();
}

void EngineLock::Guard::release()
{
    if (!_state)
        return;
    // Emptying _state first makes a second release do nothing, and the local pointer keeps the
    // state alive during the call.
    std::shared_ptr<State> state = std::move(_state);
    _token = 0;
    state->release();
}

EngineLock::EngineLock()
    : _state(std::make_shared<State>())
{ }

EngineLock::~EngineLock() = default;

QCoro::Task<EngineLock::Guard> EngineLock::lock()
{
    // A named local, so it lives in the coroutine frame across the wait; await_resume reads its
    // token.
    Acquire acquire(_state);
    Guard guard = co_await acquire;
    co_return std::move(guard);
}

EngineLock::Guard EngineLock::reenter(const Guard &owner)
{
    if (!owner.isHeld() || owner._state != _state || _state->owner != owner.token())
        throw AppException(QStringLiteral("同步锁只能由持有它的操作重入"));
    // The new guard shares the owner's token. At depth 2 either guard may go first; the lock
    // passes on when the last one does.
    ++_state->depth;
    return Guard(_state, owner.token());
}

bool EngineLock::isLocked() const
{
    return _state->owner != 0;
}

int EngineLock::depth() const
{
    return _state->depth;
}

int EngineLock::waiting() const
{
    return int(_state->queue.size());
}
