#pragma once

#include <QThreadPool>

// A pool of one thread that never expires, for runInBackground (tool/tasks/background.h): its jobs
// run one at a time in the order they were started, so the writes of one file land in the order
// they were made. Made once by its owner and kept for the whole run.
inline QThreadPool *newSerialPool()
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    return pool;
}
