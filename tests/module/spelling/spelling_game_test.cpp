/*
 * Drives one client-side spelling game through GameFixture. The tests deliver server messages,
 * move the clock with tick(), and read the result from the game, the room record, the recorded
 * callbacks, the chat texts and the captured log lines. make() has to come first and a SyncGame
 * next, because most messages count for nothing until the room's state is known. Tests that loop
 * over a table call make() for each row to start again from a new game. Requests to the server
 * cannot be delivered in this setup, so an attempt to send is recognised by the line its failure
 * leaves behind.
 */
#include "module/spelling/op.h"
#include "module/spelling/recorder.h"
#include "testkit/race/game_fixture.h"
#include "util/app_exception.h"

#include <QDateTime>

using namespace racepb;

using SpellingGameTest = GameFixture;

// The same join is delivered twice: before the first sync it is dropped, afterwards it takes a
// seat. An error needs no room state and reaches the callback at once.
TEST_F(SpellingGameTest, OnlyErrorAndSyncGameCountBeforeTheFirstSync)
{
    make();
    EventJoin join;
    join.set_uid(8);
    deliver(SpellingCodec::eventJoin, join);
    RecordWord words;
    words.set_uid(8);
    words.set_words(3);
    deliver(SpellingCodec::recordWord, words);
    EXPECT_EQ(game->lifecycle(), Lifecycle::initial);
    EXPECT_TRUE(game->playerAttrs().empty());
    // Uid 8 is unknown here, yet no sync is requested. Unknown users trigger a request only once a
    // first state has arrived.
    EXPECT_TRUE(linesStartingWith(QStringLiteral("Op#_sync:")).isEmpty());

    Error error;
    error.set_info(QStringLiteral("房间已满").toStdString());
    deliver(SpellingCodec::error, error);
    EXPECT_EQ(callback.errors, QStringList {QStringLiteral("房间已满")});

    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}}));
    EXPECT_EQ(game->lifecycle(), Lifecycle::prepare);
    deliver(SpellingCodec::eventJoin, join);
    EXPECT_EQ(game->playerAttrs().size(), 2u);
    EXPECT_EQ(record.count, 2);
}

// The build time identifies one game. Within it the local count may be ahead of the server's, so a
// sync must not throw away what was just typed; a different build time means the local count
// belongs to another game.
TEST_F(SpellingGameTest, ASyncKeepsTheOwnCountWithinOneBuildOnly)
{
    const struct
    {
        const char *name;
        quint32 buildTime;
        qint64 ownWords;
        // Both rows expect 0.02, since progress follows the server's 10 of 500 words even where
        // the local 40 are kept.
        double ownProgress;
    } cases[] = {
        {"same build keeps the local count", 1000, 40, 0.02},
        {"new build takes the server's count", 2000, 10, 0.02},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        startRace({{self, true, false, 0}, {8, true, false, 0}});
        // Runs the countdown out, so the words below are typed in a running race.
        tick(11);
        game->recorder().changeWord(40);
        deliver(SpellingCodec::syncGame,
            syncOf(running, {{self, true, false, 10}, {8, true, false, 250}}, self, c.buildTime));
        EXPECT_EQ(game->selfRecord()->words, c.ownWords);
        EXPECT_DOUBLE_EQ(game->selfRecord()->progress, c.ownProgress);
        EXPECT_EQ(game->recordOf(8)->words, 250);
        EXPECT_DOUBLE_EQ(game->recordOf(8)->progress, 0.5);
        // 250 words lead whether the own count is 40 or 10.
        EXPECT_EQ(game->getPlayerRank(8), 1);
    }
}

