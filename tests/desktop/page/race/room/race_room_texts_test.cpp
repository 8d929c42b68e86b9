/*
 * Pins down the wording and marks of the spelling room as pure input-to-output checks: arguments
 * go into static functions of SpellingRoomTexts and SpellingSeatRules, and the returned string,
 * enum or optional is compared with a literal. Seat tips, seat marks and ending texts are
 * table-driven, with one struct per table feeding a parameterised fixture; the remaining rules are
 * asserted directly. No state is shared, so the tests can run in any order.
 */
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "desktop/page/race/room/vm/spelling_seat_rules.h"
#include "module/spelling/spelling_rule.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

using Role = SpellingRoomTexts::Role;
using Mark = SpellingSeatRules::PrepareMark;

// One row of the seat tip table. Rows are filled by position and four neighbouring fields are
// ints, so swapping two of them still compiles and silently tests something else.
struct TipsCase
{
    const char *name;
    Role role;
    Lifecycle lifecycle;
    int seated;
    int prepared;
    // -1 means no countdown is running; 0 still counts as one, as the "counting down" row shows.
    int countdown;
    int rank;
    QString expected;
};

class SeatTipsTest : public ::testing::TestWithParam<TipsCase>
{
};

TEST_P(SeatTipsTest, ReadsTheRoom)
{
    const auto &c = GetParam();
    EXPECT_EQ(SpellingRoomTexts::seatTips(c.role, c.lifecycle, c.seated, c.prepared, c.countdown, c.rank),
        c.expected);
}

// The unprepared count is seated minus prepared: 3 seated with 1 prepared gives 2人. One person
// alone is too few even when prepared, 1 of 1. The watcher row repeats the 2 of 2 counts of "all
// prepared", so it proves that the audience role decides before the counts do. In the running
// state, countdown 0 hides the rank and -1 reveals it.
INSTANTIATE_TEST_SUITE_P(Seats, SeatTipsTest,
    ::testing::Values(
        TipsCase {"one seated", Role::owner, Lifecycle::prepare, 1, 1, -1, 1, "人数不足，无法开赛"},
        TipsCase {"three seated one prepared", Role::player, Lifecycle::prepare, 3, 1, -1, 1,
            "当前有2人未准备，无法开赛"},
        TipsCase {"all prepared", Role::owner, Lifecycle::prepare, 2, 2, -1, 1, "所有人均已准备，可以开赛"},
        TipsCase {"watcher", Role::audience, Lifecycle::prepare, 2, 2, -1, -1, "观战中"},
        TipsCase {"counting down", Role::player, Lifecycle::running, 2, 2, 0, 2, "即将开始"},
        TipsCase {"running", Role::player, Lifecycle::running, 2, 2, -1, 2, "当前排名：第2名"}),
    testkit::CaseName());

struct MarkCase
{
    const char *name;
    bool viewerIsOwner;
    VipType vip;
    bool seatIsOwner;
    bool prepared;
    Mark expected;
};

class PrepareMarkTest : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P(PrepareMarkTest, FollowsRoleAndMembership)
{
    const auto &c = GetParam();
    EXPECT_EQ(SpellingSeatRules::prepareMark(c.viewerIsOwner, c.vip, c.seatIsOwner, c.prepared), c.expected);
}

// An unprepared player can be kicked by an owner of the free tier, while a prepared one needs
// advance or profession. The owner's own seat shows the badge even with profession and prepared
// set, the combination that gives forceKick on another seat. A viewer who isn't the owner gets no
// kick mark, whatever the membership.
INSTANTIATE_TEST_SUITE_P(Seats, PrepareMarkTest,
    ::testing::Values(MarkCase {"owner sees unprepared kick", true, VipType::free, false, false, Mark::kick},
        MarkCase {"free owner no forced kick", true, VipType::free, false, true, Mark::prepared},
        MarkCase {"advance owner forced kick", true, VipType::advance, false, true, Mark::forceKick},
        MarkCase {"profession owner forced kick", true, VipType::profession, false, true, Mark::forceKick},
        MarkCase {"own seat of owner", true, VipType::profession, true, true, Mark::ownerBadge},
        MarkCase {"player sees no kick", false, VipType::profession, false, false, Mark::none},
        MarkCase {"player sees prepared", false, VipType::profession, false, true, Mark::prepared}),
    testkit::CaseName());

