/*
 * Drives PageConfig by hand with route names and theme changes, and checks the overlay and
 * portrait states it reports through signals. A name turns a state on when it carries that state's
 * marker closed by a dot, as in "/reader.night."; other names turn it off. The overlay's removal
 * is delayed through the scheduler handed to PageConfig, so its signal comes once a test has
 * advanced that scheduler far enough. The theme sits in a shared provider, which the fixture sets
 * to night before a test and to day after it.
 */
#include "app/signal_log.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/page_config.h"
#include "tool/theme/theme_provider.h"

#include <gtest/gtest.h>

namespace {

class PageConfigTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        ThemeProvider::instance()->changeTheme(QStringLiteral("night"));
    }
    void TearDown() override { ThemeProvider::instance()->changeTheme(QStringLiteral("day")); }

    // Declared before _config, which is built with its address: members are destroyed in reverse
    // order, so the scheduler outlives its user.
    ManualScheduler _timers;
    PageConfig _config {&_timers};
};

TEST_F(PageConfigTest, NightOverlayShownOnceAndRemovedLater)
{
    SignalLog<bool> overlay(&_config, &PageConfig::nightOverlayChanged);
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    ASSERT_EQ(overlay.count(), 1);
    EXPECT_TRUE(overlay.at(0).at(0).toBool());

    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
    _config.handleThemeChange();
    _timers.advance(PageConfig::overlayRemoveDelayMs - 1);
    EXPECT_EQ(overlay.count(), 1) << "the removal waits its delay";
    EXPECT_TRUE(_config.overlayShown());
    _timers.advance(1);
    ASSERT_EQ(overlay.count(), 2);
    EXPECT_FALSE(overlay.at(1).at(0).toBool());
    EXPECT_FALSE(_config.overlayShown());
}

TEST_F(PageConfigTest, UnmarkedOrEmptyNamesRemoveTheOverlay)
{
    _config.handleRoutingChange(QStringLiteral("/reader.night")); // not marked
    EXPECT_FALSE(_config.nightOverlay());
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    EXPECT_TRUE(_config.nightOverlay());
    _config.handleRoutingChange(QString());
    // nightOverlay() turns false at once, without a timer being advanced, whereas overlayShown()
    // stays true until the removal delay has passed.
    EXPECT_FALSE(_config.nightOverlay());
    EXPECT_FALSE(_config.keepPortrait());
}

TEST_F(PageConfigTest, ReturningWithinTheDelayKeepsTheOverlay)
{
    SignalLog<bool> overlay(&_config, &PageConfig::nightOverlayChanged);
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    _config.handleRoutingChange(QStringLiteral("/home"));
    // One tick short of the delay, so the removal is still pending when the marked name returns.
    // The full delay advanced afterwards would fire it if it were still queued.
    _timers.advance(PageConfig::overlayRemoveDelayMs - 1);
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    _timers.advance(PageConfig::overlayRemoveDelayMs);
    EXPECT_EQ(overlay.count(), 1);
    EXPECT_EQ(_timers.pending(), 0u) << "the removal was called off";
    EXPECT_TRUE(_config.overlayShown());
}

TEST_F(PageConfigTest, PortraitFollowsMarkedNames)
{
    SignalLog<bool> portrait(&_config, &PageConfig::portraitChanged);
    _config.handleRoutingChange(QStringLiteral("/gesture.portrait."));
    _config.handleRoutingChange(QStringLiteral("/gesture.portrait."));
    _config.handleRoutingChange(QStringLiteral("/home"));
    ASSERT_EQ(portrait.count(), 2);
    EXPECT_TRUE(portrait.at(0).at(0).toBool());
    EXPECT_FALSE(portrait.at(1).at(0).toBool());
}

} // namespace
