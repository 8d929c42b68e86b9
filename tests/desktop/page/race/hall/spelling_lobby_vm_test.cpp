/*
 * Tests the hall's room list and the rules behind its dialogs: paging, what a tap on a room does,
 * which digits enable a confirm button, and which create forms are accepted. The list tests script
 * one page at a time, wait for the load and compare both the rooms held and the page number that
 * the request carried. The rules are checked as tables whose rows sit on both sides of a limit;
 * most of them need neither account nor service.
 */
#include "desktop/page/race/hall/vm/spelling_create_dialog_vm.h"
#include "desktop/page/race/hall/vm/spelling_hall_view_vm.h"
#include "desktop/page/race/hall/vm/spelling_password_dialog_vm.h"
#include "desktop/page/race/hall/vm/spelling_search_dialog_vm.h"
#include "race_hall_fixture.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

using TapAction = SpellingHallViewVm::TapAction;

class SpellingHallTest : public RaceHallFixture
{
protected:
    void SetUp() override
    {
        RaceHallFixture::SetUp();
        signIn(31);
    }

    // One page of the room list as the service answers it. `next` tells the view model whether a
    // further page may be asked for.
    static Json roomsPage(std::initializer_list<qint64> roomNos, bool next)
    {
        Json data = Json::array();
        for (const qint64 no : roomNos)
            data.push_back(raceRoomJson(no));
        return Json {{"next", next}, {"data", data}};
    }

    // The room numbers in list order, so a comparison checks the order as well as the content.
    static std::vector<qint64> numbers(const SpellingHallViewVm &hall)
    {
        std::vector<qint64> out;
        for (const auto &room : hall.rooms())
            out.push_back(room.roomNo);
        return out;
    }

    ScreenHost screen;
};

// Page 1 brings 10001 and 10002, page 2 brings 10002 and 10003, and the list ends as three rooms
// because the repeated number is dropped. The refresh then replaces the list instead of adding to
// it.
TEST_F(SpellingHallTest, LoadsFurtherPagesAsAskedAndStartsOverOnRefresh)
{
    SpellingHallViewVm hall;
    hall.bindState(&screen);
    service().ok("/spelling/lobby/rooms", roomsPage({10001, 10002}, true));
    waitFor(hall.refreshRooms());
    EXPECT_EQ(numbers(hall), (std::vector<qint64> {10001, 10002}));

    // The second page repeats a room that moved up meanwhile: it stays where it was first seen.
    service().ok("/spelling/lobby/rooms", roomsPage({10002, 10003}, false));
    waitFor(hall.loadMore());
    EXPECT_EQ(numbers(hall), (std::vector<qint64> {10001, 10002, 10003}));
    // Without an index, body() gives the latest request's body; here that is the second one.
    EXPECT_EQ(service().body("/spelling/lobby/rooms")["page"], 2);

    // No further page: scrolling on asks nothing.
    waitFor(hall.loadMore());
    EXPECT_EQ(service().count("/spelling/lobby/rooms"), 2u);

    service().ok("/spelling/lobby/rooms", roomsPage({10009}, false));
    waitFor(hall.refreshRooms());
    EXPECT_EQ(numbers(hall), (std::vector<qint64> {10009}));
    // The refresh counts from page 1 again, although page 2 was the last one loaded and had no
    // successor.
    EXPECT_EQ(service().body("/spelling/lobby/rooms")["page"], 1);
}

TEST_F(SpellingHallTest, AFailedPageIsAskedAgainAndTheListKept)
{
    SpellingHallViewVm hall;
    hall.bindState(&screen);
    service().ok("/spelling/lobby/rooms", roomsPage({10001}, true));
    waitFor(hall.refreshRooms());
    service().fail("/spelling/lobby/rooms", 500, "大厅繁忙");
    waitFor(hall.loadMore());
    EXPECT_EQ(fails, QStringList {QStringLiteral("大厅繁忙")});
    EXPECT_EQ(numbers(hall), (std::vector<qint64> {10001}));
    service().ok("/spelling/lobby/rooms", roomsPage({10002}, false));
    waitFor(hall.loadMore());
    // The page number moves on only when a page has arrived. Had the failed load advanced it, this
    // request would ask for page 3 and the rooms of page 2 would be skipped.
    EXPECT_EQ(service().body("/spelling/lobby/rooms")["page"], 2);
    EXPECT_EQ(numbers(hall), (std::vector<qint64> {10001, 10002}));
}

