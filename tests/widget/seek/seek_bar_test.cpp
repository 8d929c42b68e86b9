/*
 * Checks a draggable seek bar together with the controller that holds its progress. The fixture
 * shows a bar 200 pixels wide and collects what its progress and finish callbacks report, while
 * drag plays a press, moves and a release. The remaining tests need no mouse: they check the
 * controller's rounding and the sizes worked out from the style.
 */
#include "widget/seek/seek_bar.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

AdvancedSeekBar::Style style(qreal thumb, qreal bar)
{
    return {.thumbSize = thumb,
        .barHeight = bar,
        .barColor = Qt::gray,
        .thumbColor = Qt::white,
        .progressColor = Qt::blue};
}

class SeekBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _bar = std::make_unique<AdvancedSeekBar>(
            style(16, 16), &_controller, [this](int value) { _progress.append(value); },
            [this](int value) { _finished.append(value); });
        _bar->resize(200, 34);
        _bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_bar.get()));
    }

    // The first x is the press, the others are moves, and the release comes at the last one. The
    // list must not be empty, since the first element is read at once.
    void drag(std::initializer_list<int> xs)
    {
        auto it = xs.begin();
        QTest::mousePress(_bar.get(), Qt::LeftButton, {}, QPoint(*it, 17));
        for (++it; it != xs.end(); ++it)
            QTest::mouseMove(_bar.get(), QPoint(*it, 17));
        QTest::mouseRelease(_bar.get(), Qt::LeftButton, {}, QPoint(*(xs.end() - 1), 17));
    }

    // Declared before the bar, which is given its address, so the bar is destroyed first.
    SeekController _controller;
    std::unique_ptr<AdvancedSeekBar> _bar;
    QList<int> _progress;
    QList<int> _finished;
};

TEST_F(SeekBarTest, DragReportsThePercentageAndHoldsAtTheEnds)
{
    // On 200 pixels, 150 is 75 percent; 260 and -40 lie outside and are held at 100 and 0. The
    // press at 100 reports no progress.
    drag({100, 150, 260, -40});
    EXPECT_EQ(_progress, (QList<int> {75, 100, 0}));
    EXPECT_EQ(_finished, QList<int> {0});
    EXPECT_EQ(_controller.getProgress(), 0);
    EXPECT_EQ(_bar->dragState(), SeekBarDragState::finish);
}

TEST_F(SeekBarTest, AClickWithoutMovingOnlyFinishes)
{
    _controller.setProgress(30);
    // The click at 150 would be 75 percent, yet the finish callback gets the 30 set before.
    drag({150});
    EXPECT_TRUE(_progress.isEmpty());
    EXPECT_EQ(_finished, QList<int> {30});
}

TEST(SeekControllerTest, PercentagesRoundToNearestAndAreNotLimited)
{
    SeekController controller;
    EXPECT_EQ(controller.getProgress(), 0);
    // 0.125 is exact in binary, so 12.5 is a true tie and goes up to 13.
    controller.setFraction(0.125);
    EXPECT_EQ(controller.getProgress(), 13);
    controller.setProgress(50);
    EXPECT_EQ(controller.getProgress(), 50);
    controller.setProgress(150);
    EXPECT_DOUBLE_EQ(controller.fraction(), 1.5);
}

TEST(AdvancedSeekBarTest, SizesFollowTheThumb)
{
    // A bar height of 0 still leaves a bar with a width of its own.
    AdvancedSeekBar bar(style(15, 0));
    EXPECT_DOUBLE_EQ(bar.barWidth(), 8);
    EXPECT_EQ(bar.sizeHint().height(), 32);
    SeekController controller;
    SeekBar themed(&controller, [](int) {});
    EXPECT_EQ(themed.height(), 24);
    EXPECT_DOUBLE_EQ(themed.bar()->thumbDiameter(), 25);
    EXPECT_DOUBLE_EQ(themed.bar()->barWidth(), 24);
    EXPECT_EQ(themed.bar()->controller(), &controller);
}

} // namespace