// Progress is cut down to whole hundredths, never rounded up: 499 of 500 is 0.998 and shows 0.99,
// so 1.0 appears only once the target is reached. Words beyond the target stay at 1.0.
TEST_F(SpellingGameTest, ProgressCountsWholeHundredthsOfTheTarget)
{
    const struct
    {
        const char *name;
        // 1 is a race to a number of words, 2 a race over minutes. The latter gets a word target
        // of 300 per minute, so 30 minutes aim at 9000.
        qint64 play;
        const char *condition;
        qint64 words;
        double progress;
    } cases[] = {
        {"one short of the word target", 1, "500", 499, 0.99},
        {"at the word target", 1, "500", 500, 1.0},
        {"past the word target", 1, "500", 900, 1.0},
        {"nothing typed", 1, "500", 0, 0.0},
        {"a time race of 30 minutes aims at 9000 words", 2, "30", 4500, 0.5},
        {"one short of the time race's words", 2, "30", 8999, 0.99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before make(), which picks the rule from the record's play.
        record.play = c.play;
        record.condition = QString::fromLatin1(c.condition);
        make();
        // The room is first seen in preparation and then running, as a client that was there from
        // the start would see it.
        deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}, self, 1000, c.condition));
        deliver(SpellingCodec::syncGame,
            syncOf(running, {{self}, {8, false, false, quint32(c.words)}}, self, 1000, c.condition));
        EXPECT_DOUBLE_EQ(game->recordOf(8)->progress, c.progress);
    }
}

// Play 3 has no rule, so creating the game throws instead of falling back to one of the known
// plays.
TEST_F(SpellingGameTest, ThePlayDecidesTheRule)
{
    record.play = 3;
    EXPECT_THROW(make(), AppException);
    record.play = 2;
    record.condition = QStringLiteral("30");
    make();
    EXPECT_EQ(game->rule().condition().displayString(), QStringLiteral("30分钟"));
    EXPECT_EQ(game->rule().condition().targetWords(), 9000);
}

