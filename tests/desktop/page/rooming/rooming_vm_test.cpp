/*
 * Checks the view models behind the writing room dialogs without opening a window. RoomScreenHost
 * stands in for the screen, so errors become toasts and closing becomes a counter. The entry tests
 * cover the price table, the limits on the target and the order of steps when entering. The
 * locking tests cover progress, giving up and rescue by a friend, each against a scripted service
 * answer. The last group tests the filter for room numbers, a plain function that needs no
 * fixture.
 */
#include "desktop/page/rooming/vm/upper_text_input_formatter.h"
#include "desktop/page/rooming/vm/write_room_enter_dialog_vm.h"
#include "desktop/page/rooming/vm/write_room_friend_rescue_dialog_vm.h"
#include "desktop/page/rooming/vm/write_room_locking_dialog_vm.h"
#include "desktop/page/rooming/vm/write_room_rescue_dialog_vm.h"
#include "rooming_fixture.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

// The keys of mode1 are out of order on purpose, 1000 before 500, because the deposit depends on
// the order sent. The empty mode3 covers a mode without prices.
const char *priceTable
    = R"({"code":200,"data":{)"
      R"("mode1":{"1000":{"deposit":10,"award":1},"500":{"deposit":5,"award":1},"5000":{"deposit":50,"award":5}},)"
      R"("mode2":{"5":{"deposit":3,"award":1},"60":{"deposit":30,"award":3}},)"
      R"("mode3":{}}})";

class EnterDialogVmTest : public RoomingFixture
{
protected:
    // The host must be bound before initState, so that a failure while loading has somewhere to
    // report. An answer for the price table has to be set on the server before this call.
    void bind(WriteRoomEnterDialogVm &vm)
    {
        vm.bindState(&host);
        vm.initState();
    }

    RoomScreenHost host;
};

TEST_F(EnterDialogVmTest, TheDepositFollowsThePriceTableInTheServicesOrder)
{
    server.answerJson("/writer/room/config", priceTable);
    WriteRoomEnterDialogVm vm(room.get(), &client().writer());
    bind(vm);
    // The price table arrives later than bind returns, and until then a target cannot be set.
    ASSERT_TRUE(waitUntil([&] { return vm.config().has_value(); }));
    EXPECT_EQ(vm.depositHint(), QStringLiteral("设置目标后自动计算"));

    // The lookup walks the entries as sent and stops at the first key above the target, taking the
    // entry before it. 499 is below the very first key, 1000, so that first entry with 10 applies.
    // The deposit is shown although 499 is too small to enter.
    vm.setTargetText(QStringLiteral("499"));
    EXPECT_EQ(vm.depositText(), QStringLiteral("10")) << "the first key is already above: the first entry";
    EXPECT_FALSE(vm.canEnter());
    // 1000 and 500 are not above 4999 but 5000 is, so the entry before it counts: the one for 500,
    // with 5. A sorted table would have given the 10 of the 1000 entry.
    vm.setTargetText(QStringLiteral("4999"));
    EXPECT_EQ(vm.depositText(), QStringLiteral("5")) << "walking 1000, 500, then 5000 is above";
    EXPECT_TRUE(vm.canEnter());
    vm.setTargetText(QStringLiteral("3000"));
    EXPECT_EQ(vm.confirmText(), QStringLiteral("您选择的锁定目标是 码字字数 3000字，是否确定进入小黑屋？"));
    // An empty text is a valid input: it sets the target to zero and clears the deposit.
    vm.setTargetText(QString());
    EXPECT_EQ(vm.depositText(), QString());
    EXPECT_EQ(vm.target(), 0);

    // 600 words would make no sense as minutes, so changing the mode must not carry the number
    // over.
    vm.setTargetText(QStringLiteral("600"));
    vm.setMode(LockMode::writeTime);
    EXPECT_EQ(vm.target(), 0) << "another mode empties the target";
    EXPECT_EQ(vm.depositText(), QString());
    vm.setTargetText(QStringLiteral("4"));
    EXPECT_FALSE(vm.canEnter());
    // 90 lies above both keys, 5 and 60. The walk reaches the end and the last entry applies, with
    // 30.
    vm.setTargetText(QStringLiteral("90"));
    EXPECT_EQ(vm.depositText(), QStringLiteral("30"));
    vm.setMode(LockMode::realTime);
    vm.setTargetText(QStringLiteral("30"));
    EXPECT_EQ(vm.depositText(), QString()) << "an empty table has no deposit to show";
}

