/*
 * Checks the chat and the player and owner actions of a spelling game without a server. Tests
 * create the game through the fixture, bring it into a state by delivering a sync message, then
 * act on it and look at the failure message, the log lines, the toasts or the listener calls.
 * Since nothing can really be sent, an input that passes its checks shows itself by the sender's
 * failure, while a refused one fails earlier with a message of its own. Time moves only when a
 * test advances the fixture's clock.
 */
#include "module/spelling/spelling_actor.h"
#include "testkit/race/game_fixture.h"
#include "util/app_exception.h"

using namespace spellingpb;

namespace {
// Returns the message of the AppException the action throws. Without one it returns a text that no
// case expects, so an action that wrongly succeeds fails the comparison; exceptions of other types
// pass through to the test framework.
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const AppException &error) {
        return error.message();
    }
    return QStringLiteral("no failure");
}
} // namespace

using ChatterTest = GameFixture;

TEST_F(ChatterTest, SendingChecksTheTextBeforeAnythingGoesOut)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}}));
    // The limit is inclusive: 150 characters pass the length check and fail only at the sender,
    // 151 are refused before it. The character used is a single UTF-16 unit, so the string's size
    // equals the number of characters.
    const struct
    {
        const char *name;
        QString text;
        const char *failure;
    } cases[] = {
        {"empty", QString(), "消息不能为空串"},
        {"151 characters", QString(151, QChar(0x5b57)), "消息长度超过上限"},
        {"150 characters reach the sender, not linked here", QString(150, QChar(0x5b57)), "消息发送失败"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { game->chatter().sendText(c.text); }), QString::fromUtf8(c.failure));
    }
    // The text never reaches the log.
    for (const QString &line : logLines)
        EXPECT_FALSE(line.contains(QChar(0x5b57))) << line.toStdString();

    // The ban on chatting arrives as room state in a fresh sync. The text "hi" is neither empty
    // nor too long, so the ban is the only reason left to refuse it.
    SyncGame muted = syncOf(prepare, {{self}});
    muted.set_disablechat(true);
    deliver(SpellingCodec::syncGame, muted);
    EXPECT_EQ(
        failureOf([&] { game->chatter().sendText(QStringLiteral("hi")); }), QStringLiteral("房间已禁止聊天"));
}

TEST_F(ChatterTest, ATimeLineSeparatesLinesMoreThanFiveMinutesApart)
{
    make();
    Chatter &chat = game->chatter();
    std::vector<std::vector<Message::Kind>> calls;
    // Records one list of kinds per call, which also shows that a time line comes in the same call
    // as the line it precedes.
    chat.setListener([&calls](const std::vector<MessagePtr> &messages, bool removed, bool) {
        std::vector<Message::Kind> kinds;
        for (const auto &m : messages)
            kinds.push_back(m->kind());
        calls.push_back(kinds);
    });
    using K = Message::Kind;
    chat.appendChatText(1, 8, QStringLiteral("a"), false);
    clock.advance(4 * 60'000);
    chat.appendChatText(2, 8, QStringLiteral("b"), false);
    clock.advance(6 * 60'000);
    chat.appendSystemHint(QStringLiteral("hint"));
    clock.advance(6 * 60'000);
    chat.appendSystemText(QStringLiteral("c"));
    // The first line gets a time line, the one 4 minutes later does not. The hint gets none even
    // though 6 minutes have passed, while the system text another 6 minutes on does.
    EXPECT_EQ(calls,
        (std::vector<std::vector<K>> {
            {K::time, K::text}, {K::text}, {K::systemHint}, {K::time, K::systemText}}));
}

TEST_F(ChatterTest, AWithdrawalRemovesTheLineAndTellsOnlyItsSender)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}));
    Chatter &chat = game->chatter();
    // Both lines carry id 500 and differ only in their sender, so a withdrawal has to match id and
    // sender together to take out the right one.
    chat.appendChatText(500, 8, QStringLiteral("theirs"), false);
    chat.appendChatText(500, self, QStringLiteral("mine"), true);
    int removals = 0;
    chat.setListener(
        [&removals](const std::vector<MessagePtr> &, bool removed, bool) { removals += removed; });
    // The cases run on the same chat and their expected values are running totals, so their order
    // matters. The third finds no line from user 9: the count stays at 2 and the toast list keeps
    // its single entry.
    const struct
    {
        const char *name;
        qint64 sender;
        QStringList toasts;
        int removals;
    } cases[] = {
        {"another user's line, no toast", 8, {}, 1},
        {"the user's own line with info", self, {QStringLiteral("含敏感词")}, 2},
        {"a line not in the history", 9, {QStringLiteral("含敏感词")}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatWithdraw withdraw;
        withdraw.set_type(spellingpb::system);
        withdraw.set_withdrawid(500);
        withdraw.set_withdrawuid(quint64(c.sender));
        withdraw.set_info(QStringLiteral("含敏感词").toStdString());
        deliver(SpellingCodec::chatWithdraw, withdraw);
        EXPECT_EQ(toasts, c.toasts);
        EXPECT_EQ(removals, c.removals);
    }
    EXPECT_FALSE(chatTexts().contains(QStringLiteral("theirs")));
    EXPECT_FALSE(chatTexts().contains(QStringLiteral("mine")));
}

