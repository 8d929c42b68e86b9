/*
 * Checks the engine's coroutine lock: waiters are served in the order they asked, a holder can
 * enter again by showing its guard, and a failing holder gives the lock up. Guards own the hold,
 * so leaving a scope or calling `release` ends it, and each new hold gets a different token from
 * the one before. The tests run on one thread and let the event loop switch between operations.
 */
#include "module/sync/engine_lock.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QCoroTimer>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Takes the lock, notes its name, gives the loop a turn while holding it, notes the end.
QCoro::Task<> hold(EngineLock &lock, QStringList &log, QString name)
{
    // The lock and the log are references held across suspensions, so both must outlive the task;
    // the test waits for every task before they go out of scope.
    auto locking = lock.lock();
    EngineLock::Guard guard = co_await std::move(locking);
    log << name + QStringLiteral(" in");
    // One turn of the event loop while holding it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The guard is still alive here and is released when the coroutine ends, so "out" is logged
    // before the next waiter's "in".
    log << name + QStringLiteral(" out");
}

} // namespace

TEST(EngineLockTest, OperationsTakeTheLockInTheOrderTheyAsked)
{
    EngineLock lock;
    QStringList log;
    auto first = hold(lock, log, QStringLiteral("a"));
    auto second = hold(lock, log, QStringLiteral("b"));
    auto third = hold(lock, log, QStringLiteral("c"));
    // A QCoro task runs at once up to its first suspension. So "a" already holds the lock and
    // sleeps, while "b" and "c" are queued, which makes 2 waiting.
    EXPECT_EQ(lock.waiting(), 2);
    waitFor(std::move(first));
    waitFor(std::move(second));
    waitFor(std::move(third));
    EXPECT_EQ(log, QStringList({"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_FALSE(lock.isLocked());
}

TEST(EngineLockTest, OnlyTheHoldingOperationReenters)
{
    EngineLock lock;
    EngineLock::Guard outer = waitFor(lock.lock());
    {
        // Entering again raises the depth from 1 to 2 under the same token. The end of the inner
        // scope brings it back to 1 without freeing the lock.
        EngineLock::Guard inner = lock.reenter(outer);
        EXPECT_EQ(lock.depth(), 2);
        EXPECT_EQ(inner.token(), outer.token());
    }
    EXPECT_EQ(lock.depth(), 1);
    EXPECT_TRUE(lock.isLocked());
    // A guard of another lock, an empty guard or a released one is no token for this lock.
    EngineLock other;
    EngineLock::Guard foreign = waitFor(other.lock());
    EXPECT_THROW(lock.reenter(foreign), AppException);
    EXPECT_THROW(lock.reenter(EngineLock::Guard()), AppException);
    outer.release();
    EXPECT_FALSE(lock.isLocked());
    EXPECT_THROW(lock.reenter(outer), AppException);
}

TEST(EngineLockTest, AFailingOperationReleasesTheLockForTheNextOne)
{
    EngineLock lock;
    auto failing = [](EngineLock &held) -> QCoro::Task<> {
        auto locking = held.lock();
        EngineLock::Guard guard = co_await std::move(locking);
        throw AppException(QStringLiteral("失败"));
    };
    // The exception unwinds the coroutine and destroys its guard, so the lock is already free when
    // the error reaches the caller.
    EXPECT_THROW(waitFor(failing(lock)), AppException);
    EXPECT_FALSE(lock.isLocked());
    EngineLock::Guard next = waitFor(lock.lock());
    EXPECT_TRUE(next.isHeld());
}

TEST(EngineLockTest, AStaleTokenDoesNotReenterALaterOperation)
{
    EngineLock lock;
    EngineLock::Guard first = waitFor(lock.lock());
    // The token is read before the move, because the moved-from guard no longer holds anything.
    const std::uint64_t firstToken = first.token();
    EngineLock::Guard moved = std::move(first);
    EXPECT_FALSE(first.isHeld());
    moved.release();
    EngineLock::Guard second = waitFor(lock.lock());
    EXPECT_NE(second.token(), firstToken);
    // The lock is held again at this point, but by `second`, so a held lock alone is not enough:
    // the guard shown must belong to the current hold.
    EXPECT_THROW(lock.reenter(moved), AppException);
}