// Each tick yields one step: eleven ticks give 10 down to 1 and then 0 for the start, both in the
// callback and in the chat.
TEST_F(SpellingGameTest, TheCountdownShowsTenToOneThenTheStart)
{
    make();
    startRace();
    EXPECT_EQ(game->countdown(), 10);
    EXPECT_EQ(chatTexts().last(), QStringLiteral("拼字比赛将在10秒倒计时结束后开始，请各位做好准备"));
    // Taken after startRace(), so the difference below counts only what the ticks announce.
    const int announcedBefore = int(lifecycles.size());
    tick(11);
    EXPECT_EQ(callback.starts, QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(chatTexts().mid(chatTexts().size() - 11),
        QStringList({"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "拼字开始！"}));
    // The ten counting steps announce no lifecycle; the one change is the switch to running.
    EXPECT_EQ(lifecycles.size() - announcedBefore, 1);
    EXPECT_EQ(lifecycles.last(), int(Lifecycle::running));
    tick(3);
    // Further ticks in the running race add no more countdown steps.
    EXPECT_EQ(callback.starts.size(), 11);
}

// The limit is inclusive: a tick stands for one second, the player is still active at exactly 5
// seconds and idle at 6.
TEST_F(SpellingGameTest, AnotherPlayersCountIsActiveForFiveSeconds)
{
    make();
    startRace();
    tick(11);
    RecordWord words;
    words.set_uid(8);
    words.set_words(30);
    deliver(SpellingCodec::recordWord, words);
    EXPECT_TRUE(game->recordOf(8)->active);
    tick(5);
    EXPECT_TRUE(game->recordOf(8)->active) << "typed 5 seconds ago";
    tick(1);
    EXPECT_FALSE(game->recordOf(8)->active) << "typed 6 seconds ago";

    // A count going backwards is taken as the server says it.
    words.set_words(12);
    deliver(SpellingCodec::recordWord, words);
    EXPECT_EQ(game->recordOf(8)->words, 12);
}

TEST_F(SpellingGameTest, TheOwnCountGoesOutEveryFifthTickOrAtTheTarget)
{
    make();
    const QString sent = QStringLiteral("Recorder#_sendWriteData:");
    // The report cannot be delivered here and logs this line, so counting the lines counts the
    // attempts.
    game->recorder().changeWord(5);
    EXPECT_TRUE(linesStartingWith(sent).isEmpty()) << "nothing before the race";
    startRace();
    game->recorder().changeWord(5);
    // Gives 5 and not 10: the words typed before the race are gone, those typed during the
    // countdown stay.
    EXPECT_EQ(game->selfRecord()->words, 5) << "counted during the countdown";
    // The clock's ticks: report on 5, 10, 15 ... only while changed (a failed report stays changed).
    tick(4);
    EXPECT_TRUE(linesStartingWith(sent).isEmpty());
    tick(1);
    EXPECT_EQ(linesStartingWith(sent).size(), 1);
    EXPECT_EQ(linesStartingWith(sent).first(), sent + QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
    tick(5);
    // Nothing was typed since tick 5. The second attempt comes from the first one having failed.
    EXPECT_EQ(linesStartingWith(sent).size(), 2);

    // changeWord() takes a difference, not a total. 5 - 50 stops at 0, so deleting more than was
    // counted leaves no debt for later typing.
    game->recorder().changeWord(-50);
    EXPECT_EQ(game->selfRecord()->words, 0) << "never below 0";
    const qsizetype before = linesStartingWith(sent).size();
    // 498 is still below the target of 500, so this waits for a reporting tick.
    game->recorder().changeWord(498);
    EXPECT_EQ(linesStartingWith(sent).size(), before);
    // 498 + 5 passes 500, and the report goes out with no tick in between.
    game->recorder().changeWord(5);
    EXPECT_EQ(game->selfRecord()->words, 503);
    EXPECT_EQ(linesStartingWith(sent).size(), before + 1) << "sent at once at the target";
}

// The own user is listed in the audience and has no seat, so there is no own record. Typing must
// cope with that, and the ten ticks cover two reporting ticks without an attempt to send.
TEST_F(SpellingGameTest, AudienceTypingCountsNothing)
{
    make();
    SyncGame sync = syncOf(running, {{8}});
    sync.add_audiences(quint64(self));
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{8}}));
    deliver(SpellingCodec::syncGame, sync);
    game->recorder().changeWord(10);
    tick(10);
    EXPECT_EQ(game->selfRecord(), nullptr);
    EXPECT_TRUE(linesStartingWith(QStringLiteral("Recorder#_sendWriteData:")).isEmpty());
    EXPECT_EQ(game->audiences(), std::vector<qint64>({self}));
}

// What a leave means depends on its type, on whom it names and on whether the race runs. dissolve
// ends the room for this user although it names player 8, and systemKick closes the room when the
// uid is 0 but removes a single player when it names one.
TEST_F(SpellingGameTest, LeavingFollowsItsType)
{
    const struct
    {
        const char *name;
        GameLifecycle lifecycle;
        qint64 uid;
        LeaveType type;
        // No value means that the leave concerns someone else and this user stays in the room.
        std::optional<int> reason;
        const char *title;
        // Offered in one row only: the own user removed by the system while the race is running.
        std::optional<qint64> reenter;
    } cases[] = {
        {"own manual leave", prepare, self, manual, 1, "已退出房间", std::nullopt},
        {"dissolved", running, 8, dissolve, 2, "房间解散", std::nullopt},
        {"kicked by the owner", prepare, self, ownerKick, 3, "被踢出房间", std::nullopt},
        {"closed by the system", running, 0, systemKick, 2, "房间关闭", std::nullopt},
        {"removed by the system, may come back", running, self, systemKick, 2, "已退出房间", 100},
        {"another player kicked", prepare, 8, ownerKick, std::nullopt, "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so what the previous row recorded has to be
        // cleared by hand.
        callback = RecordingCallback();
        leftReasons.clear();
        make();
        deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}));
        // A running room is reached through preparation.
        if (c.lifecycle == running)
            deliver(SpellingCodec::syncGame, syncOf(running, {{self}, {8}}));
        EventLeave leave;
        leave.set_uid(quint64(c.uid));
        leave.set_type(c.type);
        leave.set_info("bye");
        leave.set_systemhint("hint");
        deliver(SpellingCodec::eventLeave, leave);
        // Another player's leave frees the seat, lowers the count and puts the system hint in the
        // chat. The leave callback is not used.
        if (!c.reason) {
            EXPECT_TRUE(callback.leaves.empty());
            EXPECT_EQ(game->playerAttrs().size(), 1u);
            EXPECT_EQ(record.count, 1);
            EXPECT_EQ(chatTexts().last(), QStringLiteral("hint"));
            continue;
        }
        ASSERT_EQ(callback.leaves.size(), 1u);
        EXPECT_EQ(callback.leaves[0].reason, *c.reason);
        EXPECT_EQ(callback.leaves[0].title, QString::fromUtf8(c.title));
        // The info text goes to the page that announces the leave, not the system hint.
        EXPECT_EQ(callback.leaves[0].info, QStringLiteral("bye"));
        EXPECT_EQ(callback.leaves[0].reenter, c.reenter);
        EXPECT_EQ(leftReasons, QList<int>({*c.reason}));
        // Nothing more reaches the pages afterwards.
        tick(3);
        // An error would normally reach callback.errors; after the leave it must not.
        deliver(SpellingCodec::error, Error());
        EXPECT_TRUE(callback.errors.isEmpty());
    }
}

