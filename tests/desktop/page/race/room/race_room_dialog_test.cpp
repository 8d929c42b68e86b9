#include "desktop/page/race/common/spelling_main_btn.h"
#include "desktop/page/race/room/spelling_ending_dialog.h"
#include "desktop/page/race/room/spelling_finish_dialog.h"
#include "desktop/page/race/room/spelling_room_chat.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/spelling_room_global.h"
#include "desktop/page/race/room/spelling_room_record.h"
#include "desktop/page/race/room/spelling_room_seat.h"
#include "desktop/page/race/room/vm/spelling_room_chat_vm.h"
#include "testkit/race/room_fixture.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/list/chat_list.h"
#include "widget/window_fixture.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The author's room on the real broker and the scripted race server, its dialogs in a window.
class RaceRoomDialogTest : public RoomFixture
{
protected:
    qint64 first() const override { return 7241; }

    void SetUp() override
    {
        RoomFixture::SetUp();
        if (HasFatalFailure())
            return;
        window = std::make_unique<TestWindow>();
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? fails : infos) << text;
            });
    }

    void TearDown() override
    {
        SpellingRoomGlobal::dispose();
        window.reset();
        QCoreApplication::processEvents();
        RoomFixture::TearDown();
    }

    // The author owns a new room with a second player seated.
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

    // The open confirmation, answered.
    void answer(bool yes)
    {
        auto *ask = window->openDialog<ConfirmDialog>();
        ASSERT_NE(ask, nullptr);
        yes ? ask->onConfirm() : ask->onCancel();
    }

    std::unique_ptr<TestWindow> window;
    QObject context;
    QStringList infos;
    QStringList fails;
};

TEST_F(RaceRoomDialogTest, AWholeRaceFromSeatsToTheReport)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SpellingRoomDialog::openRoom(room), dialog) << "one in-room dialog at a time";
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    EXPECT_FALSE(SpellingRoomGlobal::instance()->showing()) << "no floating panel beside the dialog";
    EXPECT_EQ(dialog->roomNameLabel()->text(), QStringLiteral("夜行"));
    EXPECT_EQ(dialog->targetLabel()->text(), QStringLiteral("500字"));
    EXPECT_NE(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("modifyRoom")), nullptr);

    auto *seat = dialog->playersCard()->findChild<SpellingRoomSeat *>();
    if (!seat)
        seat = qobject_cast<SpellingRoomSeat *>(dialog->playersCard());
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->headerLabel()->text(), QStringLiteral("房内人数：2/%1").arg(room->record().max));
    EXPECT_EQ(seat->tipsLabel()->text(), QStringLiteral("当前有1人未准备，无法开赛"));
    ASSERT_NE(seat->startButton(), nullptr);
    EXPECT_FALSE(seat->startButton()->buttonEnabled());

    SpellingActorPlayer(*other).prepare(true);
    ASSERT_TRUE(waitUntil([&] { return seat->startButton() && seat->startButton()->buttonEnabled(); }));
    EXPECT_EQ(seat->tipsLabel()->text(), QStringLiteral("所有人均已准备，可以开赛"));
    seat->askStart();
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::running; }));
    // The countdown keeps the seats and no controls on the target.
    EXPECT_EQ(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("waive")), nullptr);
    raceClock.advance(8'000);
    ASSERT_TRUE(waitUntil([&] { return SpellingRoomGlobal::instance()->countdownLayer() != nullptr; }));
    raceClock.advance(3'000);
    ASSERT_TRUE(
        waitUntil([&] { return dialog->playersCard()->findChild<SpellingRoomRecord *>() != nullptr; }));
    EXPECT_NE(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("waive")), nullptr);
    EXPECT_NE(dialog->targetControls()->findChild<QLabel *>(QStringLiteral("duration")), nullptr);
    auto *ranking = dialog->playersCard()->findChild<SpellingRoomRecord *>();
    EXPECT_EQ(ranking->rankTexts().size(), 2);
    auto *footer = dialog->playersCard()->findChild<QLabel *>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->text().startsWith(QStringLiteral("当前排名：第")));

    // The other player writes; the author reaches the target and the race ends.
    other->recorder().changeWord(120);
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return ranking->wordsTextOf(otherUid()) == QStringLiteral("120字"); }));
    spellingWordsInput(520);
    auto *finish = window->openDialog<SpellingFinishDialog>();
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->victory());
    EXPECT_EQ(finish->title(), QStringLiteral("恭喜您获得胜利！"));
    EXPECT_EQ(finish->content(), QStringLiteral("您本轮码字520字，排名第1名，奖励 10灵石"));
    finish->onConfirm();
    auto *report = window->openDialog<SpellingEndingDialog>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->info().startsWith(QStringLiteral("本轮拼字目标500字，共用时")));
    EXPECT_EQ(report->rankTexts(), (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(report->changeTexts(), (QStringList {QStringLiteral("+10灵石"), QStringLiteral("-10灵石")}));
    EXPECT_EQ(report->separator(), nullptr);
}

TEST_F(RaceRoomDialogTest, APlayerLeavesWithoutAQuestionAndNoNoticeFollows)
{
    goOnline();
    startServer(otherUid());
    enterOther();
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    EXPECT_EQ(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("modifyRoom")), nullptr);
    QPointer<SpellingRoomDialog> open(dialog);
    waitFor(dialog->leave());
    ASSERT_TRUE(waitUntil([&] { return !open || !open->isOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return SpellingRoomGlobal::instance() == nullptr; }));
    settleEvents(400);
    EXPECT_EQ(window->window->findChildren<ConfirmDialog *>().size(), 0);
}