TEST(SeatRulesTest, KickIsAskedAgainAfterTheConfirmation)
{
    // The confirmation was open while the room changed: the owner handed the room on, the player
    // got ready, or the membership ended.
    EXPECT_TRUE(SpellingSeatRules::kickStillAllowed(false, true, VipType::free, false));
    // An ordinary kick lapses once the player is prepared; only the last argument differs from the
    // allowed call above.
    EXPECT_FALSE(SpellingSeatRules::kickStillAllowed(false, true, VipType::free, true));
    // Membership can't replace ownership: profession is refused when the second argument, the
    // owner flag, is false.
    EXPECT_FALSE(SpellingSeatRules::kickStillAllowed(false, false, VipType::profession, false));
    EXPECT_TRUE(SpellingSeatRules::kickStillAllowed(true, true, VipType::advance, true));
    // With the first argument true the kick is a forced one, which a prepared player doesn't block
    // but a free membership does.
    EXPECT_FALSE(SpellingSeatRules::kickStillAllowed(true, true, VipType::free, true));
    EXPECT_FALSE(SpellingSeatRules::kickStillAllowed(true, false, VipType::advance, true));
}

TEST(SeatRulesTest, PlatformMarks)
{
    for (const quint32 code : {1u, 2u, 5u, 6u})
        EXPECT_EQ(SpellingSeatRules::platformGlyph(code), SpellingSeatRules::mobileGlyph) << code;
    EXPECT_EQ(SpellingSeatRules::platformGlyph(3), SpellingSeatRules::desktopGlyph);
    EXPECT_EQ(SpellingSeatRules::platformGlyph(4), SpellingSeatRules::desktopGlyph);
    // Codes just outside 1 to 6 give an empty optional instead of a default glyph.
    EXPECT_EQ(SpellingSeatRules::platformGlyph(0), std::nullopt);
    EXPECT_EQ(SpellingSeatRules::platformGlyph(7), std::nullopt);
    EXPECT_EQ(SpellingSeatRules::inviteText(QStringLiteral("https://x.cn/s/12345")),
        QStringLiteral("风铃起，我在墨岚拼字等你 https://x.cn/s/12345"));
}

struct FinishCase
{
    const char *name;
    // Signed change: positive is a reward, negative a deduction, zero neither.
    qint64 ling;
    bool victory;
    QString title;
    QString content;
    QString reportChange;
};

class EndingTextsTest : public ::testing::TestWithParam<FinishCase>
{
};

TEST_P(EndingTextsTest, FinishAndReportAgree)
{
    const auto &c = GetParam();
    SpellingEndingRank rank;
    rank.words = 1234;
    rank.place = 2;
    rank.lingChange = c.ling;
    rank.victory = c.victory;
    EXPECT_EQ(SpellingRoomTexts::finishTitle(rank.victory), c.title);
    EXPECT_EQ(SpellingRoomTexts::finishContent(rank), c.content);
    EXPECT_EQ(SpellingRoomTexts::lingChange(c.ling), c.reportChange);
}

// The two texts treat the sign differently. For -30 the content drops it, since 扣除 already says it
// is a loss, while the report keeps "-30灵石"; 12 gains an explicit plus. Zero still gets a sentence
// in the content but an empty report string.
INSTANTIATE_TEST_SUITE_P(Ending, EndingTextsTest,
    ::testing::Values(FinishCase {"win", 12, true, "恭喜您获得胜利！",
                          "您本轮码字1234字，排名第2名，奖励 12灵石", "+12灵石"},
        FinishCase {
            "loss", -30, false, "恭喜您完成拼字！", "您本轮码字1234字，排名第2名，扣除 30灵石", "-30灵石"},
        FinishCase {"nothing", 0, false, "恭喜您完成拼字！", "您本轮码字1234字，排名第2名，未获得奖励", ""}),
    testkit::CaseName());

