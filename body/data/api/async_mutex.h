#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

// A lock for coroutines on one thread: lock() completes when the caller holds it; waiters are served
// in arrival order, each in a later turn of the event loop.
class AsyncMutex : public QObject
{
public:
    using QObject::QObject;

    struct Awaiter
    {
        AsyncMutex &mutex;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() noexcept { }
    };

    Awaiter lock() { return Awaiter {*this}; }
    void unlock();
    bool isLocked() const { return _locked; }

private:
    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};

// Holds the lock until the end of its scope.
class AsyncMutexGuard
{
public:
    explicit AsyncMutexGuard(AsyncMutex &mutex)
        : _mutex(mutex)
    { }
    ~AsyncMutexGuard() { _mutex.unlock(); }
    AsyncMutexGuard(const AsyncMutexGuard &) = delete;
    AsyncMutexGuard &operator=(const AsyncMutexGuard &) = delete;

private:
    AsyncMutex &_mutex;
};
