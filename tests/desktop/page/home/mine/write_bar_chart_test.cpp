#include "desktop/page/home/mine/write_bar_chart.h"
#include "testkit/temp_home.h"
#include "testkit/theme_ways.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/theme_provider.h"
#include "widget/display/application_theme.h"

#include <QApplication>
#include <QImage>
#include <QObject>

#include <memory>

#include <gtest/gtest.h>

namespace {

WriteBarChart::Bars weekBars()
{
    WriteBarChart::Bars bars;
    bars.labels
        = {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四")};
    bars.values = {120, 860, 0, 430};
    bars.axisMax = 1000;
    bars.axisInterval = 500;
    bars.labelPattern = QStringLiteral("{value}字");
    bars.gradient = {{0, QColor(0x4A, 0x90, 0xE2)}, {1, QColor(0x4A, 0x90, 0xE2, 0x80)}};
    return bars;
}

// The chart shown with the week's bars in the theme now current, as its window draws it.
QImage shownChart(std::unique_ptr<WriteBarChart> &chart)
{
    if (!chart) {
        chart = std::make_unique<WriteBarChart>();
        chart->resize(420, WriteBarChart::chartHeight);
        chart->setBars(weekBars());
        chart->show();
    }
    // The chart lays its axes out through posted events, and deletes the axes it drew before later.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return chart->grab().toImage();
}

class WriteBarChartTest : public TempHomeTest
{
};

} // namespace

// The charts' axes (labels and grid lines) are drawn in the theme's colours: a chart that showed when
// the theme switched looks as one made in that theme.
TEST_F(WriteBarChartTest, AxesTakeTheThemeStartedInOrSwitchedTo)
{
    waitFor(kv().preInit(home()));
    QObject follower;
    ApplicationTheme::follow(&follower);
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        ThemeProvider::instance()->changeTheme(way.startIn);
        std::unique_ptr<WriteBarChart> switched;
        shownChart(switched);
        ThemeProvider::instance()->changeTheme(way.showIn);
        const QImage shown = shownChart(switched);
        std::unique_ptr<WriteBarChart> made;
        const QImage expected = shownChart(made);
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_TRUE(shown == expected) << "the switched chart keeps colours of the theme it was made in";
    }
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}