TEST_F(EnterDialogVmTest, WithoutThePriceTableNothingMoves)
{
    server.answerJson("/writer/room/config", "<html></html>", 502);
    WriteRoomEnterDialogVm vm(room.get(), &client().writer());
    bind(vm);
    // Both conditions are needed: the request may have been counted before its failure has been
    // reported.
    ASSERT_TRUE(waitUntil([&] { return server.count("/writer/room/config") == 1 && !fails.isEmpty(); }));
    EXPECT_EQ(vm.depositHint(), QStringLiteral("未获取到配置，确保网络可用"));
    // Without prices the target stays at zero. The author gets the reason as a toast and cannot
    // enter with an unknown deposit.
    vm.setTargetText(QStringLiteral("3000"));
    EXPECT_EQ(vm.target(), 0);
    EXPECT_FALSE(vm.canEnter());
    EXPECT_TRUE(infos.contains(QStringLiteral("未获取到配置，确保网络可用")));
}

// A text typed into the target field and whether it may replace the old one in the given mode.
struct TargetCase
{
    const char *name;
    int mode;
    const char *text;
    bool accepted;
};

class TargetFilterTest
    : public EnterDialogVmTest
    , public ::testing::WithParamInterface<TargetCase>
{
};

TEST_P(TargetFilterTest, KeepsTheOldValueUnlessTheNewOneFits)
{
    // The view model is not bound here: whether a text fits depends on the mode and needs no price
    // table.
    WriteRoomEnterDialogVm vm(room.get(), &client().writer());
    vm.setMode(*LockMode::parse(GetParam().mode));
    EXPECT_EQ(vm.acceptTarget(QString::fromUtf8(GetParam().text)), GetParam().accepted);
}

// The largest values are 20000 words and 1440 minutes, the minutes of a day, and one more is
// refused. An empty text must pass or the field could not be cleared. Full-width digits are
// refused although they are digits in Unicode.
INSTANTIATE_TEST_SUITE_P(Texts, TargetFilterTest,
    ::testing::Values(TargetCase {"Empty", 1, "", true}, TargetCase {"LeadingZero", 1, "0", false},
        TargetCase {"Digits", 1, "3000", true}, TargetCase {"WordsMax", 1, "20000", true},
        TargetCase {"WordsAboveMax", 1, "20001", false}, TargetCase {"TimeMax", 2, "1440", true},
        TargetCase {"TimeAboveMax", 2, "1441", false}, TargetCase {"RealAboveMax", 3, "1441", false},
        TargetCase {"Letters", 1, "12a", false}, TargetCase {"FullWidthDigits", 1, "１２", false},
        TargetCase {"Sign", 1, "-5", false}),
    testkit::CaseName());

TEST_F(EnterDialogVmTest, TheGuideCanBeSilencedOnThisMachine)
{
    {
        // Each new view model stands for opening the dialog again. closeGuide(false) hides the
        // guide in this one only and stores nothing.
        WriteRoomEnterDialogVm vm(room.get(), &client().writer());
        EXPECT_TRUE(vm.showGuide());
        vm.closeGuide(false);
        EXPECT_FALSE(vm.showGuide());
    }
    {
        WriteRoomEnterDialogVm vm(room.get(), &client().writer());
        EXPECT_TRUE(vm.showGuide()) << "知道了 shows it again next time";
        // With true the choice is stored, so the next view model starts without the guide.
        vm.closeGuide(true);
    }
    WriteRoomEnterDialogVm vm(room.get(), &client().writer());
    EXPECT_FALSE(vm.showGuide());
    EXPECT_EQ(kv().getBool(QStringLiteral("GuideWriteRoom")), true);
}

