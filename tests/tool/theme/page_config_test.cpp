#include "app/signal_log.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/page_config.h"
#include "tool/theme/theme_provider.h"

#include <QCoroTimer>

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

    PageConfig _config;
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
    EXPECT_EQ(overlay.count(), 1); // removal waits 300 ms
    sleep(PageConfig::overlayRemoveDelayMs + 100);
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
    EXPECT_FALSE(_config.nightOverlay());
    EXPECT_FALSE(_config.keepPortrait());
}

TEST_F(PageConfigTest, ReturningWithinTheDelayKeepsTheOverlay)
{
    SignalLog<bool> overlay(&_config, &PageConfig::nightOverlayChanged);
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    _config.handleRoutingChange(QStringLiteral("/home"));
    _config.handleRoutingChange(QStringLiteral("/reader.night."));
    sleep(PageConfig::overlayRemoveDelayMs + 100);
    EXPECT_EQ(overlay.count(), 1);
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
