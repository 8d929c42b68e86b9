/*
 * Drives global hotkeys against a live X server: an outside process sends the key presses and the
 * tests watch what the registered action does. The fixture joins the X11 service to the hotkey
 * registry; a test sets the boss key's action, starts listening, presses keys and runs the event
 * loop until the effect shows. Without a usable display the tests are skipped.
 */
#include "desktop/tool/hotkey/boss_key.h"
#include "desktop/tool/hotkey/x11_global_hotkey_service.h"
#include "module/hotkey/hotkeys.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

// Presses keys through the X server's test extension, as another program would.
void press(const QString &keys)
{
    const QString xdotool = qEnvironmentVariable("XDOTOOL", QStringLiteral("xdotool"));
    // Blocks until the tool has exited. A failed assertion here leaves only this function, so the
    // calling test goes on.
    ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), keys}), 0) << keys.toStdString();
}

// Runs the event loop for a while, for checks that nothing happens.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class GlobalHotkeyX11Test : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The skip returns from SetUp before the service is set, yet TearDown still runs, so
        // removeListen() must also work with no service set.
        if (!service.isAvailable())
            GTEST_SKIP() << "no X11 display: " << service.unavailableText().toStdString();
        keys.setService(&service);
    }
    void TearDown() override
    {
        waitFor(keys.removeListen());
        ServicesTest::TearDown();
    }

    X11GlobalHotkeyService service;
    Hotkeys keys;
};

TEST_F(GlobalHotkeyX11Test, theBossKeyHidesAndShowsTheWindowFromAnywhere)
{
    QWidget window;
    window.show();
    bool rooming = false;
    QStringList toasts;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &window,
        [&toasts](const QString &text, Toasts::Kind, int) { toasts.append(text); });
    keys.bossKey().setAction(
        [&window, &rooming] { toggleMainWindow(&window, [&rooming] { return rooming; }); });
    keys.addListen();

    press(QStringLiteral("ctrl+b"));
    EXPECT_TRUE(waitUntil([&window] { return !window.isVisible(); }));
    press(QStringLiteral("ctrl+b"));
    EXPECT_TRUE(waitUntil([&window] { return window.isVisible(); }));

    rooming = true;
    press(QStringLiteral("ctrl+b"));
    EXPECT_TRUE(waitUntil([&toasts] { return !toasts.isEmpty(); }));
    EXPECT_TRUE(window.isVisible());

    // Unlocked first, so that a window which stays visible proves the key was released, not that
    // the lock refused the toggle.
    rooming = false;
    waitFor(keys.removeListen());
    press(QStringLiteral("ctrl+b"));
    settle(500);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(GlobalHotkeyX11Test, aChangedCombinationIsGrabbedInsteadOfTheOldOne)
{
    int runs = 0;
    keys.bossKey().setAction([&runs] { ++runs; });
    HotKey changed;
    changed.keyCode = QStringLiteral("f9");
    changed.modifiers = {QStringLiteral("shift"), QStringLiteral("alt")};
    keys.bossKey().setHotKey(changed);
    waitFor(keys.updateSpecificHotkey(keys.bossKey()));
    keys.addListen();

    press(QStringLiteral("ctrl+b"));
    // An absence cannot be waited for, so the loop runs 300 ms to let a stray press arrive before
    // the count is checked.
    settle(300);
    EXPECT_EQ(runs, 0);
    press(QStringLiteral("shift+alt+F9"));
    EXPECT_TRUE(waitUntil([&runs] { return runs == 1; }));
}

TEST_F(GlobalHotkeyX11Test, aCombinationAnotherProgramHoldsIsRefusedUntilItLetsGo)
{
    // Another X client holds Ctrl+B.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const quint8 keycode = X11GlobalHotkeyService::keycodeFor(other, QStringLiteral("keyB"));
    // Keycode 0 stands for any key in a grab request, so going on with it would grab Ctrl with
    // every key.
    ASSERT_NE(keycode, 0);
    xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // The reply comes only after the server has handled the grab sent before it, so the key is
    // already held when addListen() tries.
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));

    int runs = 0;
    keys.bossKey().setAction([&runs] { ++runs; });
    try {
        keys.addListen();
        ADD_FAILURE() << "a key held by another program was reported as grabbed";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("快捷键 Ctrl+B 已被其他程序占用，请换一个组合"));
    }
    // Let go and wait for the server to have done so: a disconnect alone may still be in flight
    // when our grab arrives.
    xcb_ungrab_key(other, keycode, root, XCB_MOD_MASK_CONTROL);
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);

    // The same object listens again after the refusal, so a failed addListen() must leave it able
    // to retry.
    keys.addListen();
    press(QStringLiteral("ctrl+b"));
    EXPECT_TRUE(waitUntil([&runs] { return runs == 1; }));
}

} // namespace
