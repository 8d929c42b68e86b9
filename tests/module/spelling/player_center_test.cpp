#include "module/spelling/player_center.h"
#include "testkit/account/account_fixture.h"

#include <gtest/gtest.h>

namespace {

Json profile(qint64 uid)
{
    return Json {
        {"uid", uid}, {"name", "作者" + std::to_string(uid)}, {"avatar", ""}, {"gender", 1}, {"vipType", 1}};
}

// A room's profiles against the race service, signed in: the requests the service sees are counted.
class PlayerCenterTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        AccountPo user;
        user.uid = 41;
        user.token = QString::fromStdString(longToken('T'));
        user.sToken = QStringLiteral("short-token");
        waitFor(Master::login(user));
        service().reset();
        PlayerCenter::clearCache();
    }

    static constexpr const char *batchPath = "/spelling/player/users";
    static constexpr const char *singlePath = "/spelling/player/user";
    PlayerCenter center;
};

TEST_F(PlayerCenterTest, ProfilesAskedDuringAFetchOfThemWaitForItsAnswer)
{
    service().ok(batchPath, Json::array({profile(1), profile(2), profile(3)}));
    service().ok(singlePath, profile(4));
    // The room's first sync asks for its players; the seats and ranking then ask one by one.
    center.prefetch({1, 2, 3});
    auto seat = center.getPlayerInfo(2);
    auto row = center.getPlayerInfo(2);
    auto chat = center.getPlayerInfo(3);
    auto newcomer = center.getPlayerInfo(4);
    auto again = center.getPlayerInfo(4);
    EXPECT_EQ(waitFor(std::move(seat)).name, QStringLiteral("作者2"));
    EXPECT_EQ(waitFor(std::move(row)).name, QStringLiteral("作者2"));
    EXPECT_EQ(waitFor(std::move(chat)).name, QStringLiteral("作者3"));
    EXPECT_EQ(waitFor(std::move(newcomer)).name, QStringLiteral("作者4"));
    EXPECT_EQ(waitFor(std::move(again)).name, QStringLiteral("作者4"));
    EXPECT_EQ(service().count(batchPath), 1u);
    EXPECT_EQ(service().count(singlePath), 1u) << "only the uid no fetch was getting is asked alone";
    EXPECT_EQ(service().body(singlePath)["uid"], 4);

    // Cached now: nothing more is asked.
    center.prefetch({1, 2, 3, 4});
    EXPECT_EQ(waitFor(center.getPlayerInfo(1)).name, QStringLiteral("作者1"));
    EXPECT_EQ(service().count(batchPath) + service().count(singlePath), 2u);
}

TEST_F(PlayerCenterTest, AProfileTheFetchFailedOrLeftOutIsAskedAlone)
{
    // The answer lacks a uid (a closed account): the one waiting for it asks alone.
    service().ok(batchPath, Json::array({profile(8)}));
    service().ok(singlePath, profile(9));
    center.prefetch({8, 9});
    auto left = center.getPlayerInfo(9);
    EXPECT_EQ(waitFor(std::move(left)).name, QStringLiteral("作者9"));
    EXPECT_EQ(service().count(singlePath), 1u);

    // A failed fetch: its waiters ask alone, once between them.
    service().fail(batchPath, 500, "繁忙");
    service().ok(singlePath, profile(11));
    center.prefetch({10, 11});
    auto first = center.getPlayerInfo(11);
    auto second = center.getPlayerInfo(11);
    EXPECT_EQ(waitFor(std::move(first)).name, QStringLiteral("作者11"));
    EXPECT_EQ(waitFor(std::move(second)).name, QStringLiteral("作者11"));
    EXPECT_EQ(service().count(batchPath), 2u);
    EXPECT_EQ(service().count(singlePath), 2u);
    EXPECT_EQ(service().body(singlePath)["uid"], 11);
}

} // namespace
