#include "lifecycle/desktop_app_lifecycle.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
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
        testkit::fillInert(AppServices::instance());
    }
    void TearDown() override
    {
        AppServices::instance().clear();
        waitFor(kv().waitForWrites());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int loads = 0;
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
