/*
 * Tests for three view models of the race room: the remind button, the chat card and the dialog
 * that modifies a room. The first two work on a game that GameFixture builds and SetUp fills with
 * a delivered game sync. The dialog tests need no game and describe the room in a plain struct.
 * Time comes from manual clocks, so a pause or a remaining room time is exact and a test moves it
 * itself. The view models answer with texts, flags and refusals, and those are what the tests
 * compare.
 */
#include "desktop/page/race/room/vm/remind_btn_vm.h"
#include "desktop/page/race/room/vm/spelling_modify_dialog_vm.h"
#include "desktop/page/race/room/vm/spelling_room_chat_vm.h"
#include "module/spelling/spelling_actor.h"
#include "testkit/race/game_fixture.h"

#include <gtest/gtest.h>

namespace {

// Both tests need a synced game first: make() creates it, and the sync puts it in the prepare
// state with player 8 and the author in it.
class RemindBtnTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        make();
        deliver(SpellingCodec::syncGame, syncOf(spellingpb::prepare, {{8, true}, {self, true}}, 8));
    }

    // Empty in two cases: the author has no attributes in the game, or no pause is running. The
    // button gets this as a callback, so it reads the game's current value and keeps no copy of
    // its own.
    std::optional<int> cooldown() const
    {
        const auto *own = game->selfAttr();
        return own ? own->remindCooldown : std::nullopt;
    }
};

TEST_F(RemindBtnTest, CountsTheCooldownDownAndStops)
{
    // The button and the game share one clock, so tick() moves the cooldown and the label
    // together.
    RemindBtnVm button([this] { return cooldown(); }, &clock);
    SpellingActorPlayer player(*game);
    ASSERT_TRUE(player.canRemind());
    EXPECT_EQ(button.label(), QStringLiteral("催促房主"));
    EXPECT_TRUE(button.enabled(player.canRemind()));

    // Sending fails without a broker; the cooldown is set before the send.
    try {
        player.remind();
    } catch (const std::exception &) {
        // The pause runs whether or not the urge reached the room.
    }
    // The button is told about the urge separately from remind(). Here the send has failed, yet
    // the label must already show the full 60 seconds.
    button.urged();
    EXPECT_EQ(button.label(), QStringLiteral("60s"));
    // The room's permission is passed as true, so the running pause alone disables the button.
    EXPECT_FALSE(button.enabled(true));
    // 60 - 18 leaves 42, and the next 42 ticks bring it to zero. The label then returns to its
    // resting text and the ticking stops.
    tick(18);
    EXPECT_EQ(button.label(), QStringLiteral("42s"));
    tick(42);
    EXPECT_EQ(button.label(), QStringLiteral("催促房主"));
    EXPECT_FALSE(button.ticking());
}

TEST_F(RemindBtnTest, ABtnMadeDuringThePauseTicksAtOnce)
{
    // The pause is set before the button exists and urged() is not called, so the constructor
    // itself must notice the pause and start ticking.
    game->setRemindCooldown(40);
    RemindBtnVm reopened([this] { return cooldown(); }, &clock);
    EXPECT_EQ(reopened.label(), QStringLiteral("40s"));
    EXPECT_TRUE(reopened.ticking());
    tick(1);
    EXPECT_EQ(reopened.label(), QStringLiteral("39s"));
}

// The static rule needs neither a game nor a clock. Three seconds left are enough to refuse, even
// when the room could start.
TEST(RemindBtnRulesTest, EnabledOnlyWhenTheRoomCanStartAndNoPauseRuns)
{
    EXPECT_TRUE(RemindBtnVm::enabledFor(true, std::nullopt));
    EXPECT_FALSE(RemindBtnVm::enabledFor(false, std::nullopt));
    EXPECT_FALSE(RemindBtnVm::enabledFor(true, 3));
}

class RoomChatTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        make();
        deliver(SpellingCodec::syncGame, syncOf(spellingpb::prepare, {{self, true}, {8}}));
    }

    // Builds a fresh card on the same room chat, as opening it again would. The callbacks capture
    // the fixture and collect the toasts in infos and fails, so a card must not outlive the test.
    std::unique_ptr<SpellingRoomChatVm> card()
    {
        SpellingRoomChatVm::Env env;
        env.selfUid = self;
        env.showInfo = [this](const QString &text) { infos << text; };
        env.showFail = [this](const QString &text) { fails << text; };
        env.builtAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
        return std::make_unique<SpellingRoomChatVm>(game->chatter(), env);
    }

    // Hands a withdrawal straight to the chat. The line is named by its id together with its
    // sender, because two senders can share an id.
    void withdraw(qint64 id, qint64 sender)
    {
        spellingpb::ChatWithdraw message;
        message.set_id(1);
        message.set_withdrawid(quint64(id));
        message.set_withdrawuid(quint64(sender));
        game->chatter().onReceiveChatWithdraw(message);
    }

    QStringList infos;
    QStringList fails;
};

TEST_F(RoomChatTest, ShowsTheKeptHistoryAndFollowsNewLines)
{
    // This line arrives before the card is built, so it reaches the card only through the history.
    game->chatter().appendChatText(clock.nowMs(), 8, QStringLiteral("开写"), false);
    auto chat = card();
    // The later counts are relative to this size, so the test does not depend on how many lines
    // the room holds at the start.
    const size_t kept = chat->lines().size();
    ASSERT_GE(kept, 1u);
    QList<bool> scrolls;
    // Only the scroll flag is recorded. It repeats the last argument of appendChatText: false for
    // the line of player 8, true for the author's own.
    QObject::connect(chat.get(), &SpellingRoomChatVm::appended,
        [&](int first, int count, bool scroll) { scrolls << scroll; });
    game->chatter().appendChatText(clock.nowMs() + 1, 8, QStringLiteral("第二行"), false);
    game->chatter().appendChatText(clock.nowMs() + 2, self, QStringLiteral("我的"), true);
    EXPECT_EQ(chat->lines().size(), kept + 2);
    EXPECT_EQ(scrolls, (QList<bool> {false, true}));
    EXPECT_EQ(chat->kindOf(*chat->lines().back()), SpellingRoomChatVm::LineKind::self);
    // Index kept is the first line added after the card opened, the one from player 8.
    EXPECT_EQ(chat->kindOf(*chat->lines()[kept]), SpellingRoomChatVm::LineKind::other);

    // A closed card no longer hears the room; the history stays with the room.
    chat.reset();
    game->chatter().appendChatText(clock.nowMs() + 3, 8, QStringLiteral("后来"), false);
    // Two lines came while the first card was open and one after it closed, so a new card shows
    // kept + 3.
    EXPECT_EQ(card()->lines().size(), kept + 3);
}

TEST_F(RoomChatTest, WithdrawRemovesOnlyTheSameLineAndWarnsForOwnLines)
{
    // Both lines get the same id on purpose. Matching by id alone would remove the wrong line, or
    // both.
    const qint64 id = clock.nowMs();
    auto chat = card();
    game->chatter().appendChatText(id, 8, QStringLiteral("他的"), false);
    game->chatter().appendChatText(id, self, QStringLiteral("我的"), false);
    const size_t before = chat->lines().size();

    // Taking back the line of player 8 must leave the author's line in place and raise no warning.
    withdraw(id, 8);
    ASSERT_EQ(chat->lines().size(), before - 1);
    EXPECT_TRUE(fails.isEmpty());
    // The lines are held by a base type, so the cast is needed to ask who sent the one that is
    // left.
    const auto *left = dynamic_cast<const TextMessage *>(chat->lines().back().get());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->sender(), self);

    // Now the author's own line is withdrawn, and this time the warning appears as a failure
    // toast.
    withdraw(id, self);
    EXPECT_EQ(chat->lines().size(), before - 2);
    EXPECT_EQ(fails, QStringList {QStringLiteral("请勿发表不当言论！")});
}

TEST_F(RoomChatTest, InputIsTrimmedAndRefusalsKeepIt)
{
    auto chat = card();
    // The ideographic space U+3000 counts as blank like the ASCII ones, so nothing is left after
    // trimming. Sending is then refused silently, without a toast.
    EXPECT_FALSE(chat->setInput(QStringLiteral("  \u3000 ")));
    EXPECT_FALSE(chat->canSend());
    EXPECT_FALSE(chat->send());
    EXPECT_TRUE(infos.isEmpty());

    EXPECT_TRUE(chat->setInput(QStringLiteral(" 你好 ")));
    EXPECT_EQ(chat->inputText(), QStringLiteral("你好"));
    // No broker: the send fails and says so; the author's text stays.
    EXPECT_FALSE(chat->send());
    EXPECT_EQ(infos, QStringList {QStringLiteral("消息发送失败")});
    EXPECT_EQ(chat->inputText(), QStringLiteral("你好"));

    // 151 characters are over the limit. The check uses last() because the toast of the failed
    // send is still in the list.
    chat->setInput(QString(151, QChar(u'字')));
    EXPECT_FALSE(chat->send());
    EXPECT_EQ(infos.last(), QStringLiteral("消息长度超过上限"));
}

