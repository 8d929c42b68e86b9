#include "page/base_model.h"
#include "page/base_view_model.h"
#include "testkit/on_new_thread.h"

#include <gtest/gtest.h>

// A view model and its models belong to the UI thread: touched from another, they end the process
// naming their class.
TEST(ViewModelThreadDeathTest, ViewModelAndModelEndTheProcessOnAnotherThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BaseViewModel vm;
    BaseModel model;
    vm.setState();
    EXPECT_DEATH(testkit::onNewThread([&] { vm.setState(); }), "BaseViewModel belongs to the UI thread");
    EXPECT_DEATH(testkit::onNewThread([&] { model.showInfo(QStringLiteral("完成")); }),
        "BaseModel belongs to the UI thread");
}
