/*
 * Drives an overlay over a bare window through the shared toast and waiting-message entry points
 * and reads back what the overlay shows. Toasts, the theme and the waiting message are reached
 * through static calls, so a test that changes the theme or the message puts it back before it
 * ends.
 */
#include "page/waiting_dialog_humanize.h"
#include "testkit/theme_ways.h"
#include "tool/theme/theme_provider.h"
#include "tool/toast/toasts.h"
#include "widget/overlay/overlay_host.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(OverlayHostTest, NewestToastReplacesTheOneOnScreen)
{
    QWidget window;
    window.resize(1036, 729);
    OverlayHost overlay(&window);
    window.show();
    Toasts::showInfo(QStringLiteral("已保存"));
    EXPECT_TRUE(overlay.toastVisible());
    Toasts::showFail(QStringLiteral("网络不可用"));
    EXPECT_EQ(overlay.toastText(), QStringLiteral("网络不可用"));
    // An invalid QVariant carries no text and is shown as the word null, not as an empty toast.
    Toasts::showInfo(QVariant());
    EXPECT_EQ(overlay.toastText(), QStringLiteral("null"));
}

// A toast on screen when the theme switches takes the look of a toast shown in the new theme.
TEST(OverlayHostTest, AToastFollowsASwitchOfTheTheme)
{
    const auto toastIn = [](const QString &theme) {
        ThemeProvider::instance()->changeTheme(theme);
        QWidget window;
        OverlayHost overlay(&window);
        Toasts::showInfo(QStringLiteral("已保存"));
        return window.findChild<QLabel *>(QStringLiteral("toast"))->styleSheet();
    };
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        // The expected style comes from a window created after the change; that window is gone
        // before the overlay under test exists, so the two hosts are never alive together.
        const QString fresh = toastIn(way.showIn);
        ThemeProvider::instance()->changeTheme(way.startIn);
        QWidget window;
        window.resize(1036, 729);
        OverlayHost overlay(&window);
        window.show();
        Toasts::showInfo(QStringLiteral("已保存"));
        // The switch comes while the toast is already up, so its label has to be restyled in
        // place.
        ThemeProvider::instance()->changeTheme(way.showIn);
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("toast"))->styleSheet(), fresh);
    }
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

TEST(OverlayHostTest, LoadingIndicatorShowsTheWaitingMessage)
{
    QWidget window;
    window.resize(1036, 729);
    OverlayHost overlay(&window);
    window.show();
    WaitingDialogHumanize::update(QStringLiteral("正在导入"));
    overlay.showLoading();
    EXPECT_TRUE(overlay.loadingVisible());
    EXPECT_EQ(overlay.waitingWidget()->message(), std::optional<QString>(QStringLiteral("正在导入")));
    EXPECT_GE(overlay.waitingWidget()->width(), 80);
    overlay.dismissLoading();
    EXPECT_FALSE(overlay.loadingVisible());
    WaitingDialogHumanize::update(std::nullopt);
}

} // namespace
