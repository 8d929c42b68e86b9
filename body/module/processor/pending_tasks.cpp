/*
 * Matches answers to waiting coroutines by task id. The table holds bare pointers to awaiters that
 * live elsewhere, so an awaiter leaves it when settled or destroyed.
 */
#include "module/processor/pending_tasks.h"

#include <vector>

PendingTasks::~PendingTasks()
{
    // Waiters that outlive the table must not reach back into it.
    for (auto &[id, awaiter] : _waiting)
        awaiter->_owner = nullptr;
}

bool PendingTasks::settle(TaskResult result)
{
    const auto found = _waiting.find(result.id);
    if (found == _waiting.end())
        return false;
    Awaiter *awaiter = found->second;
    // Erased before settling, because the resumed coroutine may destroy the awaiter or send new
    // tasks.
    _waiting.erase(found);
    awaiter->settle(std::move(result));
    return true;
}

void PendingTasks::failAll(const TaskError &error)
{
    // Works on a copy, since resumed coroutines may change the table during the loop.
    std::vector<Awaiter *> waiting;
    waiting.reserve(_waiting.size());
    for (auto &[id, awaiter] : _waiting)
        waiting.push_back(awaiter);
    _waiting.clear();
    for (Awaiter *awaiter : waiting) {
        TaskResult result;
        result.id = awaiter->_id;
        result.error = error;
        awaiter->settle(std::move(result));
    }
}

PendingTasks::Awaiter::Awaiter(PendingTasks &owner, qint64 id)
    : _owner(&owner)
    , _id(id)
{
    _owner->_waiting.emplace(id, this);
}

PendingTasks::Awaiter::~Awaiter()
{
    if (_owner && !_answered)
        _owner->_waiting.erase(_id);
}

void PendingTasks::Awaiter::settle(TaskResult result)
{
    _result = std::move(result);
    _answered = true;
    _owner = nullptr;
    // Comes last, as resuming may destroy this awaiter. Without a handle the stored answer is
    // found by await_ready.
    if (_handle)
        _handle.resume();
}
