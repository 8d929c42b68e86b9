#include "desktop/launcher/first_frame/after_first_paint.h"
#include "testkit/wait.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A window that counts its paints and what had run by each.
class PaintedWindow : public QWidget
{
public:
    int paints = 0;
    int runsSeenByFirstPaint = -1;
    const int *runs = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (paints++ == 0 && runs)
            runsSeenByFirstPaint = *runs;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

// Runs the event loop until what was queued before this call has run. The call dies with the context,
// so a wait that gave up leaves nothing behind that writes to this frame later.
void runQueued()
{
    QObject context;
    bool reached = false;
    QTimer::singleShot(0, &context, [&reached] { reached = true; });
    waitUntil([&reached] { return reached; });
}

TEST(AfterFirstPaintTest, runsOnceATurnAfterTheFirstPaintNotWithinIt)
{
    PaintedWindow window;
    int runs = 0;
    window.runs = &runs;
    AfterFirstPaint::watch(&window, [&runs] { ++runs; });
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(waitUntil([&runs] { return runs > 0; }));
    EXPECT_EQ(window.runsSeenByFirstPaint, 0) << "it ran before the first paint or inside it";

    window.repaint();
    window.update();
    ASSERT_TRUE(waitUntil([&window] { return window.paints >= 3; }));
    runQueued();
    EXPECT_EQ(runs, 1) << "a later paint ran it again";
}

// A paint that does not show what is waited for (a page still fading in) does not count.
TEST(AfterFirstPaintTest, onlyAPaintThatCountsRunsIt)
{
    PaintedWindow window;
    int runs = 0;
    bool counts = false;
    AfterFirstPaint::watch(
        &window, [&runs] { ++runs; }, [&counts] { return counts; });
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(waitUntil([&window] { return window.paints > 0; }));
    runQueued();
    EXPECT_EQ(runs, 0) << "a paint that does not count ran it";

    counts = true;
    const int before = window.paints;
    window.update();
    ASSERT_TRUE(waitUntil([&runs] { return runs > 0; }));
    EXPECT_GT(window.paints, before);
    EXPECT_EQ(runs, 1);
}

// A paint delivered by hand, so that nothing else runs between it and the widget's going.
void paintOnce(QWidget &widget)
{
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QCoreApplication::sendEvent(&widget, &paint);
}

TEST(AfterFirstPaintTest, aWidgetGoneBeforeTheTurnRunsNothing)
{
    int runs = 0;
    QWidget staying;
    AfterFirstPaint::watch(&staying, [&runs] { ++runs; });
    paintOnce(staying);
    runQueued();
    ASSERT_EQ(runs, 1) << "a paint by hand does not run it: the case below shows nothing";

    auto going = std::make_unique<QWidget>();
    AfterFirstPaint::watch(going.get(), [&runs] { ++runs; });
    paintOnce(*going);
    going.reset();
    runQueued();
    EXPECT_EQ(runs, 1) << "it ran for a widget that was gone";
}

} // namespace
