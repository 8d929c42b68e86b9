#include "testkit/case_name.h"
#include "widget/scroll/thin_scroll_bar_style.h"

#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ThinBarCase
{
    const char *name;
    Qt::Orientation orientation;
    int maximum;
    int pageStep;
    int value;
    // Where the handle lies along the bar, and how long it is.
    int start;
    int length;
};

class ThinScrollBarGeometryTest : public ::testing::TestWithParam<ThinBarCase>
{
};

QStyleOptionSlider barOption(QScrollBar &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.upsideDown = false;
    return option;
}

// A bar 200 long: the handle's share is the page's share of the whole, never under the minimum,
// and it runs from one end to the other as the value does; there are no step buttons.
TEST_P(ThinScrollBarGeometryTest, HandleFollowsTheValue)
{
    const ThinBarCase &c = GetParam();
    QScrollBar bar(c.orientation);
    bar.setStyle(ThinScrollBarStyle::instance());
    bar.resize(c.orientation == Qt::Vertical ? QSize(ThinScrollBarStyle::extent, 200)
                                             : QSize(200, ThinScrollBarStyle::extent));
    bar.setRange(0, c.maximum);
    bar.setPageStep(c.pageStep);
    bar.setValue(c.value);
    const QStyleOptionSlider option = barOption(bar);
    QStyle *style = ThinScrollBarStyle::instance();
    const QRect handle
        = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    const bool vertical = c.orientation == Qt::Vertical;
    EXPECT_EQ(vertical ? handle.top() : handle.left(), c.start);
    EXPECT_EQ(vertical ? handle.height() : handle.width(), c.length);
    EXPECT_EQ(vertical ? handle.width() : handle.height(), ThinScrollBarStyle::extent);
    for (const QStyle::SubControl step : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
        EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, step, &bar).isEmpty());
    }
    // The pages on either side fill the rest of the bar.
    const QRect before
        = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubPage, &bar);
    const QRect after
        = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, &bar);
    EXPECT_EQ((vertical ? before.height() : before.width()) + c.length
            + (vertical ? after.height() : after.width()),
        200);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent, &option, &bar), ThinScrollBarStyle::extent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinScrollBarGeometryTest,
    ::testing::Values(ThinBarCase {"nothing to scroll", Qt::Vertical, 0, 100, 0, 0, 200},
        ThinBarCase {"half shown at the top", Qt::Vertical, 100, 100, 0, 0, 100},
        ThinBarCase {"half shown at the end", Qt::Vertical, 100, 100, 100, 100, 100},
        ThinBarCase {"half shown midway", Qt::Vertical, 100, 100, 50, 50, 100},
        ThinBarCase {
            "long content keeps the minimum", Qt::Vertical, 100000, 100, 0, 0, ThinScrollBarStyle::minHandle},
        ThinBarCase {"long content at the end", Qt::Vertical, 100000, 100, 100000,
            200 - ThinScrollBarStyle::minHandle, ThinScrollBarStyle::minHandle},
        ThinBarCase {"sideways", Qt::Horizontal, 300, 100, 150, 75, 50}),
    testkit::CaseName());

// Pressing on the groove jumps there, and dragging the handle scrolls, as the bar has no buttons.
TEST(ThinScrollBarStyleTest, GrooveClickJumpsAndHandleDrags)
{
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(ThinScrollBarStyle::instance());
    bar.resize(ThinScrollBarStyle::extent, 200);
    bar.setRange(0, 100);
    bar.setPageStep(100);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // A click at the bar's end puts the handle's middle there, as far as it goes.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 195));
    EXPECT_EQ(bar.value(), 100);
    // Dragging the handle (now 100..199) up by 50 pixels scrolls back by half the range.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(5, 150));
    QTest::mouseMove(&bar, QPoint(5, 100));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(5, 100));
    EXPECT_EQ(bar.value(), 50);
    // The groove is clear, and with nothing to scroll the bar draws nothing.
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.setRange(0, 100);
    bar.setValue(0);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(5, 150).alpha(), 0) << "the groove below the handle";
    EXPECT_GT(image.pixelColor(5, 50).alpha(), 0) << "the handle";
    image.fill(Qt::transparent);
    bar.setRange(0, 0);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(5, 100).alpha(), 0);
}

} // namespace
