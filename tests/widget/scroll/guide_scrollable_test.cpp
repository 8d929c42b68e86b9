/*
 * Checks an animation that scrolls a view down a little and back to the top. Each test builds a
 * real list with an exact scroll range, pauses the animation and sets its time by hand, so the
 * bar's values depend on no clock. The last test destroys the list midway and expects the
 * animation to go with it.
 */
#include "testkit/case_name.h"
#include "widget/scroll/guide_scrollable.h"

#include <QAbstractAnimation>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

#include <memory>

#include <gtest/gtest.h>

namespace {

struct GuideCase
{
    const char *name;
    int maximum;
    int half;
    int peak;
};

class GuideScrollableTest : public ::testing::TestWithParam<GuideCase>
{
};

// A list scrolled by pixels whose content is 20-pixel rows; the viewport leaves `maximum` to scroll.
std::unique_ptr<QListWidget> listWithMaximum(int maximum)
{
    auto list = std::make_unique<QListWidget>();
    // Without a frame the viewport is as high as the widget, which the height set below relies on.
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setUniformItemSizes(true);
    for (int i = 0; i < 50; ++i) {
        auto *item = new QListWidgetItem(QStringLiteral("第%1行").arg(i), list.get());
        item->setSizeHint(QSize(100, 20));
    }
    // The 50 rows make 1000 pixels of content, so a maximum of 80 needs a viewport 920 high, and 0
    // shows everything.
    list->resize(200, 1000 - maximum);
    list->show();
    // Item views delay their layout; forcing it makes the scroll range ready for the caller.
    list->doItemsLayout();
    return list;
}

TEST_P(GuideScrollableTest, ScrollsToTheSmallerOfTwoHundredAndTheMaximumAndBack)
{
    const GuideCase &c = GetParam();
    auto list = listWithMaximum(c.maximum);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), c.maximum);

    QPointer<QAbstractAnimation> animation = guideScrollable(list.get());
    animation->pause();
    struct Step
    {
        int ms;
        int value;
    };
    // With a maximum of 500 the peak is held to 200 at 700 ms, with 100 on the way at 350 and
    // 1050. Setting the last time, 1400, also ends the animation.
    for (const Step &step : {Step {350, c.half}, Step {700, c.peak}, Step {1050, c.half}, Step {1400, 0}}) {
        animation->setCurrentTime(step.ms);
        EXPECT_EQ(bar->value(), step.value) << "at " << step.ms << " ms";
    }
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Maxima, GuideScrollableTest,
    ::testing::Values(GuideCase {"ShortRange", 80, 40, 80}, GuideCase {"LongRangeCapped", 500, 100, 200},
        GuideCase {"NothingToScroll", 0, 0, 0}),
    testkit::CaseName());

TEST(GuideScrollableDetachTest, EndsWithTheView)
{
    auto list = listWithMaximum(80);
    QPointer<QAbstractAnimation> animation = guideScrollable(list.get());
    animation->pause();
    animation->setCurrentTime(350);
    list.reset();
    EXPECT_TRUE(animation.isNull());
}

} // namespace
