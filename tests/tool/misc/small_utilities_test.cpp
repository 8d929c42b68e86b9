/*
 * Pins small contracts of static helpers: key texts, the wakelock counter, the landscape threshold
 * and toast messages. The wakelock switch and the toast signal outlive a test, so the tests that
 * hook into them detach their local state before they end.
 */
#include "testkit/wait.h"
#include "tool/key/app_constants.h"
#include "tool/key/constants.h"
#include "tool/screen/screens.h"
#include "tool/screen/wakelock_kit.h"
#include "tool/toast/toasts.h"

#include <gtest/gtest.h>

TEST(KeyBuildersTest, PerAccountKeys)
{
    EXPECT_EQ(Constants::keySnapshotTrigger(0), QStringLiteral("SnapshotTrigger:0"));
    EXPECT_EQ(Constants::keySnapshotExecute(1024), QStringLiteral("SnapshotExecute:1024"));
    EXPECT_EQ(AppConstants::keyNoticeHomepage(7), QStringLiteral("NoticeHomepage:7"));
}

TEST(WakelockKitTest, CountedSwitch)
{
    std::vector<bool> told;
    WakelockKit::setPlatformSwitch([&](bool keepOn) { told.push_back(keepOn); });
    waitFor(WakelockKit::enable());
    waitFor(WakelockKit::enable());
    waitFor(WakelockKit::disable());
    // The count goes 1, 2, 1: both enables tell the platform, while a disable that leaves a holder
    // tells it nothing.
    EXPECT_EQ(WakelockKit::count(), 1);
    EXPECT_EQ(told, std::vector<bool>({true, true}));
    waitFor(WakelockKit::disable());
    EXPECT_EQ(told.back(), false);
    waitFor(WakelockKit::disable());
    EXPECT_EQ(WakelockKit::count(), 0);
    waitFor(WakelockKit::enable());
    EXPECT_EQ(WakelockKit::count(), 1) << "a surplus disable does not eat the next enable";
    waitFor(WakelockKit::disable());
    // The lambda refers to the local told, so the switch has to be cleared before the test
    // returns.
    WakelockKit::setPlatformSwitch({});
}

TEST(ScreensTest, LandscapeRule)
{
    // Both sizes are taller than wide; one unit of width, 599 against 600, decides.
    EXPECT_TRUE(Screens::isUiLandscape(QSizeF(600, 1000)));
    EXPECT_FALSE(Screens::isUiLandscape(QSizeF(599, 1000)));
    EXPECT_GT(Screens::dpi(), 0);
}

TEST(ToastsTest, TextsOfValues)
{
    struct Shown
    {
        QString text;
        Toasts::Kind kind;
        int duration;
    };
    std::vector<Shown> spy;
    // Declared after spy and so destroyed before it, which drops the connection while spy still
    // exists.
    QObject overlay;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &overlay,
        [&](const QString &text, Toasts::Kind kind, int duration) {
            spy.push_back({text, kind, duration});
        });
    Toasts::showInfo(std::optional<QString>());
    Toasts::showInfo(QVariant(12));
    Toasts::showInfo("保存成功");
    Toasts::showFail(QStringLiteral("网络异常"));
    ASSERT_EQ(spy.size(), 4u);
    EXPECT_EQ(spy[0].text, QStringLiteral("null"));
    EXPECT_EQ(spy[1].text, QStringLiteral("12"));
    EXPECT_EQ(spy[2].text, QStringLiteral("保存成功"));
    EXPECT_EQ(spy[2].kind, Toasts::Info);
    EXPECT_EQ(spy[3].text, QStringLiteral("网络异常"));
    EXPECT_EQ(spy[3].kind, Toasts::Fail);
    EXPECT_EQ(spy[3].duration, 2000);
}
