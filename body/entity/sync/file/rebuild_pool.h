#pragma once

#include <QThreadPool>

// The threads that rebuild the values of the packages applied (DatDecoder), kept from one package to
// the next; each idles out after a while. A thread of it that could not start (QThread::start only
// warns) stays counted as busy for ever, and QThreadPool's destructor would wait for it without end:
// such a pool is let go instead, once what its started threads run has ended.
class RebuildPool
{
public:
    // How long the pool's started threads may take to end once nothing waits for them; they end at
    // once (what they run finds no work left), so only a thread that never started outlasts it.
    static constexpr int endMs = 10000;

    RebuildPool();
    ~RebuildPool();
    RebuildPool(const RebuildPool &) = delete;
    RebuildPool &operator=(const RebuildPool &) = delete;

    QThreadPool &threads() { return *_threads; }

private:
    QThreadPool *_threads;
};
