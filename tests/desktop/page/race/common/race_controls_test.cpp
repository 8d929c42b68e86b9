/*
 * Checks the small race widgets one by one, without a room or a server. The duration label takes a
 * manual clock both as its time source and as its timer, so minutes pass by advancing it and no
 * test really waits. The button, card and outline are checked through their sizes, colours and
 * clicks.
 */
#include "desktop/page/race/common/spelling_card.h"
#include "desktop/page/race/common/spelling_duration_view.h"
#include "desktop/page/race/common/spelling_main_btn.h"
#include "desktop/page/race/common/spelling_outline.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/theme/themes.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct DurationCase
{
    const char *name;
    // The start relative to now, in seconds.
    qint64 startOffset;
    QString shown;
};

class DurationViewTest : public ::testing::TestWithParam<DurationCase>
{
};

// Part minutes are dropped and a start in the future counts as zero: 59 s ago shows 0, 60 s shows
// 1, and 7259 s is 120 minutes with 59 s left over.
TEST_P(DurationViewTest, ShowsWholeMinutesSinceTheStart)
{
    const DurationCase &c = GetParam();
    ManualScheduler clock;
    // Milliseconds, while the label takes its start in seconds, hence the division below. A large
    // now keeps the start positive even at the offset -7259.
    clock.advance(1'700'000'000'000);
    SpellingDurationView view(
        clock.nowMs() / 1000 + c.startOffset, themes::caption(), nullptr, &clock, &clock);
    EXPECT_EQ(view.text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Starts, DurationViewTest,
    ::testing::Values(DurationCase {"InTheFuture", 3600, QStringLiteral("已用时：0分钟")},
        DurationCase {"JustNow", 0, QStringLiteral("已用时：0分钟")},
        DurationCase {"FiftyNineSecondsAgo", -59, QStringLiteral("已用时：0分钟")},
        DurationCase {"AMinuteAgo", -60, QStringLiteral("已用时：1分钟")},
        DurationCase {"TwoHoursAndABitAgo", -7259, QStringLiteral("已用时：120分钟")}),
    testkit::CaseName());

TEST(DurationView, RedrawsOnceAMinuteNotOnTheMinuteAndStopsWithTheLabel)
{
    ManualScheduler clock;
    clock.advance(1'700'000'000'000);
    // 59 s into the race: the minute turns in one second, the label follows within a minute.
    auto view = std::make_unique<SpellingDurationView>(
        clock.nowMs() / 1000 - 59, themes::caption(), nullptr, &clock, &clock);
    clock.advance(1'000);
    EXPECT_EQ(view->text(), QStringLiteral("已用时：0分钟")) << "no redraw on the minute";
    // One minute after the label was made its timer fires; the race is then 119 s old, which is
    // still 1 whole minute. The next step makes it 179 s, so 2.
    clock.advance(59'000);
    EXPECT_EQ(view->text(), QStringLiteral("已用时：1分钟"));
    clock.advance(60'000);
    EXPECT_EQ(view->text(), QStringLiteral("已用时：2分钟"));

    // A new race counts from its own start at once.
    view->setStartTime(clock.nowMs() / 1000);
    EXPECT_EQ(view->text(), QStringLiteral("已用时：0分钟"));
    // The label goes before the clock it is registered with, and its pending timer has to go with
    // it.
    view.reset();
    EXPECT_EQ(clock.pending(), 0u) << "the timer ends with the label";
}

struct ButtonCase
{
    const char *name;
    bool enabled;
    bool withAction;
    bool runs;
};

class MainBtnTest : public ::testing::TestWithParam<ButtonCase>
{
};

// A disabled button still runs its action: the flag changes the fill and nothing else, so a caller
// that wants no reaction has to pass an empty action.
TEST_P(MainBtnTest, TheFlagOnlyColoursTheAction)
{
    const ButtonCase &c = GetParam();
    int taps = 0;
    std::function<void()> action;
    if (c.withAction)
        action = [&taps] { ++taps; };
    SpellingMainBtn button(QStringLiteral("准备"), c.enabled, 120, action);
    // No layout sizes the button here, so it takes its own hint, which has to carry the fixed
    // width of 120.
    button.resize(button.sizeHint());
    EXPECT_EQ(button.height(), 40);
    EXPECT_EQ(button.width(), 120);
    EXPECT_EQ(button.currentFill(), c.enabled ? themes::colorBtnActivate() : themes::colorBtnInactivate());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, c.runs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, MainBtnTest,
    ::testing::Values(ButtonCase {"Enabled", true, true, true}, ButtonCase {"Disabled", false, true, true},
        ButtonCase {"WithoutAction", true, false, false}),
    testkit::CaseName());

TEST(MainBtn, ChangingTheFlagRecolours)
{
    SpellingMainBtn button(QStringLiteral("开始"), false, std::nullopt, [] {});
    button.setButtonEnabled(true);
    EXPECT_EQ(button.currentFill(), themes::colorBtnActivate());
    // Without a fixed width the hint has to leave room for the whole text.
    EXPECT_GE(
        button.sizeHint().width(), QFontMetrics(themes::button().font()).horizontalAdvance(button.text()));
}

TEST(RaceBoxes, CardAndOutlineKeepTheirSizesAndSpacings)
{
    // Made without a parent: the card adopts the label and so deletes it, which the parent check
    // below confirms.
    auto *inner = new QLabel(QStringLiteral("目标：500字"));
    SpellingCard card(inner, 200, 80);
    card.show();
    EXPECT_EQ(card.size(), QSize(200, 80));
    EXPECT_EQ(inner->parentWidget(), &card);

    auto *child = new QLabel(QStringLiteral("No.12345"));
    SpellingOutline outline(child, {300, 120, QMargins(10, 10, 10, 10), QMargins(6, 6, 6, 6)});
    outline.show();
    EXPECT_EQ(outline.size(), QSize(300, 120));
    // The outer margins of 10 come off both sides: 300 - 20 = 280 wide and 120 - 20 = 100 high.
    EXPECT_EQ(outline.box(), QRect(10, 10, 280, 100));
    // The child sits inside the border, the inner spacing away from it.
    EXPECT_EQ(child->geometry().topLeft(), QPoint(10 + 1 + 6, 10 + 1 + 6));
    EXPECT_TRUE(outline.box().contains(child->geometry()));
}

} // namespace
