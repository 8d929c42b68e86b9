#include "tool/event/scheduler.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Made on a thread before its scheduler, it goes after it and says so: QThread::wait() can return
// before a thread's own objects are destroyed.
class SchedulerThreadEnd
{
public:
    explicit SchedulerThreadEnd(QSemaphore &gone)
        : _gone(gone)
    { }
    ~SchedulerThreadEnd() { _gone.release(); }

private:
    QSemaphore &_gone;
};

} // namespace

// A thread's scheduler goes with its thread, before a context that lives on (at exit: a static of
// the program). It stops the timer still pending on that context and lets go of it: nothing is
// left connected to the timer that would reach back into the scheduler that is gone (the context's
// end would run such a connection), and the callback never runs.
TEST(SchedulerTest, APendingTimerOutlivesItsThreadsScheduler)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    QSemaphore gone;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        thread_local SchedulerThreadEnd end(gone);
        Scheduler::system().schedule(std::chrono::hours(1), context.get(), [&] { ran = true; });
    }));
    context->moveToThread(thread.get());
    thread->start();
    gone.acquire();
    ASSERT_TRUE(thread->wait());

    auto *timer = context->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    // A connection left behind is broken here (and the check fails), so the context's end below
    // cannot reach the scheduler that is gone.
    EXPECT_FALSE(QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr));
    EXPECT_FALSE(QObject::disconnect(timer, &QObject::destroyed, nullptr, nullptr));
    context.reset();
    EXPECT_FALSE(ran);
}
