/*
 * Runs the delay and minimum-time rules of the shared waiting indicator on a clock moved by hand,
 * so no test really waits. A test shows and hides requests and advances the clock, while
 * RecordingIndicator keeps what was done to it. The completion returned by showDialog yields true
 * for a normal end and false when the indicator is closed by other means. Indicator and pending
 * requests are reached through static calls, so the fixture sets the recorder before each test and
 * clears up afterwards.
 */
#include "manual_clock.h"
#include "page/waiting_dialog_humanize.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

// Records when the shared indicator is shown and dismissed.
class RecordingIndicator : public LoadingIndicator
{
public:
    void showLoading() override
    {
        visible = true;
        ++shows;
    }
    void dismissLoading() override { visible = false; }
    void redraw() override { ++redraws; }
    bool visible = false;
    int shows = 0;
    int redraws = 0;
};

class WaitingTest : public ::testing::Test
{
protected:
    void SetUp() override { WaitingDialogHumanize::setIndicator(&_indicator); }
    void TearDown() override
    {
        // Pending requests are ended first so that none carries over into the next test; the
        // recorder is then detached before it is destroyed with the fixture.
        WaitingDialogHumanize::onIndicatorClosed();
        WaitingDialogHumanize::setIndicator(nullptr);
    }

    ManualFrameClock _clock;
    RecordingIndicator _indicator;
};

struct EpisodeCase
{
    const char *name;
    int taskMs; // when hideDialog is called
    int shownFrom; // -1: never shown
    int shownUntil; // when the indicator goes away
};

class WaitingEpisodeTest
    : public WaitingTest
    , public ::testing::WithParamInterface<EpisodeCase>
{
};

TEST_P(WaitingEpisodeTest, ShowsAfter300AndStaysAtLeast500)
{
    const auto c = GetParam();
    auto request = WaitingDialogHumanize::create(&_clock);
    auto done = request->showDialog();
    int visibleFrom = -1;
    int visibleUntil = -1;
    for (int t = 0; t <= 3000; t += 10) {
        // The hide comes before the sampling and the advance after it, so a task ending at 2000 is
        // seen gone at 2000 and a timer for 300 is seen at 300.
        if (t == c.taskMs)
            request->hideDialog();
        if (_indicator.visible && visibleFrom < 0)
            visibleFrom = t;
        if (!_indicator.visible && visibleFrom >= 0 && visibleUntil < 0)
            visibleUntil = t;
        _clock.advance(10);
    }
    EXPECT_EQ(visibleFrom, c.shownFrom);
    if (c.shownFrom >= 0) {
        EXPECT_EQ(visibleUntil, c.shownUntil);
    }
    ASSERT_TRUE(done.isCompleted());
    EXPECT_TRUE(*done.peek());
}

// Shown at 300, the indicator stays until at least 300 + 500 = 800: a task of 350 is held until
// 800, one of 800 ends at once, and one of 200 never shows it.
INSTANTIATE_TEST_SUITE_P(Episodes, WaitingEpisodeTest,
    ::testing::Values(EpisodeCase {"TooShortToShow", 200, -1, -1},
        EpisodeCase {"ShownForMinimumTime", 350, 300, 800},
        EpisodeCase {"ShownUntilTaskEnds", 2000, 300, 2000}, EpisodeCase {"EndsAtMinimum", 800, 300, 800}),
    testkit::CaseName());

TEST_F(WaitingTest, FastTaskCompletesAtOnceWhenHidden)
{
    auto request = WaitingDialogHumanize::create(&_clock);
    auto done = request->showDialog();
    _clock.advance(200);
    request->hideDialog();
    ASSERT_TRUE(done.isCompleted());
    EXPECT_TRUE(*done.peek());
    // Passes the 300 mark, where a show left scheduled would still fire.
    _clock.advance(1000);
    EXPECT_EQ(_indicator.shows, 0);
}

TEST_F(WaitingTest, TwoRequestsShareOneIndicatorUntilTheLastHides)
{
    auto first = WaitingDialogHumanize::create(&_clock);
    auto second = WaitingDialogHumanize::create(&_clock);
    first->showDialog();
    _clock.advance(100);
    second->showDialog();
    // The clock now stands 400 after the first show and 300 after the second, so both delays are
    // over, yet shows must still be 1.
    _clock.advance(300);
    EXPECT_TRUE(_indicator.visible);
    EXPECT_EQ(_indicator.shows, 1);
    EXPECT_EQ(WaitingDialogHumanize::pendingCount(), 2);
    // At 1000 both minimum times have passed, so the last hide dismisses at once.
    _clock.advance(600);
    first->hideDialog();
    EXPECT_TRUE(_indicator.visible);
    second->hideDialog();
    EXPECT_FALSE(_indicator.visible);
}

TEST_F(WaitingTest, ClosedByOtherMeansCompletesPendingWithFalse)
{
    auto request = WaitingDialogHumanize::create(&_clock);
    auto done = request->showDialog();
    _clock.advance(400);
    WaitingDialogHumanize::onIndicatorClosed();
    ASSERT_TRUE(done.isCompleted());
    EXPECT_FALSE(*done.peek());
    request->hideDialog(); // changes nothing
    EXPECT_EQ(WaitingDialogHumanize::pendingCount(), 0);
}

TEST_F(WaitingTest, SecondShowAnswersTheSameCompletionAndUpdateRedraws)
{
    auto request = WaitingDialogHumanize::create(&_clock);
    auto a = request->showDialog();
    auto b = request->showDialog();
    WaitingDialogHumanize::update(QStringLiteral("正在保存"));
    EXPECT_EQ(WaitingDialogHumanize::currentMessage(), std::optional<QString>(QStringLiteral("正在保存")));
    EXPECT_EQ(_indicator.redraws, 1);
    request->hideDialog();
    EXPECT_TRUE(a.isCompleted());
    EXPECT_TRUE(b.isCompleted());
}

TEST_F(WaitingTest, ForgottenRequestStillEndsAfterItsMinimumTime)
{
    auto done = [&] {
        auto request = WaitingDialogHumanize::create(&_clock);
        auto completion = request->showDialog();
        // Shown since 300 and hidden at 320, the indicator is due to go at 800. The local request
        // ends with the lambda, and the later advance to 820 must still dismiss it.
        _clock.advance(320);
        request->hideDialog();
        return completion;
    }();
    EXPECT_TRUE(_indicator.visible);
    _clock.advance(500);
    EXPECT_FALSE(_indicator.visible);
    EXPECT_TRUE(done.isCompleted());
}

} // namespace