// Player 8 has the most words, 90, and still drops to rank 3 on leaving, while 9 moves up to first
// with 50. The seat and the record stay, so the race keeps its three entries.
TEST_F(SpellingGameTest, APlayerWhoLeavesARunningRaceStaysWaivedAndLast)
{
    make();
    startRace({{self, true, false, 10}, {8, true, false, 90}, {9, true, false, 50}});
    EventLeave leave;
    leave.set_uid(8);
    leave.set_type(manual);
    deliver(SpellingCodec::eventLeave, leave);
    EXPECT_EQ(game->playerAttrs().size(), 3u);
    EXPECT_TRUE(game->attrOf(8)->left);
    EXPECT_TRUE(game->recordOf(8)->waived);
    EXPECT_EQ(game->getPlayerRank(8), 3);
    EXPECT_EQ(game->getPlayerRank(9), 1);

    // In preparation the seat is freed instead.
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}, {9}}));
    // The same event as above, but in preparation nothing has to be ranked, so the player
    // disappears from seats and count.
    deliver(SpellingCodec::eventLeave, leave);
    EXPECT_EQ(game->playerAttrs().size(), 2u);
    EXPECT_EQ(record.count, 2);
}

// An event about somebody the client does not know shows that its picture of the room is stale.
// Each of the three events is left unapplied and asks for a full sync instead, hence three lines.
TEST_F(SpellingGameTest, EventsAboutUnknownUsersAskForTheWholeRoom)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(running, {{self}}));
    RecordWord words;
    words.set_uid(99);
    words.set_words(3);
    deliver(SpellingCodec::recordWord, words);
    EventPrepare ready;
    ready.set_uid(99);
    deliver(SpellingCodec::eventPrepare, ready);
    EventOwner owner;
    owner.set_uid(99);
    deliver(SpellingCodec::eventOwner, owner);
    EXPECT_EQ(linesStartingWith(QStringLiteral("Op#_sync:")).size(), 3);
    // The unknown user was not made owner.
    EXPECT_EQ(game->owner(), self);
    EXPECT_EQ(game->playerAttrs().size(), 1u);

    // A known player's late count while the room prepares changes nothing and asks for nothing.
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}));
    words.set_uid(8);
    deliver(SpellingCodec::recordWord, words);
    EXPECT_EQ(linesStartingWith(QStringLiteral("Op#_sync:")).size(), 3);
    // The late count creates no record either.
    EXPECT_EQ(game->recordOf(8), nullptr);
}

