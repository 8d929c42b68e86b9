/*
 * Steps a writing clock by hand and checks the working time, speed, idle spells and word units it
 * derives from typed words. The fixture gives it a fake time source and a factory that hands out
 * recording sinks, one for each time the clock asks. Input goes in through the fixture, a tick
 * moves the fake time on one second and then runs the clock's step, and the results are read from
 * the clock or the sinks. No real time passes, so the expected numbers are exact, apart from one
 * speed checked against a band.
 */
#include "module/editor/write_clock.h"
#include "testkit/wait.h"

#include <QTimeZone>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Both readings come from the same value, so they cannot drift apart. The start at 23:00 leaves an
// hour of ticks before the date changes.
class FakeWriteClock : public EditorClock
{
public:
    QDateTime now {QDate(2026, 3, 1), QTime(23, 0, 0)};
    qint64 nowMs() const override { return now.toMSecsSinceEpoch(); }
    QDateTime localNow() const override { return now; }
};

// Each call adds one list, so the outer size counts the calls and the inner lists hold the units
// handed over.
struct Sink : WriteWordsSink
{
    void input(QList<WriteWordsUnit> units, bool flush) override { inputs << units; }
    void finish(QList<WriteWordsUnit> units) override { finished << units; }
    QCoro::Task<void> flush() override { co_return; }
    QList<QList<WriteWordsUnit>> inputs;
    QList<QList<WriteWordsUnit>> finished;
};

struct ClockFixture
{
    explicit ClockFixture(bool perHour = false)
        : clock(
            [this](const QDateTime &) {
                sinks << std::make_shared<Sink>();
                return sinks.last();
            },
            perHour, &fake)
    {
        clock.setListener([this](bool counted) { flags << counted; });
        clock.start();
    }
    // The time moves before the step, so each step sees exactly one more second than the last.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            fake.now = fake.now.addSecs(1);
            clock.onTimerTick();
        }
    }
    // The steps are driven by the test: its timer never fires, as no event loop runs here.
    void input(int delta) { clock.onWords(delta); }

    FakeWriteClock fake;
    QList<std::shared_ptr<Sink>> sinks;
    QList<bool> flags;
    // Declared last because it uses the fake time source and its callbacks reach sinks and flags:
    // it is built after them and destroyed before them.
    WriteClock clock;
};

TEST(WriteClock, FirstInputStartsTheClock)
{
    ClockFixture f;
    f.input(10);
    EXPECT_EQ(f.clock.writeWord(), 10);
    EXPECT_EQ(f.clock.writeWork(), 1);
    EXPECT_EQ(f.clock.writeFree(), -60);
    // Ten words in the single second counted so far would be 600 a minute; the speed only has to
    // fall in a band around that.
    EXPECT_GE(f.clock.writeSpeed(), 450);
    EXPECT_LE(f.clock.writeSpeed(), 749);
    EXPECT_EQ(f.flags, QList<bool> {true});
    EXPECT_EQ(f.clock.writeSpeedUnit(), QStringLiteral(" 字/分"));
    const QList<WriteWordsUnit> &units = f.clock.pendingUnits();
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].kind, WriteWordsUnit::Enter);
    EXPECT_EQ(units[1], (WriteWordsUnit {WriteWordsUnit::Input, WriteClock::absoluteTime(f.fake.now), 10}));
    f.ticks(10);
    EXPECT_EQ(f.clock.writeWork(), 5) << "the budget of 10 words is 5 s";
    EXPECT_EQ(f.clock.writeSpeed(), 10 * 60 / 5);
}

TEST(WriteClock, NegativeFirstInput)
{
    ClockFixture f;
    f.input(-3);
    EXPECT_EQ(f.clock.writeWord(), -3);
    EXPECT_EQ(f.clock.writeSpeed(), 0);
    f.ticks(5);
    EXPECT_EQ(f.clock.writeWork(), 1);
}

TEST(WriteClock, CreditAfterALongPauseIsCapped)
{
    struct Case
    {
        int delta;
        int credit;
    };
    // The credit is half the words, rounded up, and at most 60 seconds: 200 words would give 100
    // but stop at 60, and 7 give 4. Deleting two still gives 1. The 90 ticks before use up the
    // first budget, and the 100 after are enough to spend the largest credit.
    for (const Case c : {Case {200, 60}, Case {7, 4}, Case {-2, 1}}) {
        ClockFixture f;
        f.input(2); // budget 1
        f.ticks(90);
        const int before = f.clock.writeWork();
        f.clock.onWords(c.delta);
        f.ticks(100);
        EXPECT_EQ(f.clock.writeWork() - before, c.credit) << c.delta;
    }
}

TEST(WriteClock, InputsEverFewSecondsFollowElapsedTime)
{
    ClockFixture f;
    f.input(1);
    // One word alone is worth a single second, yet each of the five rounds adds the three seconds
    // that passed, 15 in all. The ten ticks afterwards add nothing.
    for (int i = 0; i < 5; ++i) {
        f.ticks(3);
        f.clock.onWords(1);
    }
    f.ticks(10);
    EXPECT_EQ(f.clock.writeWork(), 1 + 15) << "the work catches up with the elapsed seconds and stops there";
}

