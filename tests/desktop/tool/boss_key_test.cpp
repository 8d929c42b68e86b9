/*
 * Checks the key that hides and shows the main window, and the X11 hotkey service where it is not
 * available. The window's own visibility decides which way the toggle goes, but the callback is
 * asked first and can turn it into a toast.
 */
#include "desktop/tool/hotkey/boss_key.h"
#include "desktop/tool/hotkey/x11_global_hotkey_service.h"
#include "module/hotkey/hotkeys.h"
#include "testkit/services/services_test.h"
#include "tool/toast/toasts.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class BossKeyTest : public ServicesTest
{
};

TEST_F(BossKeyTest, theLockedWriteRoomOnlyToastsThenTheKeyHidesAndShows)
{
    QWidget window;
    window.show();
    bool rooming = true;
    QStringList toasts;
    // The window is the context object, so the connection to the shared Toasts object ends with
    // the test.
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &window,
        [&toasts](const QString &text, Toasts::Kind, int) { toasts.append(text); });
    const auto inRooming = [&rooming] { return rooming; };

    toggleMainWindow(&window, inRooming);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(toasts, QStringList {QStringLiteral("小黑屋锁定中，老板键暂时无法使用")});

    rooming = false;
    toggleMainWindow(&window, inRooming);
    EXPECT_FALSE(window.isVisible());
    toggleMainWindow(&window, inRooming);
    EXPECT_TRUE(window.isVisible());
    // Still the one toast from the locked call: hiding and showing add none.
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(BossKeyTest, withoutAnX11DesktopTheServiceSaysWhyAndRegistersNothing)
{
    X11GlobalHotkeyService service;
    EXPECT_FALSE(service.isAvailable());
    EXPECT_EQ(service.unavailableText(), X11GlobalHotkeyService::otherPlatformText);
    Hotkeys keys;
    keys.setService(&service);
    EXPECT_NO_THROW(keys.addListen());
    EXPECT_NO_THROW(waitFor(keys.removeListen()));
}

} // namespace
