/*
 * Drives a pull-to-refresh area with made-up touchpad, wheel and mouse events sent to its
 * viewport, and follows its state, header text and signal until it is idle again. A gesture is
 * split into pull and letGo, so the header can be read while the pull is still held. A table
 * varies gesture, length and starting position, and a separate test covers a refresh that fails. A
 * refresh lasts until the test calls finishRefresh.
 */
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "widget/scroll/pull_refresh_area.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

#include <gtest/gtest.h>

namespace {

using State = PullRefreshArea::State;

// The gestures differ in how they end: a touchpad sends a closing phase, a drag releases the
// button, and a wheel sends nothing.
enum class Gesture { touchpad, wheel, drag };

struct PullCase
{
    const char *name;
    Gesture gesture;
    // Pixels of the pull itself (the header opens half of that).
    int distance;
    bool scrolledDown;
    bool refreshes;
};

class PullRefreshAreaTest : public ::testing::Test
{
protected:
    // Forty labels are far taller than the 200-pixel view, which gives the scrolled-down cases
    // room to start away from the top.
    void SetUp() override
    {
        area = std::make_unique<PullRefreshArea>();
        auto *rows = new QWidget;
        auto *column = new QVBoxLayout(rows);
        for (int i = 0; i < 40; ++i)
            column->addWidget(new QLabel(QStringLiteral("第%1行").arg(i)));
        area->setWidgetResizable(true);
        area->setWidget(rows);
        area->resize(300, 200);
        area->show();
    }

    // Without a phase the event carries only an angle delta and no pixel delta, as from a plain
    // mouse wheel. A positive value moves the content down, so at the top it pulls.
    void wheel(int pixels, Qt::ScrollPhase phase)
    {
        const QPointF at(100, 50);
        const QPoint pixelDelta = phase == Qt::NoScrollPhase ? QPoint() : QPoint(0, pixels);
        QWheelEvent event(at, area->viewport()->mapToGlobal(at), pixelDelta, QPoint(0, pixels * 4),
            Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(area->viewport(), &event);
    }

    void mouse(QEvent::Type type, int y, Qt::MouseButtons buttons)
    {
        const QPointF at(100, y);
        QMouseEvent event(
            type, at, area->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(area->viewport(), &event);
    }

    // Pulls down in three steps, the header's text read before letting go.
    QString pull(Gesture gesture, int distance)
    {
        // A distance of 150 makes three steps of 50, so a drag goes from y 10 to y 160; 60 makes
        // steps of 20 and ends at y 70.
        const int step = distance / 3;
        switch (gesture) {
        case Gesture::touchpad:
            for (int i = 0; i < 3; ++i)
                wheel(step, Qt::ScrollUpdate);
            break;
        case Gesture::wheel:
            for (int i = 0; i < 3; ++i)
                wheel(step, Qt::NoScrollPhase);
            break;
        case Gesture::drag:
            mouse(QEvent::MouseButtonPress, 10, Qt::LeftButton);
            for (int i = 1; i <= 3; ++i)
                mouse(QEvent::MouseMove, 10 + i * step, Qt::LeftButton);
            break;
        }
        return area->header()->text();
    }

    void letGo(Gesture gesture)
    {
        // The drag is released where it stopped: the header opens half the pull, so twice its
        // distance is added to the starting y. An opening of 75 gives y 160.
        if (gesture == Gesture::touchpad)
            wheel(0, Qt::ScrollEnd);
        else if (gesture == Gesture::drag)
            mouse(QEvent::MouseButtonRelease, 10 + area->pullDistance() * 2, Qt::NoButton);
        // A plain wheel lets go when it rests.
    }

    std::unique_ptr<PullRefreshArea> area;
};

// The parameter is mixed in here and not in the base fixture, so that plain TEST_F tests can use
// the base without one.
class PullRefreshCaseTest
    : public PullRefreshAreaTest
    , public ::testing::WithParamInterface<PullCase>
{
};

TEST_P(PullRefreshCaseTest, APullFarEnoughAtTheTopRefreshesOnce)
{
    const PullCase &c = GetParam();
    QSignalSpy asked(area.get(), &PullRefreshArea::refreshRequested);
    if (c.scrolledDown)
        area->verticalScrollBar()->setValue(400);
    const QString pulling = pull(c.gesture, c.distance);
    if (c.scrolledDown) {
        EXPECT_EQ(area->state(), State::idle) << "away from the top the list only scrolls";
    } else {
        EXPECT_EQ(pulling, c.refreshes ? QStringLiteral("松手刷新哦") : QStringLiteral("下拉刷新"));
    }
    letGo(c.gesture);
    if (!c.refreshes) {
        // Closing may take time, and a wheel is let go only after a rest, so idle is waited for
        // before the signal count is checked.
        ASSERT_TRUE(waitUntil([&] { return area->state() == State::idle; }));
        EXPECT_EQ(asked.count(), 0);
        EXPECT_EQ(area->pullDistance(), 0);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    EXPECT_EQ(area->state(), State::refreshing);
    EXPECT_EQ(area->header()->text(), QStringLiteral("正在刷新..."));
    // Pulling again while it runs asks nothing more.
    pull(c.gesture, c.distance);
    // This second gesture falls in the running refresh; the count of 1 checked after the return to
    // idle shows that it asked for nothing.
    letGo(c.gesture);
    area->finishRefresh(true);
    EXPECT_EQ(area->header()->text(), QStringLiteral("刷新完成"));
    ASSERT_TRUE(waitUntil([&] { return area->state() == State::idle; }));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(area->header()->isVisible());
}

// Both scrolled-down cases pull the full 150, which refreshes from the top, so only the starting
// position can keep them from refreshing.
INSTANTIATE_TEST_SUITE_P(Cases, PullRefreshCaseTest,
    ::testing::Values(PullCase {"touchpadFarEnough", Gesture::touchpad, 150, false, true},
        PullCase {"touchpadShort", Gesture::touchpad, 60, false, false},
        PullCase {"wheelFarEnough", Gesture::wheel, 150, false, true},
        PullCase {"dragFarEnough", Gesture::drag, 150, false, true},
        PullCase {"dragShort", Gesture::drag, 60, false, false},
        PullCase {"touchpadScrolledDown", Gesture::touchpad, 150, true, false},
        PullCase {"dragScrolledDown", Gesture::drag, 150, true, false}),
    testkit::CaseName());

TEST_F(PullRefreshAreaTest, AFailedRefreshSaysSo)
{
    pull(Gesture::touchpad, 150);
    letGo(Gesture::touchpad);
    // No waiting is needed here: the closing touchpad event is delivered directly, and the state
    // changes while it is handled.
    ASSERT_EQ(area->state(), State::refreshing);
    area->finishRefresh(false);
    EXPECT_EQ(area->header()->text(), QStringLiteral("刷新失败，请稍后再试"));
    ASSERT_TRUE(waitUntil([&] { return area->state() == State::idle; }));
}

} // namespace
