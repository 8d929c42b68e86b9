/*
 * Draws patterns on a pad of three by three points with simulated mouse events and checks what the
 * view reports through its callbacks and what state it keeps. Four points complete a pattern and
 * clear the path, three count as too short and stay visible in the error colour, and a stroke that
 * touches no point reports neither. Each test calls make() first, as it creates the view that
 * draw() needs.
 */
#include "tool/theme/themes.h"
#include "widget/gesture/gesture_view.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class GestureViewTest : public ::testing::Test
{
protected:
    void make(qreal side = 288)
    {
        _view = std::make_unique<GestureView>(GestureView::Options {
            .onPanDown = [this] { ++_downs; },
            .onTooShort = [this] { ++_tooShort; },
            .onComplete = [this](const QList<int> &pattern) { _patterns.append(pattern); },
            .selectedDiscColor = QColor(0x1A3E7BFA),
            .selectedColor = QColor(0xFF3E7BFA),
            .side = side,
            .unselectedColor = QColor(0xFFCCCCCC),
        });
        _view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_view.get()));
    }

    // Presses at the first position, moves through the others and releases at the last.
    void draw(const QList<QPoint> &positions)
    {
        QWidget *pad = _view->lineView();
        QTest::mousePress(pad, Qt::LeftButton, {}, positions.first());
        for (const QPoint &at : positions)
            QTest::mouseMove(pad, at);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, positions.last());
    }

    // Holds for the default side of 288 only, with cells of 96: index 5 is column 2, row 1, so
    // (240, 144).
    static QPoint centre(int index) { return QPoint(48 + 96 * (index % 3), 48 + 96 * (index / 3)); }

    std::unique_ptr<GestureView> _view;
    int _downs = 0;
    int _tooShort = 0;
    QList<QList<int>> _patterns;
};

TEST_F(GestureViewTest, APatternIsReportedInTheOrderDrawnThenCleared)
{
    make();
    draw({centre(0), centre(1), centre(2), centre(5)});
    ASSERT_EQ(_patterns.size(), 1);
    EXPECT_EQ(_patterns.first(), (QList<int> {0, 1, 2, 5}));
    EXPECT_EQ(_downs, 1);
    EXPECT_TRUE(_view->state().path().isEmpty());
}

TEST_F(GestureViewTest, APointIsTakenOnlyOnce)
{
    make();
    draw({centre(0), centre(1), centre(0), centre(1), centre(4), centre(8)});
    ASSERT_EQ(_patterns.size(), 1);
    EXPECT_EQ(_patterns.first(), (QList<int> {0, 1, 4, 8}));
}

TEST_F(GestureViewTest, ATooShortPatternShowsTheErrorColourUntilTheNextPress)
{
    make();
    draw({centre(0), centre(4), centre(8)});
    EXPECT_TRUE(_patterns.isEmpty());
    EXPECT_EQ(_tooShort, 1);
    EXPECT_EQ(_view->state().path(), (QList<int> {0, 4, 8}));
    EXPECT_EQ(_view->state().selectedColor(), themes::colorError());
    EXPECT_EQ(_view->state().selectedDiscColor().alpha(), 25);
    const QImage shown = _view->grab().toImage();
    // Samples the middle of point 4 in the grabbed image, where the solid colour is expected and
    // not the faint disc.
    EXPECT_EQ(shown.pixelColor(centre(4)).rgb(), themes::colorError().rgb());

    // (5, 5) is 43 from the first centre on both axes and so touches no point; the press alone
    // clears the error.
    QTest::mousePress(_view->lineView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(_view->state().path().isEmpty());
    EXPECT_EQ(_view->state().selectedColor(), QColor(0xFF3E7BFA));
    EXPECT_EQ(_downs, 2);
    QTest::mouseRelease(_view->lineView(), Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(GestureViewTest, PassingBetweenPointsOrTouchingNoneSelectsNothing)
{
    make();
    // Between 0 and 1: 48 from both centres in x.
    draw({QPoint(96, 48), QPoint(96, 144), QPoint(96, 240)});
    EXPECT_TRUE(_patterns.isEmpty());
    EXPECT_EQ(_tooShort, 0);
    EXPECT_EQ(_downs, 1);
    // Just inside the reach of 32.
    draw({QPoint(48 + 32, 48 - 32), centre(1), centre(2), centre(3)});
    // (80, 16) is 32 from the centre of 0 on each axis, about 45 in a straight line, and still
    // takes it: the reach is a square and its edge counts.
    ASSERT_EQ(_patterns.size(), 1);
    EXPECT_EQ(_patterns.first(), (QList<int> {0, 1, 2, 3}));
}

TEST_F(GestureViewTest, OnASmallPadTheLowerColumnWins)
{
    make(150); // centres 25, 75, 125: reaches overlap
    // Each position lies 25 from two centres in x and in y: the lower column and row are taken.
    draw({QPoint(50, 50), QPoint(100, 50), QPoint(100, 100), QPoint(50, 100)});
    ASSERT_EQ(_patterns.size(), 1);
    // (50, 50) lies between columns 0 and 1 and rows 0 and 1 and takes 0; (100, 100) lies between
    // 1 and 2 both ways and takes 4.
    EXPECT_EQ(_patterns.first(), (QList<int> {0, 1, 4, 3}));
}

} // namespace
