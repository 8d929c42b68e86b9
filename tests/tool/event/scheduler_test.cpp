#include "tool/event/scheduler.h"

#include <QObject>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

// A thread's scheduler goes with its thread, before a context that lives on (at exit: a static of
// the program); a timer still pending on that context is then destroyed without reaching back into
// the scheduler that is gone, and its callback never runs.
TEST(SchedulerTest, APendingTimerOutlivesItsThreadsScheduler)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        context->moveToThread(QThread::currentThread());
        Scheduler::system().schedule(std::chrono::hours(1), context.get(), [&] { ran = true; });
        context->moveToThread(nullptr);
    }));
    thread->start();
    ASSERT_TRUE(thread->wait());
    context->moveToThread(QThread::currentThread());
    context.reset();
    EXPECT_FALSE(ran);
}