TEST_F(SpellingHallTest, ARefreshDuringALoadFollowsIt)
{
    SpellingHallViewVm hall;
    hall.bindState(&screen);
    // The extra argument holds the answer back, so the second refresh comes while the first is
    // still loading.
    service().ok("/spelling/lobby/rooms", roomsPage({10001}, true), 200);
    // The task is kept and not awaited yet; waiting here would end the load before the second
    // refresh is made.
    auto first = hall.refreshRooms();
    EXPECT_TRUE(hall.loading());
    waitFor(hall.refreshRooms());
    waitFor(std::move(first));
    // Two requests show that the second refresh was neither dropped nor merged into the first.
    // Waiting for `loading` to end as well keeps a load from outliving the local `hall`.
    ASSERT_TRUE(waitUntil([&] { return service().count("/spelling/lobby/rooms") == 2 && !hall.loading(); }));
    // Index 1 is the second request. It asks for page 1 although the first answer announced a next
    // page, so it is a refresh and not a further load.
    EXPECT_EQ(service().body("/spelling/lobby/rooms", 1)["page"], 1);
}

struct TapCase
{
    const char *name;
    qint64 count;
    qint64 max;
    bool lock;
    bool started;
    TapAction action;
};

// The tap rule is a static function of the room alone, so no fixture with account or service is
// needed.
class SpellingTapTest : public ::testing::TestWithParam<TapCase>
{
};

// The order is full, password, halfJoin, enter. A room with 5 of 5 players that is also locked and
// started counts as full; with 2 of 5 and the same flags it asks for the password.
TEST_P(SpellingTapTest, FirstRuleThatAppliesWins)
{
    const TapCase &c = GetParam();
    SpellingRoomDto room;
    room.count = c.count;
    room.max = c.max;
    room.lock = c.lock;
    room.started = c.started;
    EXPECT_EQ(SpellingHallViewVm::tapAction(room), c.action);
}

// 6 of 5 still counts as full, so the comparison is "at least" and not "equal"; 4 of 5 is the last
// free place and can be entered.
INSTANTIATE_TEST_SUITE_P(Cases, SpellingTapTest,
    ::testing::Values(TapCase {"fullAndLocked", 5, 5, true, true, TapAction::full},
        TapCase {"overFull", 6, 5, false, false, TapAction::full},
        TapCase {"lockedAndStarted", 2, 5, true, true, TapAction::password},
        TapCase {"started", 2, 5, false, true, TapAction::halfJoin},
        TapCase {"open", 4, 5, false, false, TapAction::enter}),
    testkit::CaseName());

struct DigitsCase
{
    const char *name;
    const char *text;
    bool search;
    bool password;
};

// One text is put to both dialogs, because a room number and a password differ in length and in
// how they treat a leading zero.
class SpellingDigitsTest : public ::testing::TestWithParam<DigitsCase>
{
};

TEST_P(SpellingDigitsTest, OnlyWholeNumbersOfTheRightLengthEnableConfirm)
{
    const DigitsCase &c = GetParam();
    EXPECT_EQ(SpellingSearchDialogVm::searchEnabled(QString::fromUtf8(c.text)), c.search);
    EXPECT_EQ(SpellingPasswordDialogVm::enterEnabled(QString::fromUtf8(c.text)), c.password);
}

