/*
 * Pins the delivery times of the throttles and of FunctionProxy's debounce on a hand-moved clock,
 * so that windows pass without real waiting. The recorder notes time, value and whether a flush
 * caused the delivery, and tests compare whole lists, so an extra, missing or late delivery fails
 * alike. Input to a throttle only schedules: a test has to advance the clock, by 0 for what is
 * already due, or wait for flush or destroy before it looks. inputValue passes a value on, while
 * input counts its calls and delivers the count.
 */
#include "testkit/clock/manual_scheduler.h"
#include "testkit/wait.h"
#include "tool/event/function_proxy.h"
#include "tool/event/throttle.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct Delivery
{
    qint64 at;
    qint64 value;
    // True for a delivery forced by flush, destroy or an immediate input, false for one the
    // window's own timing brought.
    bool fromFlush;
    bool operator==(const Delivery &) const = default;
};

// Found by GoogleTest when a comparison fails, so a list reads like {1000ms 3} instead of raw
// bytes.
std::ostream &operator<<(std::ostream &out, const Delivery &d)
{
    return out << "{" << d.at << "ms " << d.value << (d.fromFlush ? " flush" : "") << "}";
}

class ThrottleTest : public ::testing::Test
{
protected:
    // The lambda keeps this, so a throttle made with it must not deliver once the fixture is gone.
    auto recorder()
    {
        return [this](qint64 value, bool fromFlush) {
            deliveries.push_back({clock.now(), value, fromFlush});
        };
    }

    ManualScheduler clock;
    std::vector<Delivery> deliveries;
};

} // namespace

TEST_F(ThrottleTest, BurstWithinOneWindow)
{
    struct Case
    {
        const char *name;
        bool leading;
        bool trailing;
        // Times count from the start of the case and are shifted to clock time in the loop.
        std::vector<Delivery> expected;
    };
    // Three values within 200 ms on a one-second window.
    Case cases[] = {
        {"leading", true, false, {{0, 1, false}}},
        {"leading and trailing", true, true, {{0, 1, false}, {1000, 3, false}}},
        {"trailing", false, true, {{1000, 3, false}}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        deliveries.clear();
        clock.advance(10000); // the previous case's windows are long closed
        const qint64 start = clock.now();
        // The clock runs on from case to case. The first starts at 10000 and ends at 15200, so the
        // second starts at 25200 and its trailing 3 is expected at 26200.
        for (Delivery &d : c.expected)
            d.at += start;
        Throttle<qint64> throttle(1s, recorder(), c.leading, c.trailing, clock);
        throttle.inputValue(1);
        EXPECT_TRUE(deliveries.empty()) << "never inside inputValue";
        // The leading 1 is due at once and must be stamped with the start, not 100 ms later: the
        // clock stops at each due time on its way.
        clock.advance(100);
        throttle.inputValue(2);
        clock.advance(100);
        throttle.inputValue(3);
        clock.advance(5000);
        EXPECT_EQ(deliveries, c.expected);
    }
}

TEST_F(ThrottleTest, WindowsFollowEachOther)
{
    ThrottleLatest<qint64> latest(1s, recorder(), clock);
    latest.inputValue(1); // t=0 passes, window to 1000
    clock.advance(500);
    latest.inputValue(2); // held
    clock.advance(600); // t=1100: 2 passed at 1000 and opened a window to 2000
    latest.inputValue(3); // held
    clock.advance(1000); // t=2100: 3 passed at 2000
    latest.inputValue(3); // equal to the last delivered: skipped
    clock.advance(3000);
    // t=5100, long after the window opened at 2000 has ended, so 4 is stamped with its own input
    // time.
    latest.inputValue(4); // after a quiet window: passes at once
    clock.advance(0);
    EXPECT_EQ(deliveries,
        (std::vector<Delivery> {{0, 1, false}, {1000, 2, false}, {2000, 3, false}, {5100, 4, false}}));
}

TEST_F(ThrottleTest, TrailingOnlyDeliversTheLastValueOfEachBurstWhenItsWindowEnds)
{
    ThrottleTrailing<qint64> trailing(1s, recorder(), clock);
    trailing.inputValue(1); // t=0 opens a window to 1000
    clock.advance(500);
    trailing.inputValue(2);
    clock.advance(600); // t=1100: 2 passed at 1000; no window open
    // Unlike the latest form above, a trailing delivery opens no new window: 3 waits a full second
    // from its own input, until 2100 and not 2000.
    trailing.inputValue(3); // opens a window to 2100
    clock.advance(999);
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{1000, 2, false}})) << "3 waits for its window";
    clock.advance(1); // t=2100
    trailing.inputValue(3); // opens a window to 3100; equal to the last delivered: skipped
    clock.advance(2000);
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{1000, 2, false}, {2100, 3, false}}));
}

