/*
 * Exercises the pattern lock against a real settings store. One half covers the stored text: a
 * drawing is sealed with a salt, and only the same points in the same order match it. The other
 * half covers the wait that a run of wrong drawings starts, with recordFailure and recordSuccess
 * driving the count and waitLeftMs reading it. Time comes from a hand-moved clock, so a wait
 * passes without sleeping.
 */
#include "module/helper/gesture_lock.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"

#include <gtest/gtest.h>

namespace {

// The pattern lock over a real settings store in the test's home.
class GestureLockTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        clock.advance(1'800'000'000'000);
    }
    // Lets pending writes finish before the fixture and its home go away.
    void TearDown() override { waitFor(kv().waitForWrites()); }

    static QString stored() { return kv().readString(setting_keys::gestureLock(), QString()); }

    ManualScheduler clock;
};

TEST_F(GestureLockTest, OnlyTheSamePointsInTheSameOrderUnlock)
{
    EXPECT_FALSE(GestureLock::isSet());
    EXPECT_FALSE(waitFor(GestureLock::check({0, 1, 2, 5})));
    waitFor(GestureLock::store({0, 1, 2, 5}));
    EXPECT_TRUE(GestureLock::isSet());
    EXPECT_TRUE(waitFor(GestureLock::check({0, 1, 2, 5})));
    // The three wrong drawings differ in one way each: the same points reordered, another last
    // point, and the right drawing with one point too many.
    EXPECT_FALSE(waitFor(GestureLock::check({2, 1, 0, 5})));
    EXPECT_FALSE(waitFor(GestureLock::check({0, 1, 2, 4})));
    EXPECT_FALSE(waitFor(GestureLock::check({0, 1, 2, 5, 8})));
}

TEST_F(GestureLockTest, TheStoredTextIsSaltedAndHoldsNoReadablePattern)
{
    waitFor(GestureLock::store({0, 1, 2, 5}));
    const QString first = stored();
    for (const QString &readable :
        {QStringLiteral("0,1,2,5"), QStringLiteral("0125"), QStringLiteral("0-1-2-5")})
        EXPECT_FALSE(first.contains(readable)) << first.toStdString();
    EXPECT_TRUE(first.contains(QString::number(GestureLock::iterations)));

    waitFor(GestureLock::remove());
    EXPECT_FALSE(GestureLock::isSet());
    waitFor(GestureLock::store({0, 1, 2, 5}));
    // The same drawing stored twice gives two different texts, so texts can't be compared
    // directly; check has to work from the salt kept in the text.
    EXPECT_NE(stored(), first);
    EXPECT_TRUE(waitFor(GestureLock::check({0, 1, 2, 5})));
}

TEST_F(GestureLockTest, UnreadableOrWeakTextsMatchNothing)
{
    const QString sealed = GestureLock::seal({3, 4, 5, 8});
    ASSERT_TRUE(GestureLock::matches(sealed, {3, 4, 5, 8}));
    QStringList parts = sealed.split(QLatin1Char('$'));
    QStringList weak = parts;
    // Only the second of the fields between the dollar signs changes. The rest is still as sealed,
    // so a refusal can come from this field alone.
    weak[1] = QStringLiteral("1");
    for (const QString &text : {QString(), QStringLiteral("garbage"), weak.join(QLatin1Char('$')),
             QStringList {parts[0], parts[1], parts[2]}.join(QLatin1Char('$'))})
        EXPECT_FALSE(GestureLock::matches(text, {3, 4, 5, 8})) << text.toStdString();
}

TEST_F(GestureLockTest, TheFifthWrongDrawingInARowStartsTheWait)
{
    waitFor(GestureLock::store({0, 1, 2, 5}));
    // Stops one failure short of the limit, where no wait may have begun.
    for (int i = 0; i < GestureLock::triesBeforeWait - 1; ++i)
        waitFor(GestureLock::recordFailure(&clock));
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), 0);
    waitFor(GestureLock::recordFailure(&clock));
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), GestureLock::waitMs);
    clock.advance(GestureLock::waitMs - 1000);
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), 1000);
    clock.advance(1000);
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), 0);

    // A right drawing starts the count again; a stored time far ahead waits one wait at most.
    waitFor(GestureLock::recordFailure(&clock));
    // Without this reset the failure just recorded would count too, and the loop below would reach
    // the limit and start a wait.
    waitFor(GestureLock::recordSuccess());
    for (int i = 0; i < GestureLock::triesBeforeWait - 1; ++i)
        waitFor(GestureLock::recordFailure(&clock));
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), 0);
    waitFor(kv().setString(setting_keys::authLock(), QStringLiteral("0:9999999999999999")));
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), GestureLock::waitMs);

    // Removing the pattern also empties the stored wait state, so the capped wait set up just
    // above ends at once.
    waitFor(GestureLock::remove());
    EXPECT_TRUE(kv().readString(setting_keys::authLock(), QString()).isEmpty());
    EXPECT_EQ(GestureLock::waitLeftMs(&clock), 0);
}

} // namespace