// The calendar day decides, not the time passed: 23:59 on the day before is only 9 hours 31
// minutes before the card was built, yet it is shown with its date.
TEST(RoomChatTimeTest, SameDayShowsTheTimeOtherDaysTheDate)
{
    const QDateTime built(QDate(2026, 12, 16), QTime(9, 30));
    EXPECT_EQ(SpellingRoomChatVm::timeText(QDateTime(QDate(2026, 12, 16), QTime(8, 5)), built),
        QStringLiteral("08:05"));
    EXPECT_EQ(SpellingRoomChatVm::timeText(QDateTime(QDate(2026, 12, 15), QTime(23, 59)), built),
        QStringLiteral("2026.12.15 23:59"));
}

class ModifyDialogTest : public ::testing::Test
{
protected:
    // Moves the clock far from zero, so the times derived from it are ordinary dates.
    void SetUp() override { clock.advance(1'700'000'000'000); }

    // A room of play 1 with a target of 500 words. The extra 30 seconds keep the remaining time
    // clear of a minute boundary: room(20) dissolves in 20.5 minutes and counts as 20 whole ones.
    SpellingModifyDialogVm::Current room(int minutesLeft) const
    {
        SpellingModifyDialogVm::Current current;
        current.play = 1;
        current.target = 500;
        current.name = QStringLiteral("夜行");
        current.intro = QStringLiteral("拼不拼");
        current.password = QStringLiteral("123456");
        current.dissolveAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + minutesLeft * 60'000 + 30'000);
        return current;
    }

    ManualScheduler clock;
};

TEST_F(ModifyDialogTest, StartsFromTheRoom)
{
    SpellingModifyDialogVm vm(room(20), &clock);
    // The lower end of the hint is 500 words for play 1. The upper end of the auto start range
    // below is the room's own remaining time, 20 minutes here.
    EXPECT_EQ(vm.conditionHint(), QStringLiteral("500~20000字"));
    EXPECT_EQ(vm.condition(), QStringLiteral("500字"));
    EXPECT_EQ(vm.autoStartHint(), QStringLiteral("5～20分钟后"));
    EXPECT_TRUE(vm.autoStartEditable());
    EXPECT_FALSE(vm.resetEnabled());
    EXPECT_TRUE(vm.confirmEnabled());
    // The room intro is required: emptying it is enough to block the confirmation.
    vm.setRoomIntro(QString());
    EXPECT_FALSE(vm.confirmEnabled());

    auto time = room(20);
    // Play 2 counts minutes, so the same target field now means 30 minutes and the range changes
    // with it.
    time.play = 2;
    time.target = 30;
    SpellingModifyDialogVm timed(time, &clock);
    EXPECT_EQ(timed.conditionHint(), QStringLiteral("30~1440分钟"));
    EXPECT_EQ(timed.condition(), QStringLiteral("30分钟"));
}

TEST_F(ModifyDialogTest, FourMinutesLeftLocksTheAutoStart)
{
    // 4.5 minutes are left, below the smallest auto start of 5 minutes. No valid range remains, so
    // the hint is empty and the placeholder gives the reason.
    SpellingModifyDialogVm vm(room(4), &clock);
    EXPECT_EQ(vm.autoStartHint(), QString());
    EXPECT_EQ(vm.autoStartPlaceholder(), QStringLiteral("房间剩余时间小于5分钟"));
    EXPECT_FALSE(vm.autoStartEditable());
    EXPECT_FALSE(vm.resetEnabled());
    // toggleRepeat returns the reason for a refusal. Repeating needs an auto start, and here none
    // can be set.
    EXPECT_EQ(vm.toggleRepeat(), QStringLiteral("需要设置自动开赛定时，才能开启循环模式"));
}

