/*
 * Plays spelling races from both ends: this account through SpellingRoom, the other through its
 * own game object, with a fake race service between them. Messages travel through a broker, so
 * nearly every step is followed by waitUntil on the state it should bring about before the next
 * step relies on it. SpellingRoom::current() is shared by the whole process and tells whether a
 * room is open. The tests cover a full race, changes of owner, leaving, chat, malformed messages,
 * rejoining at start-up and a broker restart.
 */
#include "module/spelling/chatter.h"
#include "module/write/app_write_words_env.h"
#include "testkit/race/room_fixture.h"
#include "tool/storage/local_value_storage.h"

#include <QFile>

namespace {
// Keeps the callbacks as text in order of arrival, so one comparison checks kind, argument and
// order together.
class RoomWatcher : public SpellingRoomListener
{
public:
    void onRoomEnter(SpellingRoom &room) override { events << QStringLiteral("enter:%1").arg(room.roomNo()); }
    void onRoomUpdate(SpellingRoom &) override { events << QStringLiteral("update"); }
    void onRoomLeave(int reason) override { events << QStringLiteral("leave:%1").arg(reason); }
    QStringList events;
};

// Stands for a page that fails while handling a room event. It throws on enter and leave, the two
// events whose delivery to the other listener is checked.
class ThrowingWatcher : public SpellingRoomListener
{
public:
    void onRoomEnter(SpellingRoom &) override { throw AppException(QStringLiteral("broken page")); }
    void onRoomLeave(int) override { throw AppException(QStringLiteral("broken page")); }
};
} // namespace

class SpellingRoomTest : public RoomFixture
{
protected:
    qint64 first() const override { return 7301; }
};