// A room number has five digits and no leading zero; a password has six and may start with one.
// The full-width digits matter because QChar::isDigit accepts them, so a check built on it alone
// would let them through. "12345 " has six characters but only five digits.
INSTANTIATE_TEST_SUITE_P(Cases, SpellingDigitsTest,
    ::testing::Values(DigitsCase {"roomNo", "12345", true, false},
        DigitsCase {"leadingZero", "01234", false, false}, DigitsCase {"letters", "12a45", false, false},
        DigitsCase {"space", "1234 ", false, false}, DigitsCase {"fullWidth", "１２３４５", false, false},
        DigitsCase {"fourDigits", "1234", false, false}, DigitsCase {"sixDigits", "012345", false, true},
        DigitsCase {"fiveOfSix", "12345 ", false, false}, DigitsCase {"empty", "", false, false}),
    testkit::CaseName());

struct LobbyLimitCase
{
    const char *name;
    qint64 vipType;
    QString hint;
    // The largest size the membership allows; `refused` is one more.
    const char *allowed;
    const char *refused;
};

class SpellingCreateLimitTest
    : public RaceHallFixture
    , public ::testing::WithParamInterface<LobbyLimitCase>
{
};

TEST_P(SpellingCreateLimitTest, RoomSizeFollowsTheMembership)
{
    const LobbyLimitCase &c = GetParam();
    // The form is built without a membership argument, so the account has to be signed in before
    // it to decide the limit.
    signIn(32, c.vipType);
    SpellingCreateDialogVm form;
    ScreenHost screen;
    form.bindState(&screen);
    form.initState();
    EXPECT_EQ(form.maxPlayerHint(), c.hint);
    // A valid word target, so that the player count is the one thing left that can refuse the
    // form.
    form.conditionEditing = QStringLiteral("1000");
    form.maxPlayerEditing = QString::fromUtf8(c.allowed);
    // check() returns either a Request, when the form is accepted, or the text to show as a toast.
    EXPECT_TRUE(std::holds_alternative<SpellingCreateDialogVm::Request>(form.check()));
    form.maxPlayerEditing = QString::fromUtf8(c.refused);
    // std::get throws if the variant holds a Request, so an accepted form fails the test here too.
    EXPECT_EQ(std::get<QString>(form.check()), QStringLiteral("超过最大可创建人数！"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpellingCreateLimitTest,
    ::testing::Values(LobbyLimitCase {"free", 1, QStringLiteral("您是普通会员，最大人数10人"), "10", "11"},
        LobbyLimitCase {"advance", 2, QStringLiteral("您是高级会员，最大人数30人"), "30", "31"},
        LobbyLimitCase {"profession", 3, QStringLiteral("您是高级会员，最大人数50人"), "50", "51"}),
    testkit::CaseName());

struct FormCase
{
    const char *name;
    SpellingPlay play;
    const char *condition;
    const char *players;
    const char *password;
    const char *autoStart;
    QString toast; // empty: accepted
};

class SpellingCreateCheckTest : public ::testing::TestWithParam<FormCase>
{
};

TEST_P(SpellingCreateCheckTest, ChecksInOrder)
{
    const FormCase &c = GetParam();
    // The membership is given directly, so these cases need no signed-in account.
    SpellingCreateDialogVm form(VipType(VipType::free));
    form.setPlay(c.play);
    form.conditionEditing = QString::fromUtf8(c.condition);
    form.maxPlayerEditing = QString::fromUtf8(c.players);
    form.passwordEditing = QString::fromUtf8(c.password);
    // Goes through a setter, unlike the plain fields, because a change here can also switch the
    // repeat off; CreateFormSendsEmptyFieldsAsAbsentAndGuardsTheRepeat covers that.
    form.setAutoStartEditing(QString::fromUtf8(c.autoStart));
    const auto result = form.check();
    if (c.toast.isEmpty())
        EXPECT_TRUE(std::holds_alternative<SpellingCreateDialogVm::Request>(result));
    else
        EXPECT_EQ(std::get<QString>(result), c.toast);
}

// These two texts are shared by the lower and upper edge of each range. They are defined above the
// suite because its cases name them.
const QString wordRange = QStringLiteral("请输入正确的字数范围！");
const QString timeRange = QStringLiteral("请输入正确的时长范围！");

// Both ends of each range are accepted: 500 to 20000 words, 30 to 1440 for a time race and 5 to 60
// for the automatic start. An empty password or start time means none and passes. Each refused row
// breaks a single rule, so its toast shows which check caught it.
INSTANTIATE_TEST_SUITE_P(Cases, SpellingCreateCheckTest,
    ::testing::Values(FormCase {"word499", SpellingPlay::word, "499", "2", "", "", wordRange},
        FormCase {"word500", SpellingPlay::word, "500", "2", "", "", {}},
        FormCase {"word20000", SpellingPlay::word, "20000", "2", "", "", {}},
        FormCase {"word20001", SpellingPlay::word, "20001", "2", "", "", wordRange},
        FormCase {"time29", SpellingPlay::time, "29", "2", "", "", timeRange},
        FormCase {"time30", SpellingPlay::time, "30", "2", "", "", {}},
        FormCase {"time1440", SpellingPlay::time, "1440", "2", "", "", {}},
        FormCase {"time1441", SpellingPlay::time, "1441", "2", "", "", timeRange},
        FormCase {
            "onePlayer", SpellingPlay::word, "1000", "1", "", "", QStringLiteral("最大人数至少为2人！")},
        FormCase {
            "password5", SpellingPlay::word, "1000", "2", "12345", "", QStringLiteral("房间密码为6位数！")},
        FormCase {"passwordLetters", SpellingPlay::word, "1000", "2", "12a456", "",
            QStringLiteral("房间密码为6位数！")},
        FormCase {"password6", SpellingPlay::word, "1000", "2", "012345", "", {}},
        FormCase {
            "autoStart4", SpellingPlay::word, "1000", "2", "", "4", QStringLiteral("自动开赛时间范围有错误")},
        FormCase {"autoStart61", SpellingPlay::word, "1000", "2", "", "61",
            QStringLiteral("自动开赛时间范围有错误")},
        FormCase {"autoStart5", SpellingPlay::word, "1000", "2", "", "5", {}},
        FormCase {"autoStart60", SpellingPlay::word, "1000", "2", "", "60", {}}),
    testkit::CaseName());

// The form needs no account here; the hall fixture is used for its screen and its list of toasts.
TEST_F(SpellingHallTest, CreateFormSendsEmptyFieldsAsAbsentAndGuardsTheRepeat)
{
    SpellingCreateDialogVm form(VipType(VipType::free));
    form.bindState(&screen);
    EXPECT_FALSE(form.checkCreatable());
    form.conditionEditing = QStringLiteral("1000");
    // The target alone is not enough: the button waits for the player count as well.
    EXPECT_FALSE(form.checkCreatable());
    form.maxPlayerEditing = QStringLiteral("5");
    EXPECT_TRUE(form.checkCreatable());

    // Without a start time the repeat stays off and the reason is shown as an info toast.
    form.toggleRepeat();
    EXPECT_FALSE(form.repeat());
    EXPECT_EQ(infos, QStringList {QStringLiteral("需要设置自动开赛定时，才能开启循环模式")});
    form.setAutoStartEditing(QStringLiteral("10"));
    form.toggleRepeat();
    EXPECT_TRUE(form.repeat());
    // Clearing the start time takes the repeat back off, so a form cannot keep repeating without
    // one.
    form.setAutoStartEditing(QString());
    EXPECT_FALSE(form.repeat());

    // Fields left empty arrive as optionals without a value, not as empty strings or zeros, while
    // the two required numbers are parsed from their texts.
    const auto request = std::get<SpellingCreateDialogVm::Request>(form.check());
    EXPECT_FALSE(request.name.has_value());
    EXPECT_FALSE(request.intro.has_value());
    EXPECT_FALSE(request.password.has_value());
    EXPECT_FALSE(request.timing.has_value());
    EXPECT_FALSE(request.repeat);
    EXPECT_EQ(request.condition, 1000);
    EXPECT_EQ(request.maxPlayer, 5);
}

} // namespace
