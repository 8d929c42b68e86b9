#include "module/sync/batcher/future_batcher.h"

#include "tool/tasks/detach_logged.h"

#include <algorithm>

FutureBatcher::FutureBatcher(int maximum)
    : _state(std::make_shared<State>())
{
    _state->maximum = std::max(1, maximum);
}

int FutureBatcher::transferMaximum(int processors)
{
    return std::max(10, 2 * processors);
}

void FutureBatcher::addAll(std::vector<Job> jobs)
{
    for (Job &job : jobs)
        _state->queue.push_back(std::move(job));
    createMissingThreads();
}

int FutureBatcher::maximum() const
{
    return _state->maximum;
}

int FutureBatcher::runningLoops() const
{
    return int(_state->running.size());
}

void FutureBatcher::createMissingThreads()
{
    // Counted before starting: a new loop takes its job at once, which shortens the queue, and a
    // job that ends at once may even let the loop leave again.
    const int missing = std::min(int(_state->queue.size()), _state->maximum) - int(_state->running.size());
    for (int i = 0; i < missing && !_state->queue.empty(); ++i)
        addThread();
}

void FutureBatcher::addThread()
{
    const int id = _state->nextId++;
    _state->running.push_back(id);
    detachLogged(runLoop(_state, id), QStringLiteral("FutureBatcher.loop"));
}

QCoro::Task<> FutureBatcher::runLoop(std::shared_ptr<State> state, int id)
{
    while (!state->queue.empty()) {
        if (int(state->running.size()) > state->maximum && state->running.back() == id)
            break;
        Job job = std::move(state->queue.front());
        state->queue.pop_front();
        try {
            auto running = job();
            co_await std::move(running);
        } catch (...) {
            // A job's failure is the job's own affair: its caller counts outcomes itself.
        }
    }
    std::erase(state->running, id);
}