TEST_F(SpellingRoomTest, AWholeRaceBetweenTwoAccounts)
{
    goOnline();
    // The race service runs as a program of its own, as the other loopback fakes do.
    startServerProgram(uid());
    RoomWatcher watcher;
    ThrowingWatcher broken;
    // The throwing listener is registered ahead of the recording one. If its exception stopped the
    // round of notifications, the watcher would miss "enter" and "leave".
    SpellingRoom::addSpellingRoomListener(&broken);
    SpellingRoom::addSpellingRoomListener(&watcher);
    const auto room = waitFor(SpellingRoom::createSpellingRoom(
        1, 500, 10, std::nullopt, std::nullopt, false, QStringLiteral("夜行"), QString()));
    EXPECT_EQ(SpellingRoom::current(), room);
    EXPECT_EQ(watcher.events, QStringList {QStringLiteral("enter:%1").arg(roomNo())});
    EXPECT_EQ(waitFor(SpellingRoom::entrySpellingRoom(EntryType::lobby, 1, std::nullopt)), room)
        << "the open room whatever number was asked";
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    EXPECT_EQ(serverProgram->count(SpellingCodec::online), 1u);
    // Settings are written in the background, so pending writes are awaited before the stored
    // values are read.
    waitFor(kv().waitForWrites());
    EXPECT_EQ(kv().getInt(SpellingRoom::roomNoKey(uid())), roomNo());
    EXPECT_EQ(kv().getString(QStringLiteral("cacheDefaultName")), QStringLiteral("夜行"));
    // The room was created with an empty intro, and an empty one isn't remembered as the next
    // default, while the name is.
    EXPECT_FALSE(kv().getString(QStringLiteral("cacheDefaultIntro")));

    enterOther();
    ASSERT_TRUE(waitUntil([&] { return room->game().playerAttrs().size() == 2; }));
    EXPECT_EQ(room->record().count, 2);
    ASSERT_TRUE(dynamic_cast<SpellingActorOwner *>(room->actor().get()));
    EXPECT_FALSE(dynamic_cast<SpellingActorPlayer *>(room->actor().get())) << "the owner has no prepare";

    // Acts for the other account directly on its game object; SpellingRoom holds only our side.
    SpellingActorPlayer player(*other);
    player.prepare(true);
    ASSERT_TRUE(waitUntil([&] { return room->game().isAllPrepare(); }));

    // The static_cast relies on the dynamic_cast asserted above: the actor is an owner only while
    // this account owns the room.
    static_cast<SpellingActorOwner *>(room->actor().get())->start();
    ASSERT_TRUE(waitUntil([&] {
        return room->game().lifecycle() == Lifecycle::running && other->lifecycle() == Lifecycle::running;
    }));
    EXPECT_TRUE(room->isCountdown());
    // Eleven seconds on the race clock are enough to end the countdown that runs right after the
    // start.
    raceClock.advance(11'000);
    EXPECT_FALSE(room->isCountdown());

    // Live counts both ways: the other's every fifth second, ours at the target at once.
    other->recorder().changeWord(120);
    // The other's count is sent by a timer on the race clock, so without this step the 120 words
    // would not arrive.
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return room->game().recordOf(otherUid())->words == 120; }));
    // Our own words come from the word collector of the writing statistics, wired as the program does.
    appWriteWordsEnv().hooks().onWordsInput = [](int alter, qint64) { spellingWordsInput(alter); };
    appWriteWordsEnv().onWordsInput(260, 1);
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return other->recordOf(uid()) && other->recordOf(uid())->words == 260; }));
    // 260 + 250 = 510 passes the target of 500. The clock isn't advanced after this, so the finish
    // can't come from the five-second report.
    appWriteWordsEnv().onWordsInput(250, 1);
    // The hook sits in an environment that outlives this test. Left in place, it would pass words
    // typed in later tests to the race.
    appWriteWordsEnv().hooks().onWordsInput.reset();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::finish; }));
    // The balances end 20 apart, in line with the 10 given at creation passing from the loser to
    // the winner.
    ASSERT_TRUE(waitUntil([&] { return Master::ling() == 110 && otherLing == 90; }));
    ASSERT_TRUE(waitUntil([&] { return other->lifecycle() == Lifecycle::finish; }));
    EXPECT_EQ(otherCallback.endings.size(), 1u);
    EXPECT_EQ(otherCallback.endings[0].getSelfRank(otherUid())->place, 2);
    EXPECT_EQ(room->game().selfRecord()->words, 510);
    // Progress stops at 1.0 even though 510 of 500 words would be 1.02.
    EXPECT_DOUBLE_EQ(room->game().selfRecord()->progress, 1.0);
    EXPECT_FALSE(fetched.empty());

    // Closing the room ourselves reports reason 1 and removes the stored room number, so the next
    // start-up has nothing to rejoin.
    room->destroy();
    EXPECT_EQ(SpellingRoom::current(), nullptr);
    EXPECT_EQ(watcher.events.last(), QStringLiteral("leave:1"));
    waitFor(kv().waitForWrites());
    EXPECT_FALSE(kv().getInt(SpellingRoom::roomNoKey(uid())));
    // Both listeners are locals registered by address, so they have to be taken out before the
    // test returns.
    SpellingRoom::removeSpellingRoomListener(&watcher);
    SpellingRoom::removeSpellingRoomListener(&broken);

    // The log has topics, ids and lengths, never a body.
    QFile log(path(QStringLiteral("log/spelling.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        text.contains(QStringLiteral("PlayerSubscriber#onReceive topic:s/%1/%2 messageId:1001 length:")
                          .arg(roomNo())
                          .arg(uid())));
    EXPECT_TRUE(text.contains(QStringLiteral("[I] TIME: ")));
}

