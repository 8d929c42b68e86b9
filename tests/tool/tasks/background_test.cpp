#include "testkit/wait.h"
#include "tool/tasks/background.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

QCoro::Task<bool> queuedRanBeforeResuming(QFuture<int> future, const bool &queuedRan)
{
    const int value = co_await ThroughEventLoop<int>(std::move(future));
    EXPECT_EQ(value, 7);
    co_return queuedRan;
}

// A future that has already finished still resumes its awaiter from the event loop, after what the
// loop had queued before the await.
TEST(BackgroundTest, aFinishedFutureResumesThroughTheEventLoop)
{
    bool queuedRan = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&queuedRan] { queuedRan = true; });
    EXPECT_TRUE(waitFor(queuedRanBeforeResuming(QtFuture::makeReadyFuture(7), queuedRan)));
}

QCoro::Task<QThread *> threadAfterTheJob(QThreadPool *pool, QThread **jobThread)
{
    auto job = [jobThread] { *jobThread = QThread::currentThread(); };
    co_await runInBackground(std::move(job), pool);
    co_return QThread::currentThread();
}

// The job runs on the pool; its caller goes on on its own thread, with the value or the failure.
TEST(BackgroundTest, theJobRunsOnThePoolAndItsCallerGoesOnAtHome)
{
    QThreadPool pool;
    QThread *jobThread = nullptr;
    EXPECT_EQ(waitFor(threadAfterTheJob(&pool, &jobThread)), QThread::currentThread());
    EXPECT_NE(jobThread, nullptr);
    EXPECT_NE(jobThread, QThread::currentThread());

    auto value = [] { return QStringLiteral("章节"); };
    EXPECT_EQ(waitFor(runInBackground(std::move(value), &pool)), QStringLiteral("章节"));

    auto failing = []() -> int { throw std::runtime_error("磁盘已满"); };
    try {
        waitFor(runInBackground(std::move(failing), &pool));
        FAIL() << "the failure was not rethrown";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "磁盘已满");
    }
}

} // namespace