// Plain TEST cases can share this suite name because the parameterised ones are registered under
// the "Ending/" prefix.
TEST(EndingTextsTest, ReportInfoUsesWholeMinutes)
{
    SpellingEnding ending;
    // Total time is in seconds and the division truncates: 59 gives 0 minutes and 119 gives 1, not
    // 2.
    ending.totalTime = 59;
    EXPECT_EQ(SpellingRoomTexts::reportInfo(WordCondition(500), ending),
        QStringLiteral("本轮拼字目标500字，共用时0分钟"));
    ending.totalTime = 119;
    EXPECT_EQ(SpellingRoomTexts::reportInfo(TimeCondition(30), ending),
        QStringLiteral("本轮拼字目标30分钟，共用时1分钟"));
}

TEST(EndingTextsTest, RankMarksAndTheWaivedSeparator)
{
    // Six rows light the first three, five rows only the first; a waived row reads "弃".
    EXPECT_EQ(SpellingRoomTexts::rankTone(6, 3, false), SpellingRoomTexts::RankTone::highlight);
    EXPECT_EQ(SpellingRoomTexts::rankTone(6, 4, false), SpellingRoomTexts::RankTone::normal);
    EXPECT_EQ(SpellingRoomTexts::rankTone(5, 1, false), SpellingRoomTexts::RankTone::highlight);
    EXPECT_EQ(SpellingRoomTexts::rankTone(5, 2, false), SpellingRoomTexts::RankTone::normal);
    // Waived wins over highlight: first place of six would otherwise be lit.
    EXPECT_EQ(SpellingRoomTexts::rankTone(6, 1, true), SpellingRoomTexts::RankTone::waived);
    EXPECT_EQ(SpellingRoomTexts::rankLabel(3, true), QStringLiteral("弃"));
    EXPECT_EQ(SpellingRoomTexts::rankLabel(3, false), QStringLiteral("3"));

    // Relies on a default-constructed SpellingRank not being waived.
    std::vector<SpellingRank> none(3);
    EXPECT_EQ(SpellingRoomTexts::waivedSeparatorAt(none), std::nullopt);
    std::vector<SpellingRank> five(5);
    five[3].waived = true;
    five[4].waived = true;
    // The result is the zero-based index of the first waived row, so rows 0 to 2 stay above the
    // separator.
    EXPECT_EQ(SpellingRoomTexts::waivedSeparatorAt(five), 3);
}

TEST(RoomTextsTest, FloatingPanelLine)
{
    // A lost connection, the false first argument, is reported ahead of the prepare count.
    EXPECT_EQ(
        SpellingRoomTexts::floatLine(false, Lifecycle::prepare, -1, 1, 2), QStringLiteral("拼字连接已断开"));
    EXPECT_EQ(SpellingRoomTexts::floatLine(true, Lifecycle::prepare, -1, 1, 3),
        QStringLiteral("拼字中 · 准备: 1/3"));
    EXPECT_EQ(
        SpellingRoomTexts::floatLine(true, Lifecycle::running, 4, 2, 2), QStringLiteral("拼字即将开始"));
    // Running without a countdown leaves the line empty. QString() equals any empty string here,
    // so null and empty aren't told apart.
    EXPECT_EQ(SpellingRoomTexts::floatLine(true, Lifecycle::running, -1, 2, 2), QString());
    EXPECT_EQ(SpellingRoomTexts::floatLine(true, Lifecycle::initial, -1, 0, 0), QString());
    // The second argument is subtracted from the total: 5 - 2 = 3 remaining.
    EXPECT_EQ(SpellingRoomTexts::remainingPlayers(5, 2), QStringLiteral("剩余参赛：3/5"));
}

} // namespace
