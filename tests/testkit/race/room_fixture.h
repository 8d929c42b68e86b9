#pragma once

#include "module/messager/push_fixture.h"
#include "module/spelling/recorder.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_subscriber.h"
#include "testkit/race/game_fixture.h"
#include "testkit/race/race_server.h"
#include "testkit/race/race_server_process.h"

#include <map>

// The signed-in account on the real broker with its push connection, a race server for one room
// and, when a test asks, a second account's client: a bare game on a connection of its own.
class RoomFixture : public PushFixture
{
protected:
    qint64 uid() const override { return uidInSuite(first()); }
    virtual qint64 first() const = 0;
    qint64 otherUid() const { return uid() + 40; }
    qint64 roomNo() const { return 900000 + uid(); }

    void SetUp() override
    {
        PushFixture::SetUp();
        if (HasFatalFailure())
            return;
        PlayerCenter::clearCache();
        raceClock.advance(1'700'000'000'000);
        SpellingRoom::Services s;
        s.createSession = [this] { return messager->createSession(); };
        s.entryRoom = [this](qint64, std::optional<QString>) -> QCoro::Task<SpellingInRoomDto> {
            co_return enterAt(uid(), deviceId);
        };
        s.createRoom = [this](qint64, qint64, qint64, std::optional<QString>, std::optional<qint64>, bool,
                           std::optional<QString>, std::optional<QString>) -> QCoro::Task<SpellingInRoomDto> {
            co_return enterAt(uid(), deviceId);
        };
        s.welcome = [this]() -> QCoro::Task<SpellingWelcomeDto> { co_return welcome; };
        s.uid = [this] { return uid(); };
        s.deviceId = [this] { return deviceId; };
        s.toast = [this](const QString &text) { roomToasts << text; };
        s.toastFail = [this](const QString &text) { roomToasts << (QStringLiteral("fail:") + text); };
        s.players.fetchInfos = [this](std::vector<qint64> uids) -> QCoro::Task<std::vector<PlayerInfo>> {
            fetched.push_back(uids);
            std::vector<PlayerInfo> infos;
            for (const qint64 id : uids)
                infos.push_back(profileOf(id));
            co_return infos;
        };
        s.players.fetchInfo = [this](qint64 id) -> QCoro::Task<PlayerInfo> { co_return profileOf(id); };
        s.game.clock = &raceClock;
        s.game.scheduler = &raceClock;
        s.game.updateLing = [](qint64 ling) { Master::updateLing(ling); };
        s.game.showFail = [this](const QString &text) { roomToasts << (QStringLiteral("fail:") + text); };
        s.logPath = path(QStringLiteral("log/spelling.log"));
        SpellingRoom::setServices(std::move(s));
    }

    void TearDown() override
    {
        if (auto room = SpellingRoom::current())
            room->destroy();
        other.reset();
        if (otherClient)
            otherClient->destroy();
        otherClient.reset();
        server.reset();
        serverProgram.reset();
        QCoreApplication::processEvents();
        SpellingRoom::setServices(SpellingRoom::Services::standard());
        PushFixture::TearDown();
    }

    // The user service's profile of a player: one the test set, else "作者<uid>".
    PlayerInfo profileOf(qint64 id) const
    {
        const auto found = profiles.find(id);
        return found != profiles.end() ? found->second
                                       : PlayerInfo {id, QStringLiteral("作者%1").arg(id), {}, 0, VipType()};
    }

    // The race server of this test's room, owned by `owner`, connected and listening.
    void startServer(qint64 owner, qint64 play = 1, qint64 target = 500)
    {
        startServerOn(SharedBroker::port(), owner, play, target);
    }

    // The account online and the race server on a broker of the test's own, which the test may stop.
    void goOnlineOn(TestBroker &own, qint64 owner)
    {
        own.start();
        channel = QStringLiteral("127.0.0.1:%1").arg(own.port());
        password = own.password();
        token = password;
        goOnline();
        startServerOn(own.port(), owner, 1, 500);
    }

    void startServerOn(int port, qint64 owner, qint64 play, qint64 target)
    {
        server = std::make_unique<RaceServer>(port, password, roomNo(), owner, play, target);
        waitFor(server->client().connect());
        ASSERT_TRUE(waitUntil([this] { return server->isReady(); }));
    }

    // The race server as a program of its own on the shared broker.
    void startServerProgram(qint64 owner)
    {
        serverProgram = std::make_unique<RaceServerProcess>(SharedBroker::port(), password, roomNo(), owner);
        ASSERT_TRUE(serverProgram->waitForReady());
    }

    // The race service's entry answer, from whichever server runs the room.
    SpellingInRoomDto enterAt(qint64 who, const QString &device)
    {
        return serverProgram ? serverProgram->enter(who, device) : server->enter(who, device);
    }

    std::shared_ptr<SpellingRoom> enterRoom()
    {
        return waitFor(SpellingRoom::entrySpellingRoom(EntryType::lobby, roomNo(), std::nullopt));
    }

    // The account online, owning a new room of the race server with the second account seated.
    std::shared_ptr<SpellingRoom> ownRoomWithOther()
    {
        goOnline();
        startServer(uid());
        auto room = waitFor(SpellingRoom::createSpellingRoom(
            1, 500, 10, std::nullopt, std::nullopt, false, QStringLiteral("夜行"), QStringLiteral("拼")));
        EXPECT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
        enterOther();
        EXPECT_TRUE(waitUntil([&] { return room->game().playerAttrs().size() == 2; }));
        return room;
    }

    // The second account enters from its own connection and gets its first SyncGame.
    void enterOther()
    {
        MessageClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = SharedBroker::port();
        options.clientId = randomId("other-");
        options.userName = QString::number(otherUid());
        options.passwordGetter = [this] { return password; };
        otherClient = MessageClient::create(options);
        waitFor(otherClient->connect());
        otherRecord = enterAt(otherUid(), QStringLiteral("other-device"));
        SpellingGame::Env env;
        env.clock = &raceClock;
        env.scheduler = &raceClock;
        env.updateLing = [this](qint64 ling) { otherLing = ling; };
        env.showFail = [](const QString &) {};
        other = std::make_unique<SpellingGame>(
            [] {}, [](int) {}, otherPlayers, otherRecord, otherUid(), [](const QString &) {}, env);
        other->addSpellingCallback(&otherCallback);
        MessageSession(otherClient).subscribe({other->roomSub(), other->playerSub()});
        ASSERT_TRUE(waitUntil([this] { return other->lifecycle() == Lifecycle::prepare; }));
    }

    ManualScheduler raceClock;
    std::unique_ptr<RaceServer> server;
    std::unique_ptr<RaceServerProcess> serverProgram;
    SpellingWelcomeDto welcome;
    QStringList roomToasts;
    std::vector<std::vector<qint64>> fetched;
    std::map<qint64, PlayerInfo> profiles;

    std::shared_ptr<MessageClient> otherClient;
    SpellingInRoomDto otherRecord;
    PlayerCenter otherPlayers {PlayerCenter::Services {}};
    std::unique_ptr<SpellingGame> other;
    RecordingCallback otherCallback;
    std::optional<qint64> otherLing;
};
