/*
 * Checks that a view's ready step runs once from the event loop and not for a view already
 * deleted, and that a title bar places its title to the right of a leading button when there is
 * one.
 */
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "widget/page/simple_view.h"
#include "widget/scaffold/title_bar.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

class CountingView : public SimpleView
{
public:
    explicit CountingView(int *count)
        : _count(count)
    { }

protected:
    void ready() override { ++*_count; }

private:
    // Points outside the view, so the count can still be read after the view is deleted.
    int *_count;
};

void spinOnce()
{
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(5)));
}

TEST(SimpleViewTest, ReadyRunsOnceAfterTheFrameAndNotAfterRemoval)
{
    int count = 0;
    CountingView view(&count);
    EXPECT_EQ(count, 0);
    spinOnce();
    spinOnce();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(view.isReady());

    int removed = 0;
    delete new CountingView(&removed);
    spinOnce();
    EXPECT_EQ(removed, 0);
}

struct TitleCase
{
    const char *name;
    bool leading;
    int titleLeft;
};

class TitleBarTest : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(TitleBarTest, TitleStartsAfterTheLeadingButton)
{
    TitleBar::Options options;
    options.title = QStringLiteral("章节回收站");
    if (GetParam().leading)
        options.leadingIcon = 0xE680;
    TitleBar bar(options);
    bar.resize(600, 64);
    bar.show();
    EXPECT_EQ(bar.height(), 64);
    const auto children = bar.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Stays at -1 when the bar has no direct QLabel child, which matches neither case and fails
    // the test.
    int titleLeft = -1;
    for (auto *child : children) {
        if (child->inherits("QLabel"))
            titleLeft = child->x();
    }
    EXPECT_EQ(titleLeft, GetParam().titleLeft);
}

// The leading button moves the title from 24 to 56, that is 32 pixels further right.
INSTANTIATE_TEST_SUITE_P(Bars, TitleBarTest,
    ::testing::Values(TitleCase {"WithoutLeading", false, 24}, TitleCase {"WithLeading", true, 56}),
    testkit::CaseName());

} // namespace