using SpellingActorTest = GameFixture;

TEST_F(SpellingActorTest, TheOwnersInputsAreCheckedBeforeSending)
{
    make();
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{self}, {8}}));
    SpellingActorOwner owner(*game);
    // A case without a logged prefix must be refused before anything is sent. One with a prefix
    // passes the checks and fails in sending, leaving exactly one such line. The full-width digits
    // guard against a general Unicode digit test, which would accept them; timing 3 lies between
    // the permitted 0 and 5.
    const struct
    {
        const char *name;
        std::function<void()> action;
        const char *failure;
        const char *logged;
    } cases[] = {
        {"a 5-character password",
            [&] { owner.changeRoomInfo(std::nullopt, std::nullopt, QStringLiteral("12345")); },
            "房间密码只能为空串或6位数字", nullptr},
        {"a 6-character password with a letter",
            [&] { owner.changeRoomInfo(std::nullopt, std::nullopt, QStringLiteral("12a456")); },
            "房间密码只能为空串或6位数字", nullptr},
        {"a password of full-width digits",
            [&] { owner.changeRoomInfo(std::nullopt, std::nullopt, QStringLiteral("１２３４５６")); },
            "房间密码只能为空串或6位数字", nullptr},
        {"6 digits go out",
            [&] { owner.changeRoomInfo(std::nullopt, std::nullopt, QStringLiteral("012345")); }, "操作失败",
            "Op#changeRoomInfo:"},
        {"an empty password goes out", [&] { owner.changeRoomInfo(std::nullopt, std::nullopt, QString()); },
            "操作失败", "Op#changeRoomInfo:"},
        {"timing 3", [&] { owner.changeTiming(std::nullopt, 3); }, "自动开赛定时只能为0或者至少为5的整数",
            nullptr},
        {"timing 0 goes out", [&] { owner.changeTiming(std::nullopt, 0); }, "操作失败", "Op#changeTiming:"},
        {"a time target in a word race", [&] { owner.changeCondition(TimeCondition(30)); }, "拼字条件不匹配",
            nullptr},
        {"a word target goes out", [&] { owner.changeCondition(WordCondition(800)); }, "操作失败",
            "Op#changeCondition:"},
        {"kick", [&] { owner.kick(8); }, "操作失败", "Op#kick:"},
        {"transfer", [&] { owner.transferOwner(8); }, "操作失败", "Op#transferOwner:"},
        {"start", [&] { owner.start(); }, "操作失败", "Op#start:"},
        {"waive while preparing", [&] { owner.waive(); }, "非生命周期允许的操作", nullptr},
        {"records while preparing", [&] { owner.getRecords(); }, "拼字未开始，不能获取战绩数据", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the set-up and the earlier cases logged, so that the counts below belong to
        // this action alone.
        logLines.clear();
        EXPECT_EQ(failureOf(c.action), QString::fromUtf8(c.failure));
        if (c.logged)
            EXPECT_EQ(linesStartingWith(QString::fromUtf8(c.logged)).size(), 1);
        else
            EXPECT_TRUE(logLines.isEmpty());
    }
}

TEST_F(SpellingActorTest, RolesFollowTheSeats)
{
    make();
    // User 8 owns the room, all three seats are prepared, and the extra flag on user 9 makes that
    // seat the one counted as waived.
    deliver(SpellingCodec::syncGame, syncOf(prepare, {{8, true}, {self, true}, {9, true, true}}, 8));
    SpellingActorPlayer player(*game);
    EXPECT_TRUE(player.canRemind());
    EXPECT_TRUE(player.isPrepare());
    EXPECT_EQ(player.playerCount(), 3);
    EXPECT_EQ(player.playerWaiverCount(), 1);
    EXPECT_EQ(player.playerPrepareCount(), 3);
    EXPECT_TRUE(player.checkOwner(8));
    EXPECT_EQ(player.getPlayingSeats().front().uid, 8);
    // There is no rank yet while the race is only being prepared.
    EXPECT_EQ(player.rank(), -1);
    EXPECT_EQ(player.condition().displayString(), QStringLiteral("500字"));
    // One seat taking back its readiness is enough to turn canRemind() from true to false.
    EventPrepare cancel;
    cancel.set_uid(9);
    cancel.set_action(false);
    deliver(SpellingCodec::eventPrepare, cancel);
    EXPECT_FALSE(player.canRemind());
}
