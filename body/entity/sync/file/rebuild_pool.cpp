#include "entity/sync/file/rebuild_pool.h"

#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

RebuildPool::RebuildPool()
    : _threads(new QThreadPool)
{
    _threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

RebuildPool::~RebuildPool()
{
    // Nothing waits for the pool's work any more: what has not begun is dropped.
    _threads->clear();
    if (_threads->waitForDone(endMs)) {
        delete _threads;
        return;
    }
    // A pool with a thread that never started is kept, reachable, to the process's end. Not a global
    // of the slate: one is made only for such a pool, and a fresh process has none to reset.
    static std::mutex keeping;
    static auto *const kept = new std::vector<QThreadPool *>;
    const std::lock_guard lock(keeping);
    kept->push_back(_threads);
}
