#include "module/spelling/spelling_room.h"
#include "testkit/on_new_thread.h"

#include <gtest/gtest.h>

// The open race room belongs to the UI thread: asked from another, it ends the process naming itself.
TEST(SpellingRoomThreadDeathTest, TheOpenRoomEndsTheProcessOnAnotherThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(SpellingRoom::current(), nullptr);
    EXPECT_DEATH(
        testkit::onNewThread([] { SpellingRoom::current(); }), "SpellingRoom belongs to the UI thread");
}
