#pragma once

#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Runs asynchronous jobs in queue order, at most `maximum` at once, on the event loop of the thread
// that adds them: each of up to `maximum` loops takes the next job as soon as its current one ends.
// It reports neither results nor its own end (the caller tracks them); a job's failure is dropped.
// The loops keep the queue alive, so the batcher may go before its jobs end.
class FutureBatcher
{
public:
    using Job = std::function<QCoro::Task<>()>;

    explicit FutureBatcher(int maximum);

    // The download's limit: twice the processors, at least 10.
    static int transferMaximum(int processors);

    void addAll(std::vector<Job> jobs);
    int maximum() const;
    int runningLoops() const;

private:
    struct State
    {
        std::deque<Job> queue;
        std::vector<int> running;
        int maximum = 1;
        int nextId = 0;
    };

    void createMissingThreads();
    void addThread();
    static QCoro::Task<> runLoop(std::shared_ptr<State> state, int id);

    std::shared_ptr<State> _state;
};