TEST_F(ThrottleTest, CounterFlushDeliversTheLatestInputAtOnce)
{
    ThrottleLast<qint64> throttle(600ms, recorder(), clock);
    throttle.input();
    throttle.input();
    throttle.input();
    EXPECT_TRUE(throttle.hasPendingInput());
    // The clock has not moved, so the first count is still undelivered too. It comes first as an
    // ordinary delivery, then the flush brings 3; the count 2 is skipped.
    waitFor(throttle.flush());
    EXPECT_FALSE(throttle.hasPendingInput());
    clock.advance(2000);
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{0, 1, false}, {0, 3, true}}));
}

TEST_F(ThrottleTest, ImmediateInputFlushesOnlyFromTheSecondInput)
{
    ThrottleLatest<qint64> throttle(600ms, recorder(), clock);
    // With nothing delivered before it, the first input takes the ordinary leading path, so its
    // delivery is not marked as a flush.
    throttle.input(true);
    clock.advance(0);
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{0, 1, false}}));
    clock.advance(100);
    throttle.input(true);
    clock.advance(0);
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{0, 1, false}, {100, 2, true}}));
    clock.advance(2000); // the trailing 2 was already seen
    EXPECT_EQ(deliveries.size(), 2u);
}

TEST_F(ThrottleTest, DestroyDeliversPendingCounterOnceAndStops)
{
    auto throttle = std::make_unique<ThrottleLast<qint64>>(600ms, recorder(), clock);
    throttle->input();
    clock.advance(0);
    throttle->input();
    // The count 2 is still held by the window; destroy hands it over as a flush, and the input
    // after it has no effect.
    waitFor(throttle->destroy());
    throttle->input();
    clock.advance(2000);
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{0, 1, false}, {0, 2, true}}));

    // The value form never delivers on flush or destroy.
    deliveries.clear();
    ThrottleLast<qint64> values(600ms, recorder(), clock);
    values.inputValue(7);
    clock.advance(0);
    values.inputValue(8);
    waitFor(values.flush());
    waitFor(values.destroy());
    clock.advance(2000);
    // The clock still stands at 2000 from the first half, hence the stamp of 7. The held 8 is
    // dropped.
    EXPECT_EQ(deliveries, (std::vector<Delivery> {{2000, 7, false}}));
}

TEST(FunctionProxyTest, DebounceRunsOnceAfterTheLastCall)
{
    ManualScheduler clock;
    std::vector<qint64> runs;
    FunctionProxy proxy([&] { runs.push_back(clock.now()); }, clock);
    proxy.debounce();
    clock.advance(100);
    proxy.debounce();
    clock.advance(100);
    // Each call restarts the default 500 ms, so the run is due at 200 + 500 = 700.
    proxy.debounce(); // t=200
    EXPECT_EQ(proxy.currentDelay(), 500ms);
    clock.advance(499);
    EXPECT_TRUE(runs.empty());
    clock.advance(1);
    EXPECT_EQ(runs, std::vector<qint64>({700}));
    EXPECT_EQ(proxy.currentDelay(), FunctionProxy::idle);

    // The idle marker runs a pending call now and cancels its timer.
    proxy.debounce(2s);
    clock.advance(100);
    // Called at t=800, it runs the callback before returning, as the check without an advance
    // shows. The timer due at 2700 must then not run it again.
    proxy.debounce(FunctionProxy::idle);
    EXPECT_EQ(runs, std::vector<qint64>({700, 800}));
    clock.advance(5000);
    proxy.debounce(FunctionProxy::idle); // nothing pending: nothing runs
    EXPECT_EQ(runs, std::vector<qint64>({700, 800}));
}
