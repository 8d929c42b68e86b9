#pragma once

#include "module/processor/process_task.h"

#include <coroutine>
#include <unordered_map>

// The tasks one thread has sent and not yet seen answered, by id, and the counter that numbers
// them. Used by one thread only.
class PendingTasks
{
public:
    class Awaiter;

    PendingTasks() = default;
    ~PendingTasks();
    PendingTasks(const PendingTasks &) = delete;
    PendingTasks &operator=(const PendingTasks &) = delete;

    qint64 nextId() { return ++_counter; }
    bool contains(qint64 id) const { return _waiting.contains(id); }
    qsizetype size() const { return qsizetype(_waiting.size()); }

    // Hands the answer to the task's waiter and resumes it; false when no task of that id waits.
    bool settle(TaskResult result);
    // Fails every waiting task with the error.
    void failAll(const TaskError &error);

private:
    qint64 _counter = 0;
    std::unordered_map<qint64, Awaiter *> _waiting;
};

// Waits for the answer of one task. Made before the task is sent, so the answer always finds it; it
// stays where it was made. A waiter that goes away unanswered (its coroutine destroyed) forgets its
// task, and a late answer is then one for an id that is not pending.
class PendingTasks::Awaiter
{
public:
    Awaiter(PendingTasks &owner, qint64 id);
    ~Awaiter();
    Awaiter(const Awaiter &) = delete;
    Awaiter &operator=(const Awaiter &) = delete;

    // What `co_await` takes: `TaskResult answer = co_await awaiter.answer();`.
    struct Answer
    {
        Awaiter *awaiter;
        bool await_ready() const noexcept { return awaiter->_answered; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { awaiter->_handle = handle; }
        TaskResult await_resume() { return std::move(awaiter->_result); }
    };
    Answer answer() { return Answer {this}; }

private:
    friend class PendingTasks;
    void settle(TaskResult result);

    PendingTasks *_owner;
    qint64 _id;
    bool _answered = false;
    TaskResult _result;
    std::coroutine_handle<> _handle;
};
