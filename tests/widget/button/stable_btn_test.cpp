/*
 * Presses buttons directly, without mouse events, and counts how often their callbacks run. The
 * guard cases replace the button's clock with a manual one, so the 500 ms limit is tested to the
 * millisecond without waiting.
 */
#include "manual_clock.h"
#include "testkit/case_name.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"

#include <gtest/gtest.h>

namespace {

struct GuardCase
{
    const char *name;
    QList<int> clicksAt; // ms after the first
    int expectedRuns;
};

class StableBtnTest : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(StableBtnTest, IgnoresPressesWithin500Ms)
{
    ManualFrameClock clock;
    int runs = 0;
    ModalBtn button(QStringLiteral("确定"), true, [&] { ++runs; });
    button.setClock(&clock);
    int now = 0;
    for (int at : GetParam().clicksAt) {
        // The clock moves by steps while the table holds times since the first click, hence the
        // difference.
        clock.advance(at - now);
        now = at;
        button.press();
    }
    EXPECT_EQ(runs, GetParam().expectedRuns);
}

// The guard counts from the last press that ran, not from an ignored one: with 0, 300, 600 the
// third runs although only 300 ms have passed since the second.
INSTANTIATE_TEST_SUITE_P(Clicks, StableBtnTest,
    ::testing::Values(GuardCase {"SecondWithinGuard", {0, 300}, 1},
        GuardCase {"ThirdAfterGuard", {0, 300, 600}, 2}, GuardCase {"JustInsideGuard", {0, 499}, 1},
        GuardCase {"AtGuardEnd", {0, 500}, 2}, GuardCase {"BurstsOfClicks", {0, 100, 200, 1000, 1200}, 2}),
    testkit::CaseName());

TEST(ButtonTest, DisabledButtonsShowInactiveColourAndIgnorePresses)
{
    int runs = 0;
    ModalBtn modal(QStringLiteral("确定"), false, [&] { ++runs; });
    modal.press();
    EXPECT_EQ(modal.currentFill(), themes::colorBtnInactivate());
    modal.setButtonEnabled(true);
    EXPECT_EQ(modal.currentFill(), themes::colorBtnActivate());
    // Runs at once: the press refused while disabled has not started the guard.
    modal.press();
    OutlineBtn outline(QStringLiteral("取消"), false, [&] { ++runs; });
    outline.press();
    EXPECT_EQ(runs, 1);
}

TEST(ButtonTest, CheckboxReportsTheOppositeValue)
{
    QList<bool> reported;
    AppCheckboxText box(QStringLiteral("不再提示"), false, [&](bool value) { reported << value; });
    box.press();
    // Setting the value from code does not call back; only the press above is reported.
    box.setValue(true);
    EXPECT_EQ(reported, (QList<bool> {true}));
}

} // namespace