TEST_F(ModifyDialogTest, SendsOnlyWhatChanged)
{
    SpellingModifyDialogVm vm(room(20), &clock);
    // The same password is typed again. Changes are found by comparing with the room's values, so
    // a touched but equal field is not sent.
    vm.setPassword(QStringLiteral("123456"));
    auto same = vm.modifyRoom();
    ASSERT_TRUE(same.changes);
    EXPECT_FALSE(same.changes->roomInfo());
    EXPECT_FALSE(same.changes->target);
    EXPECT_FALSE(same.changes->timingChanged());

    vm.setCondition(QStringLiteral("800"));
    // Clearing the password is a change to an empty one and has to be sent. That differs from the
    // name, which was left alone and stays unset.
    vm.setPassword(QString());
    auto changed = vm.modifyRoom();
    ASSERT_TRUE(changed.changes);
    EXPECT_EQ(changed.changes->target, 800);
    EXPECT_EQ(changed.changes->password, QString());
    EXPECT_FALSE(changed.changes->name);
}

// One input the dialog must refuse. A null autoStart means the field is not touched at all, which
// is not the same as typing an empty text.
struct RefusalCase
{
    const char *name;
    QString condition;
    QString password;
    QString autoStart;
    QString refusal;
};

class ModifyRefusalTest
    : public ModifyDialogTest
    , public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ModifyRefusalTest, KeepsTheDialogOpenWithTheReason)
{
    const auto &c = GetParam();
    SpellingModifyDialogVm vm(room(20), &clock);
    vm.setCondition(c.condition);
    vm.setPassword(c.password);
    if (!c.autoStart.isNull())
        vm.setAutoStart(c.autoStart);
    // An outcome carries either changes or a refusal. A refused one must have no changes, or the
    // caller could send a half valid form.
    const auto outcome = vm.modifyRoom();
    EXPECT_FALSE(outcome.changes);
    EXPECT_EQ(outcome.refusal, c.refusal);
}

// Each case breaks one rule by the smallest step: 499 and 20001 lie just outside 500 to 20000
// words, five characters are one short for a password, and 4 and 21 minutes lie just outside 5 to
// 20. The upper word case also carries the unit the field shows.
INSTANTIATE_TEST_SUITE_P(Modify, ModifyRefusalTest,
    ::testing::Values(RefusalCase {"words below range", "499", "", QString(), "请输入正确的字数范围！"},
        RefusalCase {"words above range", "20001字", "", QString(), "请输入正确的字数范围！"},
        RefusalCase {"short password", "500", "12345", QString(), "密码不能小于6位"},
        RefusalCase {"auto start below five", "500", "", "4", "自动开赛时间范围有错误"},
        RefusalCase {"auto start past dissolve", "500", "", "21", "自动开赛时间范围有错误"}),
    testkit::CaseName());

TEST_F(ModifyDialogTest, ResetClearsASetStartAndItsRepeat)
{
    // The room already has a start ten minutes ahead and repeats. Such a start is shown as a clock
    // time and cannot be edited until it is reset.
    auto current = room(30);
    current.autoStart = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 10 * 60'000);
    current.repeat = true;
    SpellingModifyDialogVm vm(current, &clock);
    EXPECT_TRUE(vm.autoStart().contains(QLatin1Char(':')));
    EXPECT_FALSE(vm.autoStartEditable());
    EXPECT_TRUE(vm.resetEnabled());

    vm.resetAutoStartTime();
    EXPECT_TRUE(vm.autoStartEditable());
    EXPECT_FALSE(vm.repeat());
    // A cleared start is sent as timing 0 and repeat false, both explicitly. Leaving them unset
    // would mean no change.
    const auto outcome = vm.modifyRoom();
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->timing, 0);
    EXPECT_EQ(outcome.changes->repeat, false);

    // Without a start set, an empty input sends nothing for the timing.
    SpellingModifyDialogVm plain(room(30), &clock);
    plain.setAutoStart(QString());
    EXPECT_FALSE(plain.modifyRoom().changes->timingChanged());
    // 15 lies within 5 to 30 minutes. With a start entered, toggleRepeat returns no refusal and
    // the repeat goes out with the timing.
    plain.setAutoStart(QStringLiteral("15"));
    EXPECT_EQ(plain.toggleRepeat(), std::nullopt);
    const auto timed = plain.modifyRoom();
    EXPECT_EQ(timed.changes->timing, 15);
    EXPECT_EQ(timed.changes->repeat, true);
}

} // namespace