TEST_F(EnterDialogVmTest, EnteringNeedsStartAtLoginAndClosesTheDialog)
{
    server.answerJson("/writer/room/config", priceTable);
    WriteRoomEnterDialogVm vm(room.get(), &client().writer());
    bind(vm);
    ASSERT_TRUE(waitUntil([&] { return vm.config().has_value(); }));
    vm.setTargetText(QStringLiteral("500"));

    // Permission to start at login comes first. When it is refused, the service must not be asked
    // for a room, or the author would pay for a stay that cannot be kept.
    desk.startupRefused = true;
    EXPECT_FALSE(waitFor(vm.enter()));
    EXPECT_EQ(server.count("/writer/room/create"), 0u);
    EXPECT_TRUE(infos.contains(QStringLiteral("未允许开机启动，无法使用小黑屋")));

    desk.startupRefused = false;
    // This time start at login is granted and the service refuses. The dialog must stay open and
    // the granted start must be taken back.
    server.answerJson("/writer/room/create", roomEnvelope(4002, nullptr, "灵石不足"));
    EXPECT_FALSE(waitFor(vm.enter()));
    EXPECT_EQ(fails, QStringList {QStringLiteral("灵石不足")});
    EXPECT_EQ(host.backs, 0) << "the dialog stays open";
    // The undoing may finish after enter() has returned, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return !desk.startup; })) << "start at login is undone";

    // The third attempt succeeds. Only now does the dialog close, once, and the request carries
    // the chosen target.
    server.answerJson("/writer/room/create", roomEnvelope(200, roomInfoData("A1B2C3D", 1, 500)));
    EXPECT_TRUE(waitFor(vm.enter()));
    EXPECT_EQ(host.backs, 1);
    EXPECT_TRUE(room->inRooming());
    EXPECT_EQ(bodyOf(server.receivedAt("/writer/room/create").back()).value("lockTarget", 0), 500);
}

class LockingDialogVmTest : public RoomingFixture
{
};

TEST_F(LockingDialogVmTest, ShowsTheProgressTruncated)
{
    enterStay(1, 3000, 1, 3);
    WriteRoomLockingDialogVm vm(*room->locking(), room.get());
    // The first number is the writing time in seconds, the second the words. For a word target
    // only the second counts: 2999 of 3000 is cut to 99 percent, while progress() keeps the exact
    // share.
    room->changeWrite(5, 2999);
    EXPECT_EQ(vm.targetText(), QStringLiteral("码字字数 3000字"));
    EXPECT_EQ(vm.doneText(), QStringLiteral("已完成：2999字"));
    EXPECT_EQ(vm.percentText(), QStringLiteral("99%"));
    EXPECT_GT(vm.progress(), 0.99);
    EXPECT_EQ(vm.rescueText(), QStringLiteral("今日解救：1/3"));
    EXPECT_EQ(vm.lingText(), QStringLiteral("离开需扣除灵石押金：120"));
    EXPECT_TRUE(vm.noteText().contains(QStringLiteral("每日可使用3次好友解救")));
    EXPECT_TRUE(vm.active());
}

TEST_F(LockingDialogVmTest, ATimeStayCountsWholeMinutes)
{
    enterStay(2, 5);
    WriteRoomLockingDialogVm vm(*room->locking(), room.get());
    // 119 seconds are one whole minute, so the text says 1. The percentage uses the seconds: 119
    // of 300 is 39.67, cut to 39. The 40 words play no part.
    room->changeWrite(119, 40);
    EXPECT_EQ(vm.doneText(), QStringLiteral("已完成：1分钟"));
    EXPECT_EQ(vm.percentText(), QStringLiteral("39%"));
}

TEST_F(LockingDialogVmTest, AfterTheStayEndsItSaysHow)
{
    enterStay(1, 3000);
    WriteRoomLockingDialogVm vm(*room->locking(), room.get());
    int redraws = 0;
    // The view model must announce the end by itself, or an open dialog would go on showing the
    // old state.
    QObject::connect(&vm, &WriteRoomLockingDialogVm::changed, &context, [&] { ++redraws; });
    waitFor(room->unlock());
    EXPECT_FALSE(vm.active());
    EXPECT_EQ(vm.statusText(), QStringLiteral("官方解锁成功，已离开小黑屋"));
    EXPECT_GT(redraws, 0);
}

TEST_F(LockingDialogVmTest, GivingUpThatFailsLeavesTheStayRunning)
{
    enterStay(1, 3000);
    WriteRoomLockingDialogVm vm(*room->locking(), room.get());
    RoomScreenHost host;
    vm.bindState(&host);
    // The stay may end only after the service has agreed. On a refusal the author sees its text
    // and can try again.
    server.answerJson("/writer/room/finish", roomEnvelope(5001, nullptr, "服务繁忙"));
    EXPECT_FALSE(waitFor(vm.giveUp()));
    EXPECT_EQ(fails, QStringList {QStringLiteral("服务繁忙")});
    EXPECT_TRUE(vm.active());
    // The second try succeeds. The target was not reached, so the status says that the deposit is
    // gone.
    server.answerJson("/writer/room/finish", roomEnvelope(200));
    EXPECT_TRUE(waitFor(vm.giveUp()));
    EXPECT_EQ(vm.statusText(), QStringLiteral("未完成目标，押金已扣除"));
    EXPECT_FALSE(room->inRooming());
}