TEST_F(SpellingGameTest, ANewOwnerIsToldWhy)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}, 8));
    EventOwner owner;
    owner.set_uid(9);
    owner.set_reason(2);
    owner.set_systemtext("9 是房主");
    // Seats player 9 first; as an unknown user the new owner would only cause a sync request.
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}, {9}}, 8));
    deliver(SpellingCodec::eventOwner, owner);
    EXPECT_TRUE(callback.owners.isEmpty()) << "another player";
    owner.set_uid(quint64(self));
    deliver(SpellingCodec::eventOwner, owner);
    // The text is built from the reason. The system text in the event is a different one and does
    // not reach this callback.
    EXPECT_EQ(callback.owners, QStringList {QStringLiteral("原房主弃权，您成为新的房主")});
    EXPECT_TRUE(game->isOwner());
    // Becoming owner also marks the own seat as prepared.
    EXPECT_TRUE(game->selfAttr()->prepared);
}

TEST_F(SpellingGameTest, TheRaceEndsWithTheServersRanksAndTheNextGameKeepsOnlyTheOwnerReady)
{
    make();
    startRace({{self, true, false, 0}, {8, true, false, 0}});
    tick(11);
    game->recorder().changeWord(120);
    SyncGame finished = syncOf(finish, {{self, true, false, 120}, {8, true, false, 80}});
    // 125 seconds are shown as 2 minutes; the remaining 5 are dropped.
    finished.mutable_end()->set_totaltime(125);
    auto *first = finished.mutable_end()->add_ranks();
    first->set_uid(quint64(self));
    first->set_lingchange(5);
    auto *second = finished.mutable_end()->add_ranks();
    second->set_uid(8);
    second->set_lingchange(-5);
    deliver(SpellingCodec::syncGame, finished);
    ASSERT_EQ(callback.endings.size(), 1u);
    const SpellingEnding &ending = callback.endings[0];
    EXPECT_EQ(ending.displayTotalTime(), QStringLiteral("2分钟"));
    ASSERT_EQ(ending.ranks.size(), 2u);
    EXPECT_EQ(ending.getSelfRank(self)->place, 1);
    EXPECT_TRUE(ending.getSelfRank(self)->victory);
    // The rank entries above carry only a uid and a ling change, so the 120 words have to come
    // from the player's count.
    EXPECT_EQ(ending.getSelfRank(self)->words, 120);
    EXPECT_FALSE(ending.ranks[1].victory);
    EXPECT_EQ(chatTexts().last(), QStringLiteral("拼字结束！"));

    EventClearing clearing;
    clearing.set_ling(88);
    deliver(SpellingCodec::eventClearing, clearing);
    EXPECT_EQ(lings, QList<qint64>({88})) << "the balance is set, not added";

    // The sync lists both players as prepared, under a new build time and with 8 as owner. In the
    // new game only the owner keeps that mark, so the own user has to prepare again.
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self, true}, {8, true}}, 8, 2000));
    EXPECT_EQ(callback.nextGames, 1);
    EXPECT_FALSE(game->selfAttr()->prepared);
    EXPECT_TRUE(game->attrOf(8)->prepared);
    EXPECT_EQ(chatTexts().last(), QStringLiteral("新的一局开始了，赶紧准备吧"));
}

