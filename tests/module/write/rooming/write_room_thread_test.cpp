#include "module/write/rooming/write_room.h"
#include "testkit/on_new_thread.h"

#include <gtest/gtest.h>

// The open stay belongs to the UI thread: asked from another, it ends the process naming itself.
TEST(WriteRoomThreadDeathTest, TheOpenStayEndsTheProcessOnAnotherThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(inRooming());
    EXPECT_DEATH(testkit::onNewThread([] { inRooming(); }), "WriteRoom belongs to the UI thread");
}