TEST_F(LockingDialogVmTest, TheDailyRescuesRunOut)
{
    // Three of three rescues are used. mayAskFriend both answers no and shows the reason, so a
    // caller needs no toast of its own.
    enterStay(1, 3000, 3, 3);
    WriteRoomLockingDialogVm vm(*room->locking(), room.get());
    EXPECT_FALSE(vm.mayAskFriend());
    EXPECT_TRUE(infos.contains(QStringLiteral("今日好友解救次数已达上限")));
}

TEST_F(LockingDialogVmTest, AFriendRescueClosesTheQueryAndEndsTheStay)
{
    // Built before the stay begins, so it has to cope with a room that holds no stay.
    WriteRoomFriendRescueDialogVm none(room.get());
    EXPECT_EQ(none.roomNo(), QString()) << "no stay, empty cells";
    enterStay(1, 3000, 0, 3);
    WriteRoomFriendRescueDialogVm vm(room.get());
    RoomScreenHost host;
    vm.bindState(&host);
    EXPECT_EQ(vm.roomNo(), QStringLiteral("A1B2C3D"));
    // The service still knows the room, so no friend has freed it yet. The query reports that as a
    // failure and stays open.
    server.answerJson("/writer/room/current", roomEnvelope(200, roomInfoData("A1B2C3D", 1, 3000)));
    EXPECT_FALSE(waitFor(vm.refreshRescue()));
    EXPECT_EQ(fails, QStringList {QStringLiteral("您的好友还未完成解救")});
    EXPECT_EQ(host.backs, 0);
    // A refusal counts as success here: the service no longer has a room for the author, which
    // means that the rescue took place. The local stay then ends and the query closes.
    server.answerJson("/writer/room/current", roomEnvelope(4011, nullptr, "没有房间"));
    EXPECT_TRUE(waitFor(vm.refreshRescue()));
    EXPECT_EQ(host.backs, 1);
    EXPECT_FALSE(room->inRooming());
    EXPECT_TRUE(infos.contains(QStringLiteral("好友解救成功，已离开小黑屋")));
}

TEST_F(LockingDialogVmTest, RescuingAFriendPostsTheirRoomNumber)
{
    WriteRoomRescueDialogVm vm(&client().writer());
    RoomScreenHost host;
    vm.bindState(&host);
    server.answerJson("/writer/room/rescue", roomEnvelope(200));
    EXPECT_TRUE(waitFor(vm.rescue(QStringLiteral("AB12CD3"))));
    // Signed: the room number goes positionally as "a".
    EXPECT_EQ(bodyOf(server.receivedAt("/writer/room/rescue").at(0)).value("a", std::string()), "AB12CD3");
    EXPECT_TRUE(infos.contains(QStringLiteral("成功解救好友，快去告知对方刷新解救状态吧")));
    // The same number a second time is refused by the service, and its text reaches the author
    // through the host.
    server.answerJson("/writer/room/rescue", roomEnvelope(4003, nullptr, "今日已解救过该好友"));
    EXPECT_FALSE(waitFor(vm.rescue(QStringLiteral("AB12CD3"))));
    EXPECT_EQ(fails, QStringList {QStringLiteral("今日已解救过该好友")});
}

// kept holds the text the field takes on. An unset value means that the input is refused, while an
// empty string is an accepted empty field.
struct CodeCase
{
    const char *name;
    const char *typed;
    std::optional<QString> kept;
};

class RoomCodeFilterTest : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(RoomCodeFilterTest, TakesUpperCaseDigitsAndLettersWithoutO)
{
    EXPECT_EQ(UpperTextInputFormatter::format(QString::fromUtf8(GetParam().typed)), GetParam().kept);
}

// Lower case is converted, not refused. One bad character refuses the whole input: ab1o does not
// become AB1. The letter O is out in both cases, and full-width letters are not taken for their
// ASCII forms.
INSTANTIATE_TEST_SUITE_P(Texts, RoomCodeFilterTest,
    ::testing::Values(CodeCase {"LowerCaseShownUpper", "ab12cd3", QStringLiteral("AB12CD3")},
        CodeCase {"Empty", "", QString()}, CodeCase {"LetterO", "ab1o", std::nullopt},
        CodeCase {"UpperO", "O", std::nullopt}, CodeCase {"Space", "AB 1", std::nullopt},
        CodeCase {"Punctuation", "AB-1", std::nullopt}, CodeCase {"FullWidth", "ＡＢ", std::nullopt}),
    testkit::CaseName());

} // namespace
