#include "module/spelling/player_center.h"
#include "testkit/account/account_fixture.h"
#include "tool/log/common_log.h"

#include <QCoroFuture>
#include <QFile>
#include <QPromise>

#include <gtest/gtest.h>

namespace {

Json profile(qint64 uid)
{
    return Json {
        {"uid", uid}, {"name", "作者" + std::to_string(uid)}, {"avatar", ""}, {"gender", 1}, {"vipType", 1}};
}

// Requests of a room's profiles that answer only when the test opens them.
struct ProfileGate
{
    std::vector<std::vector<qint64>> batches;
    std::vector<qint64> singles;
    std::vector<std::shared_ptr<QPromise<void>>> waiting;
    int running = 0;
    int most = 0;

    // Answers the oldest request still waiting.
    void openOne()
    {
        auto first = waiting.front();
        waiting.erase(waiting.begin());
        first->finish();
    }
};

QCoro::Task<std::vector<PlayerInfo>> gatedProfiles(
    std::shared_ptr<ProfileGate> gate, std::vector<qint64> uids)
{
    gate->batches.push_back(uids);
    gate->most = std::max(gate->most, ++gate->running);
    auto open = std::make_shared<QPromise<void>>();
    open->start();
    gate->waiting.push_back(open);
    QFuture<void> opened = open->future();
    co_await opened;
    --gate->running;
    std::vector<PlayerInfo> infos;
    for (const qint64 uid : uids)
        infos.push_back(PlayerInfo::fromJson(profile(uid)));
    co_return infos;
}

QCoro::Task<PlayerInfo> gatedProfile(std::shared_ptr<ProfileGate> gate, qint64 uid)
{
    gate->singles.push_back(uid);
    co_return PlayerInfo::fromJson(profile(uid));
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

// A player's change pushed to the room before its profile is read (the fetch failed or is still on
// its way) shows at once and is laid over the profile when it arrives.
TEST_F(PlayerCenterTest, AChangePushedBeforeTheProfileIsReadIsKept)
{
    service().fail(batchPath, 500, "繁忙");
    center.prefetch({21});
    ASSERT_TRUE(waitUntil([&] { return service().count(batchPath) == 1; }));
    PlayerCenter::updatePlayInfo(21, [](PlayerInfo &info) { info.name = QStringLiteral("改了名"); });
    EXPECT_FALSE(PlayerCenter::cached(21));
    EXPECT_EQ(PlayerCenter::fastGetPlayInfo(21).name, QStringLiteral("改了名"));

    service().ok(singlePath, profile(21));
    const PlayerInfo read = waitFor(center.getPlayerInfo(21));
    EXPECT_EQ(read.name, QStringLiteral("改了名"));
    EXPECT_EQ(read.gender, 1) << "the rest is the service's";
    EXPECT_EQ(PlayerCenter::cached(21)->name, QStringLiteral("改了名"));

    // Once read, a later profile is the service's own again.
    PlayerCenter::putCache(PlayerInfo::fromJson(profile(21)));
    EXPECT_EQ(PlayerCenter::fastGetPlayInfo(21).name, QStringLiteral("作者21"));
}

// Profiles go one request at a time, at most a batch of uids each; those asked for meanwhile wait in
// the queue and go together; a prefetch past the queue's bound is left out with one log line.
TEST_F(PlayerCenterTest, ProfilesGoInBoundedBatchesOneRequestAtATime)
{
    auto gate = std::make_shared<ProfileGate>();
    PlayerCenter::Services services;
    services.fetchInfos = [gate](std::vector<qint64> uids) { return gatedProfiles(gate, std::move(uids)); };
    services.fetchInfo = [gate](qint64 uid) { return gatedProfile(gate, uid); };
    PlayerCenter room(services);

    std::vector<qint64> seated;
    for (qint64 uid = 1; uid <= 120; ++uid)
        seated.push_back(uid);
    room.prefetch(seated);
    // The rows of players the prefetch does not carry, asked for while it runs.
    std::vector<QCoro::Task<PlayerInfo>> rows;
    for (qint64 uid = 201; uid <= 240; ++uid)
        rows.push_back(room.getPlayerInfo(uid));
    ASSERT_EQ(gate->batches.size(), 1u);
    EXPECT_EQ(gate->batches[0].size(), size_t(PlayerCenter::batchSize));
    while (!gate->waiting.empty()) {
        gate->openOne();
        const size_t asked = gate->batches.size();
        ASSERT_TRUE(waitUntil([&] { return !gate->waiting.empty() || gate->running == 0; }));
        ASSERT_LE(gate->batches.size(), asked + 1);
    }
    for (auto &row : rows)
        EXPECT_FALSE(waitFor(std::move(row)).name.isEmpty());
    EXPECT_EQ(gate->most, 1) << "one request at a time";
    ASSERT_EQ(gate->batches.size(), 4u) << "160 uids in batches of 50";
    for (const auto &batch : gate->batches)
        EXPECT_LE(batch.size(), size_t(PlayerCenter::batchSize));
    EXPECT_TRUE(gate->singles.empty()) << "rows asked for together go in a batch";
    EXPECT_EQ(PlayerCenter::cached(240)->name, QStringLiteral("作者240"));

    // One profile asked for alone goes as the single call.
    EXPECT_EQ(waitFor(room.getPlayerInfo(999)).name, QStringLiteral("作者999"));
    EXPECT_EQ(gate->singles, std::vector<qint64> {999});

    // The queue holds so many uids; more are left out.
    std::vector<qint64> crowd;
    for (qint64 uid = 1000; uid < 1000 + PlayerCenter::queueLimit + 100; ++uid)
        crowd.push_back(uid);
    gate->batches.clear();
    room.prefetch(crowd);
    while (!gate->waiting.empty()) {
        gate->openOne();
        ASSERT_TRUE(waitUntil([&] { return !gate->waiting.empty() || gate->running == 0; }));
    }
    size_t asked = 0;
    for (const auto &batch : gate->batches)
        asked += batch.size();
    EXPECT_EQ(asked, size_t(PlayerCenter::queueLimit));
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("待获取的玩家信息过多")), 1);
}

} // namespace
