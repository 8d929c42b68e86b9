#pragma once

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <cstdint>
#include <deque>
#include <memory>

// The engine's lock, and how the engine's work shares the worker thread.
//
// Everything of the engine runs on the worker's one event loop as coroutines: a document
// operation, a sync session, the encoding of an upload and the applying of a package each suspend
// at every task they send to the UI thread (and at every network call) and the loop runs other
// work meanwhile: other "sync" tasks, the bridge's answers, and the engine's timers (keep-alive,
// retry, rate-limit block, sync debounce), which therefore keep firing while an operation waits for
// the UI thread. Nothing blocks the loop. What must not interleave (a document change, an upload's
// encoding, a package's merge, a snapshot) takes this lock for its reads and writes and keeps it
// across its awaited tasks. The lock is fair: operations get it in the order they asked. It is
// re-entered only by the same logical operation, which passes its Guard down explicitly (deleting a
// book deletes its volumes, chapters, outlines and elements inside its own locked section); a
// different operation always waits, so re-entry cannot happen by accident from interleaved work.
class EngineLock
{
    struct State;

public:
    // Holding one means holding the lock (or one level of re-entry into it); move-only, released
    // when destroyed or by release().
    class Guard
    {
    public:
        Guard() = default;
        Guard(Guard &&other) noexcept;
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard();

        bool isHeld() const { return _state != nullptr; }
        // The operation this guard belongs to; the same for every re-entry of that operation.
        std::uint64_t token() const { return _token; }
        void release();

    private:
        friend class EngineLock;
        Guard(std::shared_ptr<State> state, std::uint64_t token);

        std::shared_ptr<State> _state;
        std::uint64_t _token = 0;
    };

    EngineLock();
    ~EngineLock();
    EngineLock(const EngineLock &) = delete;
    EngineLock &operator=(const EngineLock &) = delete;

    // Takes the lock for a new operation, waiting (in the order of asking) while another holds it.
    QCoro::Task<Guard> lock();
    // Re-enters the lock that `owner` holds, at once. Fails when `owner` does not hold it now.
    Guard reenter(const Guard &owner);

    bool isLocked() const;
    // Re-entries held by the current operation, itself included (0 when free).
    int depth() const;
    // Operations waiting for the lock.
    int waiting() const;

private:
    struct Waiter;
    class Acquire;

    std::shared_ptr<State> _state;
};