TEST_F(SpellingRoomTest, KickTransferLeaveAndDissolve)
{
    goOnline();
    startServer(otherUid());
    // The other account owns the room; we are a player.
    enterOther();
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    // Our own game being ready doesn't mean the other side has seen us join. The transfer below
    // needs both players known there.
    ASSERT_TRUE(waitUntil([&] { return other->playerAttrs().size() == 2; }));
    EXPECT_TRUE(dynamic_cast<SpellingActorPlayer *>(room->actor().get()));

    // Ownership handed to us.
    SpellingActorOwner(*other).transferOwner(uid());
    // Once ownership arrives, room->actor() returns an owner where it returned a player before.
    // The actor must be fetched again after such a change, not kept from earlier.
    ASSERT_TRUE(waitUntil([&] { return room->game().isOwner(); }));
    RecordingCallback callback;
    room->addSpellingCallback(&callback);

    // We kick the other; it leaves with reason 3.
    static_cast<SpellingActorOwner *>(room->actor().get())->kick(otherUid());
    ASSERT_TRUE(waitUntil([&] { return room->game().playerAttrs().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return other->hasLeft(); }));
    ASSERT_EQ(otherCallback.leaves.size(), 1u);
    EXPECT_EQ(otherCallback.leaves[0].reason, 3);
    EXPECT_EQ(otherCallback.leaves[0].title, QStringLiteral("被踢出房间"));

    // The room is dissolved under us.
    server->dissolve();
    // Here the room closes itself on the service's message; the test doesn't call destroy(). The
    // callback gets reason 2, against 3 for a kick.
    ASSERT_TRUE(waitUntil([&] { return SpellingRoom::current() == nullptr; }));
    ASSERT_EQ(callback.leaves.size(), 1u);
    EXPECT_EQ(callback.leaves[0].reason, 2);
    EXPECT_EQ(callback.leaves[0].title, QStringLiteral("房间解散"));
}

TEST_F(SpellingRoomTest, LeavingByOneselfEndsTheRoom)
{
    goOnline();
    startServer(uid());
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    room->actor()->leave();
    ASSERT_TRUE(waitUntil([] { return SpellingRoom::current() == nullptr; }));
    // Leaving through the actor tells the service, and does so exactly once.
    EXPECT_EQ(server->count(SpellingCodec::opLeave), 1u);
}