// A field that is absent keeps the room's value, while one that is present applies even when it is
// empty or zero.
TEST_F(SpellingGameTest, RoomEventsApplyOnlyTheFieldsPresent)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8, true}}));
    const int updatesBefore = roomUpdates;
    EventRoom room;
    // The password is present but empty, so the room is unlocked. The name is absent and stays.
    room.set_password("");
    deliver(SpellingCodec::eventRoom, room);
    EXPECT_EQ(record.name, QStringLiteral("夜行"));
    EXPECT_FALSE(record.lock);
    room.set_password("123456");
    deliver(SpellingCodec::eventRoom, room);
    EXPECT_TRUE(record.lock);
    EXPECT_EQ(chatTexts().last(), QStringLiteral("房主修改了房间信息"));
    EXPECT_EQ(roomUpdates, updatesBefore + 2);

    EventCondition condition;
    condition.set_condition("800");
    deliver(SpellingCodec::eventCondition, condition);
    EXPECT_EQ(game->rule().condition().number(), 800);
    // Player 8 had agreed to the old target, so the change takes the prepared mark back.
    EXPECT_FALSE(game->attrOf(8)->prepared);
    EXPECT_EQ(chatTexts().last(), QStringLiteral("房主修改拼字目标为800字，请确认拼字目标后重新准备"));

    EventAutoStart autoStart;
    // Time 0 stands for off and leaves the game without a start time, not with one in 1970.
    autoStart.set_time(0);
    deliver(SpellingCodec::eventAutoStart, autoStart);
    EXPECT_FALSE(game->autoStartTime());
    EXPECT_EQ(chatTexts().last(), QStringLiteral("房主已关闭自动开赛，请尽快准备，等待房主开始拼字"));
    // Drops the time set above. Otherwise the event would still carry time 0 along with the repeat
    // flag.
    autoStart.Clear();
    autoStart.set_repeat(false);
    deliver(SpellingCodec::eventAutoStart, autoStart);
    EXPECT_EQ(chatTexts().last(), QStringLiteral("房主已关闭自动循环开赛"));
    EXPECT_FALSE(record.repeat);
}

// The race home's card reads the room record's automatic start in seconds, whichever message set it.
TEST_F(SpellingGameTest, TheAutoStartReachesTheRoomRecordInSeconds)
{
    make();
    const quint32 at = 1'700'003'600;
    SyncGame sync = syncOf(prepare, {{self}, {8}});
    sync.set_autostarttime(at);
    sync.set_autostartrepeat(true);
    deliver(SpellingCodec::syncGame, sync);
    EXPECT_EQ(record.autoStart, std::optional<qint64>(at));
    EXPECT_EQ(record.repeat, std::optional<bool>(true));
    const int updatesBefore = roomUpdates;

    EventAutoStart autoStart;
    // Only the time is set, so this event moves the start by ten minutes and says nothing about
    // repeating.
    autoStart.set_time(at + 600);
    deliver(SpellingCodec::eventAutoStart, autoStart);
    EXPECT_EQ(record.autoStart, std::optional<qint64>(at + 600));
    // The game holds the moment as a QDateTime and the record as seconds; both must name the same
    // instant.
    EXPECT_EQ(game->autoStartTime(), QDateTime::fromSecsSinceEpoch(at + 600));
    EXPECT_EQ(roomUpdates, updatesBefore + 1);

    sync.set_autostarttime(0);
    sync.set_autostartrepeat(false);
    deliver(SpellingCodec::syncGame, sync);
    EXPECT_FALSE(record.autoStart);
    EXPECT_FALSE(record.repeat);
    // The sync clears the start and the repetition together and causes one room update, not two.
    EXPECT_EQ(roomUpdates, updatesBefore + 2);
}

// A spectator is tracked in audiences() only, so the head count and the seat events stay as they
// were.
TEST_F(SpellingGameTest, AudienceJoinsChangeNeitherCountNorSeats)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}}));
    const int attrsBefore = attrEvents;
    EventJoin join;
    join.set_uid(30);
    join.set_jointype(racepb::audience);
    deliver(SpellingCodec::eventJoin, join);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(attrEvents, attrsBefore);
    EXPECT_EQ(game->audiences(), std::vector<qint64>({30}));

    // Turns the spectator into a player, who from then on has seat attributes.
    EventAsPlayer seated;
    seated.set_uid(30);
    seated.set_owner(false);
    deliver(SpellingCodec::eventAsPlayer, seated);
    EXPECT_NE(game->attrOf(30), nullptr);
}

