/*
 * Drives the race home's view model against a scripted service and checks the status text, page,
 * dialogs and toasts that follow. A test first scripts an answer for a path, then builds the view
 * model with start() and runs one status check with check(); afterwards it reads the view model,
 * its signals and the service's request log. The link waiting in SpellingAutoEntry::pending() is
 * shared static state, so the fixture clears it after each test.
 */
#include "desktop/page/race/hall/vm/spelling_auto_entry.h"
#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "page/view_model_registry.h"
#include "race_hall_fixture.h"
#include "testkit/case_name.h"
#include "tool/storage/local_value_storage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The race tab's view model, bound and registered as the race home is.
class SpellingHomeTest : public RaceHallFixture
{
protected:
    void SetUp() override
    {
        RaceHallFixture::SetUp();
        signIn(21);
    }

    // A test that ended before start() leaves `vm` null, hence the guard. The registry was given
    // the raw pointer, so the entry is removed while the object still exists, then the view model
    // is disposed and freed. The pending link is cleared so that the next test's first check does
    // not act on it.
    void TearDown() override
    {
        if (vm) {
            ViewModelRegistry::remove(typeid(SpellingHomeViewVm), vm.get());
            vm->dispose();
            vm.reset();
        }
        SpellingAutoEntry::pending().reset();
        RaceHallFixture::TearDown();
    }

    // Kept out of SetUp so that a test can change the account or script the service first. State
    // is bound before initState runs. Starting asks for no welcome by itself: the wrongPassword
    // case below still counts 0 of them after start().
    SpellingHomeViewVm &start()
    {
        vm = std::make_unique<SpellingHomeViewVm>();
        vm->bindState(&screen);
        vm->initState();
        ViewModelRegistry::add(typeid(SpellingHomeViewVm), vm.get());
        return *vm;
    }

    // Runs one status check to its end. It dereferences `vm`, so start() has to come first.
    void check() { waitFor(vm->handleMasterStatus()); }

    ScreenHost screen;
    std::unique_ptr<SpellingHomeViewVm> vm;
};

struct StatusCase
{
    const char *name;
    qint64 uid;
    // 50 is still treated as offline and 51 is let through to the welcome, so the two cases sit on
    // either side of the limit.
    qsizetype tokenLength;
    Json welcome; // null: the welcome fails
    QString status;
    int page;
    // 0 where the account alone settles the status and the service is not asked.
    size_t welcomeCalls;
};

class SpellingHomeStatusTest
    : public SpellingHomeTest
    , public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(SpellingHomeStatusTest, StatusFollowsAccountAndWelcomeVersion)
{
    const StatusCase &c = GetParam();
    // SetUp has already signed in user 21, so the guest case has to log out explicitly.
    if (c.uid == 0)
        waitFor(Master::logout());
    else
        signIn(c.uid, 0, c.tokenLength);
    // The guest and token50 cases also get the failure scripted. Their expected count of 0 shows
    // that it is not reached.
    if (c.welcome.is_null())
        service().fail("/spelling/lobby/welcome", 500, "服务器开小差了");
    else
        service().ok("/spelling/lobby/welcome", c.welcome);
    start();
    // No value means not checked yet, which differs from the empty text that the hall and inRoom
    // cases end with.
    EXPECT_FALSE(vm->statusText().has_value());
    check();
    ASSERT_TRUE(vm->statusText().has_value());
    EXPECT_EQ(*vm->statusText(), c.status);
    EXPECT_EQ(vm->currentPage(), c.page);
    EXPECT_EQ(service().count("/spelling/lobby/welcome"), c.welcomeCalls);
}