TEST(WriteClock, SixtyOneQuietStepsMakeOneIdleSpell)
{
    ClockFixture f;
    f.input(4);
    f.ticks(59); // with the step the input made at once, 60 steps
    EXPECT_EQ(f.clock.writeLazy(), 0);
    f.ticks(1);
    EXPECT_EQ(f.clock.writeLazy(), 1);
    ASSERT_EQ(f.sinks.size(), 1);
    ASSERT_EQ(f.sinks[0]->inputs.size(), 1);
    EXPECT_EQ(f.sinks[0]->inputs[0].last(), (WriteWordsUnit {WriteWordsUnit::Lazy, 60}));
    // Another 200 quiet seconds belong to the same spell and must not be counted as new ones.
    f.ticks(200);
    EXPECT_EQ(f.clock.writeLazy(), 1);
}

TEST(WriteClock, FirstInputAfterMidnightStartsANewDay)
{
    ClockFixture f;
    f.input(3);
    f.ticks(5);
    f.clock.onPageVisible(false, true, f.fake.now);
    // The time jumps past midnight without a tick, so it is the input that notices the new date.
    // It finishes the old sink once, asks for a second one, and begins the new units with an Enter
    // at the current time.
    f.fake.now = QDateTime(QDate(2026, 3, 2), QTime(0, 0, 5));
    f.clock.onWords(2);
    ASSERT_EQ(f.sinks.size(), 2);
    ASSERT_EQ(f.sinks[0]->finished.size(), 1);
    const qint64 abs = WriteClock::absoluteTime(f.fake.now);
    EXPECT_EQ(f.clock.pendingUnits(),
        (QList<WriteWordsUnit> {{WriteWordsUnit::Enter, abs}, {WriteWordsUnit::Input, abs, 2}}));
}

TEST(WriteClock, SpeedPerHourAndAbsoluteTimeIgnoresTheZone)
{
    ClockFixture f(true);
    EXPECT_EQ(f.clock.writeSpeedUnit(), QStringLiteral(" 字/时"));
    f.input(10);
    f.ticks(5);
    // Ten words have earned 5 seconds of work, so the hourly figure is 7200 and the one per minute
    // is 120.
    EXPECT_EQ(f.clock.writeSpeed(), 10 * 3600 / 5);
    f.clock.resetWriteSpeed(false);
    EXPECT_EQ(f.clock.writeSpeed(), 10 * 60 / 5);
    // The local date and time are counted as if they were UTC: midnight on 2 January gives a full
    // day, 86400 seconds, whereas the true epoch time in Shanghai would be 8 hours less.
    EXPECT_EQ(WriteClock::absoluteTime(QDateTime(QDate(1970, 1, 2), QTime(0, 0), QTimeZone("Asia/Shanghai"))),
        86400);
}

TEST(WriteClock, AStoppedClockNoLongerRecomputesTheSpeed)
{
    ClockFixture f;
    f.input(10);
    f.ticks(5);
    ASSERT_EQ(f.clock.writeSpeed(), 10 * 60 / 5);
    f.clock.stop();
    EXPECT_FALSE(f.clock.running());
    f.clock.resetWriteSpeed(true);
    EXPECT_EQ(f.clock.writeSpeed(), 10 * 60 / 5) << "only the unit changes";
    EXPECT_EQ(f.clock.writeSpeedUnit(), QStringLiteral(" 字/时"));
}

TEST(WriteClock, FlushBeforeTheFirstInputAnswersNone)
{
    ClockFixture f;
    // No sink has been asked for before the first input, so there is nothing to flush to and the
    // optional is empty.
    EXPECT_FALSE(f.clock.flushWriteWords().has_value());
    f.clock.onPageVisible(false, true, f.fake.now);
    EXPECT_EQ(f.clock.pendingUnits().size(), 2) << "kept without a collector";
}

// Today's record takes the typed words only when the day's run is committed: until then they are the
// editor's to add; a new day starts from its own words.
TEST(WriteClock, UnrecordedWordsAreThoseTheRecordDoesNotHoldYet)
{
    ClockFixture f;
    struct Step
    {
        const char *name;
        std::function<void()> act;
        int unrecorded;
    };
    // The steps share one clock and must run in this order. Handing over 10 words leaves them
    // unrecorded; five more make 15, the flush commits the first 10 and leaves 5, and deleting two
    // leaves 3. The new day counts only its own 4.
    const std::vector<Step> steps = {
        {"typed", [&] { f.input(10); }, 10},
        {"handed over when the page hides", [&] { f.clock.onPageVisible(false, true, f.fake.now); }, 10},
        {"typed after it", [&] { f.input(5); }, 15},
        {"flushed: what was handed over is committed", [&] { waitFor(*f.clock.flushWriteWords()); }, 5},
        {"deleted", [&] { f.input(-2); }, 3},
        {"a new day: the day before was finished into its record",
            [&] {
                f.fake.now = QDateTime(QDate(2026, 3, 2), QTime(0, 0, 5));
                f.input(4);
            },
            4},
        {"the editor ends", [&] { f.clock.finish(); }, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(f.clock.unrecordedWords(), step.unrecorded);
    }
    // 10 + 5 - 2 + 4 = 17: neither the flush nor the change of day takes anything from this total.
    EXPECT_EQ(f.clock.writeWord(), 17) << "the editor's own count goes on across the day";
}

} // namespace
