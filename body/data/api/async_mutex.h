#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

class ApiCancelToken;

// A lock for coroutines on one thread: lock() completes when the caller holds it; waiters are served
// in arrival order, each in a later turn of the event loop. A waiter whose cancel token fires leaves
// the queue without the lock.
class AsyncMutex : public QObject
{
public:
    using QObject::QObject;

    struct Awaiter
    {
        AsyncMutex &mutex;
        ApiCancelToken *cancel = nullptr;
        bool acquired = false;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        // True when the caller holds the lock, false when it was cancelled first.
        bool await_resume() noexcept { return acquired; }
    };

    Awaiter lock(ApiCancelToken *cancel = nullptr) { return Awaiter {*this, cancel}; }
    void unlock();
    bool isLocked() const { return _locked; }

private:
    struct Waiter
    {
        std::coroutine_handle<> handle;
        Awaiter *awaiter;
        QMetaObject::Connection cancelConnection;
    };

    void drop(Awaiter *awaiter);
    void resumeLater(std::coroutine_handle<> handle);

    bool _locked = false;
    std::deque<Waiter> _waiters;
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