// 6 is the one number let in here: 5 and 7 get the same upgrade text, so the comparison is for
// equality and not for a minimum, while 0 means maintenance. With 6, a room in the welcome selects
// page 0 and no room selects page 1.
INSTANTIATE_TEST_SUITE_P(Cases, SpellingHomeStatusTest,
    ::testing::Values(
        StatusCase {"guest", 0, 0, nullptr, QStringLiteral("当前是单机模式，无法进行拼字"), 1, 0},
        StatusCase {"token50", 21, 50, nullptr, QStringLiteral("当前是离线状态，请重新上线再拼字"), 1, 0},
        StatusCase {"maintenance", 21, 51, raceWelcomeJson(0), QStringLiteral("拼字服务器正在维护中"), 1, 1},
        StatusCase {
            "version5", 21, 64, raceWelcomeJson(5), QStringLiteral("APP版本过低，请升级最新版本"), 1, 1},
        StatusCase {
            "version7", 21, 64, raceWelcomeJson(7), QStringLiteral("APP版本过低，请升级最新版本"), 1, 1},
        StatusCase {"hall", 21, 64, raceWelcomeJson(6), QString(), 1, 1},
        StatusCase {"inRoom", 21, 64, raceWelcomeJson(6, raceHasRoomJson(12345)), QString(), 0, 1},
        StatusCase {"welcomeFails", 21, 64, nullptr, QStringLiteral("服务器开小差了"), 1, 1}),
    testkit::CaseName());

TEST_F(SpellingHomeTest, TheAnnouncementIsTheLatestWelcomes)
{
    Json welcome = raceWelcomeJson(6);
    welcome["marquee"] = "今晚八点拼字大赛";
    service().ok("/spelling/lobby/welcome", welcome);
    start();
    EXPECT_EQ(vm->marquee(), QString()) << "nothing before the first welcome";
    check();
    EXPECT_EQ(vm->marquee(), QStringLiteral("今晚八点拼字大赛"));
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    check();
    EXPECT_EQ(vm->marquee(), QString()) << "a welcome without one takes the strip away";
}

TEST_F(SpellingHomeTest, NoticeShowsOnceWhateverTheButton)
{
    const Json dialog {{"id", 7}, {"title", "公告"}, {"content", "内容"}, {"cancel", "关闭"},
        {"confirm", "查看"}, {"confirmLink", nullptr}};
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6, nullptr, dialog));
    start();
    // The spy is attached before the check, since a signal sent earlier would not be counted.
    QSignalSpy asked(vm.get(), &SpellingHomeViewVm::textDialogRequested);
    check();
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    // Closed with `false`, the dialog's id 7 is still stored under DialogId, and that stored id
    // keeps the second check from asking again.
    vm->textDialogClosed(TextDialog::fromJson(dialog), false);
    EXPECT_EQ(kv().readInt(QStringLiteral("DialogId"), 0), 7);
    check();
    // Gives a second request that is still queued the chance to arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 1);
}

// The first welcome carries room 22222, so the link to 33333 stays pending and no search is sent.
// The second has no room: the link is taken and searched, and as that room is locked the password
// dialog is asked for with the link's own entry type.
TEST_F(SpellingHomeTest, PendingLinkWaitsForAWelcomeWithoutRoom)
{
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6, raceHasRoomJson(22222)));
    service().ok("/spelling/lobby/search", raceRoomJson(33333, true));
    SpellingAutoEntry::pending() = SpellingAutoEntry {EntryType::invite, 33333};
    start();
    QSignalSpy password(vm.get(), &SpellingHomeViewVm::passwordDialogRequested);
    check();
    EXPECT_TRUE(SpellingAutoEntry::pending().has_value());
    EXPECT_EQ(service().count("/spelling/lobby/search"), 0u);

    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    check();
    EXPECT_FALSE(SpellingAutoEntry::pending().has_value());
    ASSERT_TRUE(waitUntil([&] { return password.count() == 1; }));
    EXPECT_EQ(password.at(0).at(0).value<EntryType>(), EntryType::invite);
    EXPECT_EQ(service().body("/spelling/lobby/search")["roomNo"], 33333);
}