// An error that names a device is meant for that device alone; here the own one is dev-1. For
// another device even the disconnect flag has no effect, while an error without a device id, as in
// the first test, applies.
TEST_F(SpellingGameTest, ErrorsForAnotherDeviceAreIgnoredAndDisconnectLeaves)
{
    make();
    Error error;
    error.set_info("别处");
    error.set_deviceid("dev-2");
    error.set_disconnect(true);
    deliver(SpellingCodec::error, error);
    EXPECT_TRUE(callback.leaves.empty());
    error.set_deviceid("dev-1");
    deliver(SpellingCodec::error, error);
    ASSERT_EQ(callback.leaves.size(), 1u);
    // The same reason as for a room that was dissolved or closed.
    EXPECT_EQ(callback.leaves[0].reason, 2);
    EXPECT_EQ(callback.leaves[0].info, QStringLiteral("别处"));
}

// Ids such as 1106, which lies between the known 1105 and 1107, are ignored quietly. The join body
// promises five bytes and has none, so it throws before a seat is touched.
TEST_F(SpellingGameTest, BadInputLeavesTheRoomConsistent)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}));
    // Unknown ids are dropped.
    for (const quint32 id : {999u, 1015u, 1106u, 1201u, 1309u, 1319u})
        game->handleMessage(id, QByteArray("\x08\x01", 2));
    // A body that does not decode fails in its handler and changes nothing.
    EXPECT_THROW(game->handleMessage(SpellingCodec::eventJoin, QByteArray("\x0a\x05", 2)), AppException);
    EXPECT_EQ(game->playerAttrs().size(), 2u);

    // A full room, twice listed, with records of strangers.
    record.max = 50;
    std::vector<Seat> crowd;
    for (qint64 uid = 1000; uid < 1049; ++uid)
        crowd.push_back({uid});
    // 49 strangers and the own user fill the 50 seats exactly.
    crowd.push_back({self});
    SyncGame big = syncOf(running, crowd);
    // Merging appends repeated fields, so all 50 players are now listed twice. The limit must
    // apply to distinct users, not to the 100 entries, or this valid room would be refused.
    big.MergeFrom(syncOf(running, crowd));
    // A record without a matching seat is dropped, which keeps the number of records equal to the
    // number of seats.
    auto *stranger = big.add_playerrecords();
    stranger->set_uid(424242);
    stranger->set_words(1);
    deliver(SpellingCodec::syncGame, big);
    EXPECT_EQ(game->playerAttrs().size(), crowd.size());
    EXPECT_EQ(game->playerRecords().size(), crowd.size());
    EXPECT_EQ(record.count, qint64(crowd.size()));

    // A room of thousands is no state of a room of 50: refused whole, the room stays as it was; a join
    // past the last seat too.
    std::vector<Seat> thousands = crowd;
    for (qint64 uid = 2000; uid < 7000; ++uid)
        thousands.push_back({uid});
    deliver(SpellingCodec::syncGame, syncOf(prepare, thousands));
    // Still running although the refused sync said prepare, so no part of it was taken over.
    EXPECT_EQ(game->lifecycle(), Lifecycle::running);
    EXPECT_EQ(game->playerAttrs().size(), crowd.size());
    EXPECT_EQ(record.count, qint64(crowd.size()));
    EventJoin late;
    late.set_uid(9999);
    deliver(SpellingCodec::eventJoin, late);
    // The join would be the 51st player, so it leaves neither a seat nor a higher count.
    EXPECT_EQ(game->attrOf(9999), nullptr);
    EXPECT_EQ(record.count, qint64(crowd.size()));
}

TEST_F(SpellingGameTest, TheRemindCooldownRunsDownWhilePreparing)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self, true}, {8, true}}, 8));
    try {
        // Sending fails here with the exception below. The cooldown starts all the same, so a
        // failed reminder cannot be repeated at once.
        game->op().remind();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("操作失败"));
    }
    EXPECT_EQ(game->selfAttr()->remindCooldown, 60);
    // One step per tick: 60 - 59 leaves 1, and the next tick ends the cooldown.
    tick(59);
    EXPECT_EQ(game->selfAttr()->remindCooldown, 1);
    tick(1);
    EXPECT_FALSE(game->selfAttr()->remindCooldown);
    EXPECT_EQ(linesStartingWith(QStringLiteral("Op#remind:")).size(), 1);
}
