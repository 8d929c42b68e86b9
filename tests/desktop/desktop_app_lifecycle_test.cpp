#include "lifecycle/desktop_app_lifecycle.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/app/first_frame_gate.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class DesktopStartupTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        AppServices::instance().loadRandomNames = [this] { ++loads; };
        AppServices::instance().hotkeysStart = [this] { ++hotkeys; };
        testkit::fillInert(AppServices::instance());
    }
    void TearDown() override
    {
        AppServices::instance().clear();
        waitFor(kv().waitForWrites());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int loads = 0;
    int hotkeys = 0;
};

} // namespace

// A first start killed after it stored "FirstStartup" but before the names were in: every later
// start still fills them (the loader itself does nothing once they are in).
TEST_F(DesktopStartupTest, RandomNamesAreLoadedOnEveryStartNotOnlyTheFirst)
{
    DesktopAppLifecycle lifecycle;
    waitFor(lifecycle.onStartup());
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(kv().containsKey(QStringLiteral("FirstStartup")));
    waitFor(lifecycle.onStartup());
    EXPECT_EQ(loads, 2);
}

// The global keys are grabbed after the first frame (one X round trip a key), and still grabbed by a
// start that shows no frame-holding window (the gate not held).
TEST_F(DesktopStartupTest, HotkeysAreGrabbedOnceTheFirstFrameIsDrawn)
{
    DesktopAppLifecycle lifecycle;
    FirstFrameGate::hold();
    waitFor(lifecycle.onStartup());
    EXPECT_EQ(hotkeys, 0);
    FirstFrameGate::release();
    EXPECT_EQ(hotkeys, 1);
    waitFor(lifecycle.onStartup());
    EXPECT_EQ(hotkeys, 2);
}