// Room 10001 is both locked and started and leads to the password, so the lock is looked at first;
// 10002 is started but open and leads to the half-join question. The result tells whether the
// search succeeded, not whether the room was entered.
TEST_F(SpellingHomeTest, SearchLeadsToPasswordOrHalfJoinOrTellsTheFailure)
{
    start();
    QSignalSpy password(vm.get(), &SpellingHomeViewVm::passwordDialogRequested);
    QSignalSpy half(vm.get(), &SpellingHomeViewVm::halfJoinDialogRequested);

    service().ok("/spelling/lobby/search", raceRoomJson(10001, true, true));
    EXPECT_TRUE(waitFor(vm->searchRoom(EntryType::lobby, 10001)));
    ASSERT_TRUE(waitUntil([&] { return password.count() == 1; }));
    EXPECT_TRUE(password.at(0).at(1).value<SpellingRoomDto>().started);

    service().ok("/spelling/lobby/search", raceRoomJson(10002, false, true));
    EXPECT_TRUE(waitFor(vm->searchRoom(EntryType::lobby, 10002)));
    ASSERT_TRUE(waitUntil([&] { return half.count() == 1; }));

    service().fail("/spelling/lobby/search", 404, "房间不存在");
    EXPECT_FALSE(waitFor(vm->searchRoom(EntryType::lobby, 10003)));
    EXPECT_EQ(fails, QStringList {QStringLiteral("房间不存在")});
}

struct EntryCase
{
    const char *name;
    std::string refusal;
    SpellingHomeViewVm::EntryOutcome outcome;
    size_t welcomeChecks;
};

class SpellingEntryTest
    : public SpellingHomeTest
    , public ::testing::WithParamInterface<EntryCase>
{
};

// The refusals share the code 400, so the message text alone separates retry from refused.
TEST_P(SpellingEntryTest, ARefusalOtherThanTheWrongPasswordChecksTheStatusAgain)
{
    const EntryCase &c = GetParam();
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    start();
    service().fail("/spelling/room/entry", 400, c.refusal);
    const auto outcome = waitFor(vm->entryRoomOutcome(EntryType::lobby, 12345, QStringLiteral("123456")));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(fails, QStringList {QString::fromStdString(c.refusal)});
    // A status check that was started would have asked by now; the event loop turns until it has.
    if (c.welcomeChecks > 0) {
        EXPECT_TRUE(waitUntil([&] { return service().count("/spelling/lobby/welcome") >= c.welcomeChecks; }));
    }
    QCoreApplication::processEvents();
    // An exact count: 0 shows that a wrong password starts no check, 1 that another refusal does
    // not start two.
    EXPECT_EQ(service().count("/spelling/lobby/welcome"), c.welcomeChecks);
    EXPECT_EQ(service().body("/spelling/room/entry")["password"], "123456");
}

INSTANTIATE_TEST_SUITE_P(Cases, SpellingEntryTest,
    ::testing::Values(
        EntryCase {"wrongPassword", "房间密码不正确", SpellingHomeViewVm::EntryOutcome::retry, 0},
        EntryCase {"dissolved", "房间已解散", SpellingHomeViewVm::EntryOutcome::refused, 1},
        EntryCase {"full", "房间人数已满", SpellingHomeViewVm::EntryOutcome::refused, 1}),
    testkit::CaseName());

TEST_F(SpellingHomeTest, RefreshOnlyActsOnShownPages)
{
    start();
    // Before the first check no page is shown, so the click gives no toast.
    vm->clickRefresh();
    EXPECT_TRUE(infos.isEmpty());
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    check();
    vm->clickRefresh();
    EXPECT_EQ(infos, QStringList {QStringLiteral("刷新成功")});
}

TEST_F(SpellingHomeTest, LeavingForAnotherDeviceKeepsTheRoomCard)
{
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6, raceHasRoomJson(22222)));
    start();
    check();
    // Code 0 leaves the room card in place, so a refresh still answers that the user is in a room;
    // code 2 returns to the hall.
    vm->onRoomLeave(0);
    EXPECT_EQ(vm->currentPage(), SpellingHomeViewVm::inRoomPage);
    vm->clickRefresh();
    EXPECT_EQ(infos, QStringList {QStringLiteral("您已在拼字房间内")});
    vm->onRoomLeave(2);
    EXPECT_EQ(vm->currentPage(), SpellingHomeViewVm::hallPage);
}

} // namespace