TEST_F(SpellingRoomTest, ChatReachesTheOtherAndAWithdrawalTellsTheSender)
{
    goOnline();
    startServer(uid());
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    enterOther();
    // The last character lies outside the basic plane: two QChars in a QString and four bytes in
    // UTF-8. It would be damaged by code that cuts or counts text per QChar.
    const QString line = QStringLiteral("今晚拼到天亮𠀀");
    room->chatter().sendText(line);
    // Searches from the newest message back, passing over kinds other than text. It returns a
    // copy, and a placeholder with id 0 when no text has arrived yet, so it can be polled from the
    // start.
    const auto lastText = [](SpellingGame &game) {
        for (auto it = game.chatter().history().rbegin(); it != game.chatter().history().rend(); ++it) {
            if ((*it)->kind() == Message::Kind::text)
                return static_cast<const ChatMessage &>(**it);
        }
        return ChatMessage(TextMessage(0, 0, {}));
    };
    ASSERT_TRUE(waitUntil([&] { return lastText(*other).content() == line; }));
    const qint64 id = lastText(*other).id();
    EXPECT_EQ(lastText(*other).sender(), uid());
    // Both sides hold the line under the same id, which is what lets the withdrawal below find it
    // by that id.
    EXPECT_EQ(lastText(room->game()).id(), id) << "kept locally, not echoed";

    server->withdraw(id, uid(), QStringLiteral("消息含有敏感内容"));
    // A withdrawn message stays in the history with its content emptied; it isn't removed.
    ASSERT_TRUE(waitUntil([&] { return lastText(*other).content().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return roomToasts.contains(QStringLiteral("fail:消息含有敏感内容")); }));

    QFile log(path(QStringLiteral("log/spelling.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("今晚")));
}

TEST_F(SpellingRoomTest, HostilePayloadsAreDroppedAndTheRoomGoesOn)
{
    goOnline();
    startServer(uid());
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    const QString topic = QStringLiteral("s/%1").arg(roomNo());
    // The length is given explicitly because the data starts with a zero byte, where a plain C
    // string would end.
    server->rawPayload(topic, QByteArray("\x00\x03", 2));
    server->raw(topic, 4242, QByteArray("junk"));
    server->raw(topic, SpellingCodec::eventJoin, QByteArray("\x0a\x7f", 2));
    // A topic for a uid other than ours.
    server->raw(QStringLiteral("s/%1/%2").arg(roomNo()).arg(uid() + 1), SpellingCodec::error, QByteArray());
    spellingpb::RecordWord stranger;
    stranger.set_uid(123456);
    stranger.set_words(5);
    // This message is well formed, so the sync it causes shows that the room still handles
    // messages after the bad ones.
    server->broadcast(SpellingCodec::recordWord, stranger);
    // A full sync answers the unknown uid.
    ASSERT_TRUE(waitUntil([&] { return server->count(SpellingCodec::opSync) == 1; }));
    // The unknown uid asks for a sync but gets no seat from its word count alone.
    EXPECT_EQ(room->game().playerAttrs().size(), 1u);
    EXPECT_EQ(SpellingRoom::current(), room);
}

TEST_F(SpellingRoomTest, StartUpRejoinsOnlyARoomOfThisDevice)
{
    goOnline();
    startServer(uid());
    // The case that enters a room comes last because it leaves that room open; any case after it
    // would find current() already set.
    const struct
    {
        const char *name;
        bool stored;
        // No value means a welcome without a room, an empty string means this device's own id, and
        // other text is used as the device id itself.
        std::optional<QString> device;
        bool entered;
        bool keyKept;
    } cases[] = {
        {"nothing stored", false, QString(), false, false},
        {"no room in the welcome", true, std::nullopt, false, false},
        {"the room of another device", true, QStringLiteral("elsewhere"), false, false},
        {"the room of this device", true, QString(), true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts and the welcome outlast a round, so they are reset to keep one case from deciding
        // the next.
        roomToasts.clear();
        welcome = SpellingWelcomeDto();
        if (c.device) {
            SpellingHasRoomDto has;
            has.roomNo = roomNo();
            has.deviceId = c.device->isEmpty() ? deviceId : *c.device;
            welcome.room = has;
        }
        if (c.stored)
            waitFor(kv().setInt(SpellingRoom::roomNoKey(uid()), roomNo()));
        bool reconnected = false;
        waitFor(spellingStartupCheck([&reconnected] { reconnected = true; }));
        waitFor(kv().waitForWrites());
        EXPECT_EQ(SpellingRoom::current() != nullptr, c.entered);
        EXPECT_EQ(reconnected, c.entered);
        EXPECT_EQ(roomToasts.contains(QStringLiteral("已重连拼字房间")), c.entered);
        // A stored number that leads to no room is removed, so a stale room isn't tried again at
        // each start.
        EXPECT_EQ(kv().getInt(SpellingRoom::roomNoKey(uid())).has_value(), c.keyKept);
        if (auto room = SpellingRoom::current()) {
            EXPECT_EQ(room->chatter().history().size() >= 2, true);
            const auto *line = dynamic_cast<const ChatMessage *>(room->chatter().history().back().get());
            EXPECT_EQ(line->content(), QStringLiteral("您已重连拼字房间"));
        }
    }
}

class SpellingReconnectTest : public RoomFixture
{
protected:
    qint64 first() const override { return 7321; }
};

TEST_F(SpellingReconnectTest, ABrokerRestartSendsOnlineAgainAndASyncCatchesUp)
{
    // A broker of the test's own, since this test has to stop and restart it.
    TestBroker own;
    goOnlineOn(own, uid());
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    EXPECT_EQ(server->count(SpellingCodec::online), 1u);

    own.stop();
    ASSERT_TRUE(waitUntil([&] { return !room->session().isConnected(); }));
    own.start();
    waitFor(server->client().connect());
    // The service must be subscribed again before the account returns, or the second Online could
    // be published with nobody listening. The account can't get ahead, as its back-off waits on
    // the scheduler that is advanced only below.
    ASSERT_TRUE(waitUntil([this] { return server->subscriptions() == 2; }));
    // The account reconnects by its own back-off and renews the room's subscriptions: Online again.
    ASSERT_TRUE(waitUntil([&] {
        scheduler.advance(1000);
        return server->count(SpellingCodec::online) == 2;
    }));
    // A count of a uid the room does not know brings a full sync.
    spellingpb::RecordWord stranger;
    stranger.set_uid(55);
    stranger.set_words(1);
    server->broadcast(SpellingCodec::recordWord, stranger);
    ASSERT_TRUE(waitUntil([&] { return server->count(SpellingCodec::opSync) == 1; }));
    // The same room object survives the lost connection; it isn't closed and opened anew.
    EXPECT_EQ(SpellingRoom::current(), room);
}