TEST_F(RaceRoomDialogTest, KickedWithTheDialogClosedTheNoticeComesAfterThePanelGoes)
{
    goOnline();
    startServer(otherUid());
    enterOther();
    const auto room = enterRoom();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    SpellingRoomGlobal::init(room, true);
    ASSERT_TRUE(waitUntil([] { return SpellingRoomGlobal::instance()->showing(); }));
    ASSERT_TRUE(waitUntil([] { return !SpellingRoomGlobal::instance()->panelText().isEmpty(); }));
    EXPECT_EQ(SpellingRoomGlobal::instance()->panelText(), QStringLiteral("拼字中 · 准备: 1/2"));

    SpellingActorOwner(*other).kick(uid());
    ASSERT_TRUE(waitUntil([] { return SpellingRoomGlobal::instance() == nullptr; }));
    auto *notice = window->openDialog<ConfirmDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), QStringLiteral("被踢出房间"));
    EXPECT_EQ(notice->contentLabel()->text(), QStringLiteral("您已被房主踢出房间"));
}

TEST_F(RaceRoomDialogTest, ChatSendsAndAWithdrawnOwnLineWarns)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    auto *chat = dialog->chat();
    ASSERT_NE(chat, nullptr);
    const int before = chat->list()->rowCount();
    EXPECT_FALSE(chat->sendButton()->buttonEnabled());
    // The text comes from the input method, as Chinese does.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("开写了"));
    QApplication::sendEvent(chat->input(), &typed);
    EXPECT_TRUE(chat->sendButton()->buttonEnabled());
    chat->clickSend();
    EXPECT_EQ(chat->input()->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return chat->list()->rowCount() > before; }));
    const auto &lines = chat->vm()->lines();
    const auto *mine = dynamic_cast<const TextMessage *>(lines.back().get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->content(), QStringLiteral("开写了"));

    const int shown = chat->list()->rowCount();
    server->withdraw(mine->id(), uid(), QStringLiteral("消息含有敏感内容"));
    ASSERT_TRUE(waitUntil([&] { return chat->list()->rowCount() == shown - 1; }));
    EXPECT_TRUE(fails.contains(QStringLiteral("请勿发表不当言论！")));
}

} // namespace
