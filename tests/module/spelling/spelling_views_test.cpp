/*
 * Checks the small models behind the race views: the running time, the lookup of the open room,
 * and listeners that turn game or profile changes into callbacks. Time comes from the fixture's
 * manual clock and game messages from deliver(), while the profile loads asynchronously and has to
 * be awaited.
 */
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "testkit/race/game_fixture.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

using SpellingViewsTest = GameFixture;

TEST_F(SpellingViewsTest, TheRunningTimeCountsWholeMinutesAndRedrawsEachMinute)
{
    EXPECT_EQ(SpellingDuration::textAt(1000, 900), QStringLiteral("已用时：0分钟"))
        << "a start in the future";
    // 119 seconds count as one minute: the remainder is dropped, not rounded.
    EXPECT_EQ(SpellingDuration::textAt(1000, 1119), QStringLiteral("已用时：1分钟"));
    // Starts 30 seconds in. After 59 more the time is 89 seconds, yet no redraw has come: redraws
    // are spaced from the object's creation, not aligned to the minute of the race.
    const qint64 start = clock.nowMs() / 1000 - 30;
    SpellingDuration duration(start, &clock, &clock);
    int redraws = 0;
    QObject::connect(&duration, &SpellingDuration::changed, &duration, [&redraws] { ++redraws; });
    EXPECT_EQ(duration.text(), QStringLiteral("已用时：0分钟"));
    clock.advance(59'000);
    EXPECT_EQ(redraws, 0);
    clock.advance(1'000);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(duration.text(), QStringLiteral("已用时：1分钟"));
}

TEST_F(SpellingViewsTest, TheRacePanelNeedsAnOpenRoom)
{
    try {
        spellingPanelRoom();
        ADD_FAILURE() << "no failure";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("您还未加入任何拼字房间"));
    }
}

TEST_F(SpellingViewsTest, ModelsFollowTheirStreams)
{
    // The profile cache is static, so an entry for 123 from elsewhere would hide the stand-by name
    // expected first.
    PlayerCenter::clearCache();
    PlayerCenter center(
        {{}, [](qint64 uid) -> QCoro::Task<PlayerInfo> {
             co_return PlayerInfo {uid, QStringLiteral("林"), {}, 1, VipType(VipType::advance)};
         }});
    QStringList names;
    SpellingPlayer player([&names](const PlayerInfo &info) { names << info.name; }, center, 123);
    EXPECT_EQ(names.first(), QStringLiteral("玩家123"));
    ASSERT_TRUE(waitUntil([&names] { return names.size() == 2; }));
    EXPECT_EQ(names.last(), QStringLiteral("林"));
    EXPECT_EQ(PlayerCenter::fastGetPlayInfo(123).name, QStringLiteral("林"));
    EXPECT_EQ(PlayerCenter::fastGetPlayInfo(124).name, QStringLiteral("玩家124"));
    EXPECT_FALSE(PlayerCenter::cached(124)) << "the stand-by profile is not cached";

    make();
    int builds = 0;
    PlayerAttrListener seats([&builds] { ++builds; }, *game);
    int targets = 0;
    ConditionListener target([&targets] { ++targets; }, game->rule());
    deliver(SpellingCodec::syncGame, syncOf(spellingpb::prepare, {{self}, {8}}, self, 1000, "800"));
    // Both counts reach 2 with a single sync delivered, so a callback must not take one call for
    // one message.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(targets, 2);
}
