/*
 * Plays whole scenes in the race room's dialogs: seats, countdown, ranking, chat, notices and the
 * final report. The author acts through the dialogs and the other player through actor objects;
 * both go by way of a scripted server, so an effect arrives some event loop turns later and is
 * awaited with waitUntil. Race time stands still until a test advances raceClock. The current
 * room, the open room dialog and SpellingRoomGlobal are shared by the process, so a test has to
 * see one scene closed before it opens the next.
 */
#include "desktop/page/race/common/spelling_main_btn.h"
#include "desktop/page/race/hall/vm/spelling_auto_entry.h"
#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/spelling_ending_dialog.h"
#include "desktop/page/race/room/spelling_finish_dialog.h"
#include "desktop/page/race/room/spelling_modify_dialog.h"
#include "desktop/page/race/room/spelling_player_info_dialog.h"
#include "desktop/page/race/room/spelling_room_chat.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/spelling_room_global.h"
#include "desktop/page/race/room/spelling_room_record.h"
#include "desktop/page/race/room/spelling_room_seat.h"
#include "desktop/page/race/room/vm/spelling_room_chat_vm.h"
#include "desktop/page/race/room/vm/spelling_seat_rules.h"
#include "module/spelling/chatter.h"
#include "module/spelling/player_center.h"
#include "module/write/task_manager.h"
#include "testkit/app_service/process_app_service.h"
#include "testkit/race/room_fixture.h"
#include "tool/config/app_config.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/icon/icon_font.h"
#include "widget/list/chat_list.h"
#include "widget/window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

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
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the window would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        window = std::make_unique<TestWindow>();
        // `context` is the receiver, so the connection ends with the fixture; Toasts is a shared
        // instance and would otherwise go on calling a lambda whose `this` is gone. Toasts of any
        // kind other than Fail are collected in `infos`.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? fails : infos) << text;
            });
    }

    // The floating panel and notices go first, then the window with its dialogs. The events these
    // leave behind are run before the base fixture takes down its own part.
    void TearDown() override
    {
        SpellingRoomGlobal::dispose();
        window.reset();
        QCoreApplication::processEvents();
        RoomFixture::TearDown();
    }

    // The author seated, not ready, in the other player's room.
    std::shared_ptr<SpellingRoom> joinOthersRoom()
    {
        goOnline();
        // The server is given the other player as the room's owner, so the author joins as a plain
        // player.
        startServer(otherUid());
        enterOther();
        auto room = enterRoom();
        // The room begins without a state; waiting for `prepare` means that the first one has
        // arrived and a dialog opened now shows its body. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
        return room;
    }

    // The toast of a notice or report whose room is gone, and no room opened.
    void expectCannotContinue()
    {
        ASSERT_TRUE(waitUntil([&] { return infos.contains(QStringLiteral("当前不能继续拼字")); }));
        EXPECT_EQ(SpellingRoomDialog::current(), nullptr);
    }

    // The open confirmation, answered.
    void answer(bool yes)
    {
        // Fetched when the answer is given, so the question has to have been opened by then. A
        // failed ASSERT ends this helper but not the test that called it.
        auto *ask = window->openDialog<ConfirmDialog>();
        ASSERT_NE(ask, nullptr);
        yes ? ask->onConfirm() : ask->onCancel();
    }

    // Whether a dialog of the kind is open now.
    template<typename D> bool anyOpen() const
    {
        const auto dialogs = window->window->findChildren<D *>();
        // A dismissed dialog can remain a child of the window for a while, so finding one is not
        // enough and its open state decides.
        return std::any_of(dialogs.begin(), dialogs.end(), [](const D *dialog) { return dialog->isOpen(); });
    }

    // findChild looks at descendants and not at the object itself, so the cast covers the case
    // where the players' card is the seat widget. Gives null when the card shows something else,
    // as it does once the ranking has taken its place.
    static SpellingRoomSeat *seatOf(SpellingRoomDialog *dialog)
    {
        auto *seat = dialog->playersCard()->findChild<SpellingRoomSeat *>();
        return seat ? seat : qobject_cast<SpellingRoomSeat *>(dialog->playersCard());
    }

    // Every operation the author sent so far has reached the server: one more goes after them.
    void flushOperations(const std::shared_ptr<SpellingRoom> &room)
    {
        // Read before the request, so syncs the server has already counted do not end the wait.
        // Tests call this before asserting that an operation was not sent; without it the count
        // could be read while that operation is still on its way.
        const size_t syncs = server->count(SpellingCodec::opSync);
        room->perform([room] { room->game().requestSync(); });
        ASSERT_TRUE(waitUntil([&] { return server->count(SpellingCodec::opSync) > syncs; }));
    }

    // The race of the author's room under way, past its start countdown.
    void startRace(SpellingRoomDialog *dialog)
    {
        // The other player's readiness is what enables the start button. The button is fetched
        // anew on each turn of the wait, and may be null.
        SpellingActorPlayer(*other).prepare(true);
        auto *seat = seatOf(dialog);
        ASSERT_TRUE(waitUntil([&] { return seat->startButton() && seat->startButton()->buttonEnabled(); }));
        seat->askStart();
        answer(true);
        passCountdown(dialog->room());
    }

    // Works for a player and for a watcher. The race has to be running before the clock is moved,
    // or the time would pass before there is a countdown. 8 and 3 seconds together carry it past
    // its end, which shows as a negative value.
    void passCountdown(const std::shared_ptr<SpellingRoom> &room)
    {
        ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::running; }));
        raceClock.advance(8'000);
        raceClock.advance(3'000);
        ASSERT_TRUE(waitUntil([&] { return room->game().countdown() < 0; }));
    }

    // The author's race in the other player's room run to its end: ready, started, written past the
    // target; `lines` chat lines of the other player before it, so that the chat scrolls.
    void raceToTheEnd(const std::shared_ptr<SpellingRoom> &room, int lines)
    {
        // Counted from what is already there, because the same room may hold lines from an earlier
        // round.
        const int shown = textLines(*room);
        for (int i = 0; i < lines; ++i)
            other->chatter().sendText(QStringLiteral("第%1句，来拼字").arg(i + 1));
        ASSERT_TRUE(waitUntil([&] { return textLines(*room) == shown + lines; }));
        // The cast to a reference throws if the author is not a plain player, so this helper does
        // not fit a room the author owns.
        room->perform([room] { dynamic_cast<SpellingActorPlayer &>(*room->actor()).prepare(true); });
        // The owner may start only after the author's readiness has reached the owner's own copy
        // of the game, so the wait looks at that copy and not at the author's.
        ASSERT_TRUE(waitUntil([&] { return other->attrOf(uid()) && other->attrOf(uid())->prepared; }));
        SpellingActorOwner(*other).start();
        passCountdown(room);
        spellingWordsInput(520);
        ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::finish; }));
    }

    // Counts what players wrote; the history also holds other kinds of messages, such as the
    // room's own notices, which would upset the count.
    static int textLines(const SpellingRoom &room)
    {
        const auto &history = room.chatter().history();
        return int(std::count_if(history.begin(), history.end(),
            [](const MessagePtr &line) { return line->kind() == Message::Kind::text; }));
    }

    // The battle report of a race the other player won, open.
    SpellingEndingDialog *openReport(const std::shared_ptr<SpellingRoom> &room)
    {
        // A made-up result with both players: the other one first with 500 words and a gain of 10,
        // the author second with 300 and a loss of 10. No race has to be run to show the report.
        SpellingEnding ending;
        ending.totalTime = 600;
        ending.ranks.push_back({{otherUid(), 500, 1.0, false}, 1, 10, true});
        ending.ranks.push_back({{uid(), 300, 0.6, false}, 2, -10, false});
        auto *dialog = new SpellingEndingDialog(room, ending);
        dialog->open();
        return dialog;
    }

    // The chat shows its newest line whole at the bottom of its list, and that line says `text`.
    static bool showsNewest(SpellingRoomChat *chat, const QString &text)
    {
        ChatList *list = chat->list();
        // An empty list would lead to row -1 below. Returning false lets a surrounding waitUntil
        // try again.
        if (!list->isVisible() || list->rowCount() == 0)
            return false;
        QWidget *last = list->rowAt(list->rowCount() - 1);
        const auto labels = last->findChildren<QLabel *>();
        const bool says
            = std::any_of(labels.begin(), labels.end(), [&](const QLabel *l) { return l->text() == text; });
        // The row's rectangle in the viewport's coordinates. contains() wants the whole of it, so
        // a newest line cut off at the lower edge does not count as shown.
        const QRect shown(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
        return says && list->viewport()->rect().contains(shown);
    }

    std::unique_ptr<TestWindow> window;
    // Receiver of the toast connection; its destruction ends the connection.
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
    // One of the two is not ready. The owner has no ready state to wait for, so this is the other
    // player.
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
    // Eight seconds in, the countdown reaches the part that is shown over the window; the
    // remaining three are advanced further down.
    raceClock.advance(8'000);
    ASSERT_TRUE(waitUntil([&] { return SpellingRoomGlobal::instance()->countdownLayer() != nullptr; }));
    // The layer over the window counts down, says "开始" and goes.
    QPointer<QWidget> layer = SpellingRoomGlobal::instance()->countdownLayer();
    const auto *number = layer->findChild<QLabel *>();
    QStringList counted;
    // The predicate collects each new text while it polls and ends when the layer has been
    // destroyed. The QPointer is tested first because `number` is a child of the layer and dies
    // with it.
    ASSERT_TRUE(waitUntil([&] {
        if (!layer)
            return true;
        if (counted.isEmpty() || counted.back() != number->text())
            counted << number->text();
        return false;
    }));
    EXPECT_EQ(counted, (QStringList {"3", "2", "1", QStringLiteral("开始")}));
    EXPECT_EQ(SpellingRoomGlobal::instance()->countdownLayer(), nullptr);
    // The rest of the countdown. After it the ranking replaces the seats, and the waive button and
    // the duration appear.
    raceClock.advance(3'000);
    ASSERT_TRUE(
        waitUntil([&] { return dialog->playersCard()->findChild<SpellingRoomRecord *>() != nullptr; }));
    EXPECT_NE(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("waive")), nullptr);
    EXPECT_NE(dialog->targetControls()->findChild<QLabel *>(QStringLiteral("duration")), nullptr);
    auto *ranking = dialog->playersCard()->findChild<SpellingRoomRecord *>();
    EXPECT_EQ(ranking->rankTexts().size(), 2);
    // A tap anywhere on a ranking row, not only its avatar, opens that player's card.
    QSet<qint64> carded;
    for (QWidget *row : ranking->rows()) {
        // Four pixels from the right edge at half height, which is far from the avatar.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
        auto *card = window->openDialog<SpellingPlayerInfoDialog>();
        ASSERT_NE(card, nullptr);
        carded << card->player().uid;
        QPointer<SpellingPlayerInfoDialog> shown(card);
        card->dismiss();
        // The card has to be closed before the next row is clicked, otherwise the lookup could
        // find the old one.
        ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isOpen(); }));
    }
    // A set, so two rows that opened the same player's card would leave one entry and fail.
    EXPECT_EQ(carded, (QSet<qint64> {uid(), otherUid()}));
    auto *footer = dialog->playersCard()->findChild<QLabel *>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->text().startsWith(QStringLiteral("当前排名：第")));

    // The other player writes; the author reaches the target and the race ends.
    other->recorder().changeWord(120);
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return ranking->wordsTextOf(otherUid()) == QStringLiteral("120字"); }));
    // 520 words pass the target of 500, which ends the race with the author in first place.
    spellingWordsInput(520);
    auto *finish = window->openDialog<SpellingFinishDialog>();
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->victory());
    EXPECT_EQ(finish->title(), QStringLiteral("恭喜您获得胜利！"));
    EXPECT_EQ(finish->content(), QStringLiteral("您本轮码字520字，排名第1名，奖励 10灵石"));
    // Confirming the result is what brings up the report.
    finish->onConfirm();
    auto *report = window->openDialog<SpellingEndingDialog>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->info().startsWith(QStringLiteral("本轮拼字目标500字，共用时")));
    EXPECT_EQ(report->rankTexts(), (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(report->changeTexts(), (QStringList {QStringLiteral("+10灵石"), QStringLiteral("-10灵石")}));
    EXPECT_EQ(report->separator(), nullptr);
}

// The dialog shows its body, or the spinner before the room's first state, as soon as it is open:
// nothing reaching its parts before the event loop turns finds them missing.
TEST_F(RaceRoomDialogTest, TheBodyIsThereAsSoonAsTheDialogOpens)
{
    goOnline();
    startServer(uid());
    // The server holds back the room's first state.
    server->ignore = [](quint32 id) { return id == SpellingCodec::online || id == SpellingCodec::opSync; };
    const auto room = waitFor(SpellingRoom::createSpellingRoom(
        1, 500, 10, std::nullopt, std::nullopt, false, QStringLiteral("夜行"), QStringLiteral("拼")));
    ASSERT_EQ(room->game().lifecycle(), Lifecycle::initial);
    auto *waiting = SpellingRoomDialog::openRoom(room);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->showsSpinner());
    // The parts of the body do not exist yet, so callers have to expect null from these accessors
    // while the spinner is shown.
    EXPECT_EQ(waiting->roomNameLabel(), nullptr);
    waiting->dismiss();
    // openRoom returns the dialog that is already open, so the waiting one has to be gone before
    // the second half can test a fresh one.
    ASSERT_TRUE(waitUntil([] { return SpellingRoomDialog::current() == nullptr; }));

    server->ignore = nullptr;
    // The earlier request was dropped by the server and not kept, so the state has to be asked for
    // again.
    room->perform([room] { room->game().requestSync(); });
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_NE(dialog, nullptr);
    // No event loop turn lies between opening and these checks; the body has to be built while the
    // dialog opens. Waiting here would hide a body that is built late.
    EXPECT_FALSE(dialog->showsSpinner());
    ASSERT_NE(dialog->roomNameLabel(), nullptr);
    EXPECT_EQ(dialog->roomNameLabel()->text(), QStringLiteral("夜行"));
    EXPECT_NE(dialog->targetLabel(), nullptr);
    EXPECT_NE(dialog->playersCard(), nullptr);
    EXPECT_NE(dialog->chat(), nullptr);
}

// After "继续下一轮" the chat shows the new game's line at its end, whether that line came before the
// room opened again or after.
TEST_F(RaceRoomDialogTest, ContinuingAfterTheReportShowsTheNewGamesLine)
{
    const QString newGame = QStringLiteral("新的一局开始了，赶紧准备吧");
    // The two orders take different ways to the end of the list: in the first the line is already
    // in the history when the dialog is built, in the second it is added to an open chat.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "the new game before the room opens" : "the new game with the room open");
        // The second round goes on in the room of the first; joining again would start the server
        // and bring in the other player a second time.
        const auto room = SpellingRoom::current() ? SpellingRoom::current() : joinOthersRoom();
        raceToTheEnd(room, before ? 24 : 4);
        if (before) {
            server->nextGame();
            ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
        }
        openReport(room)->onConfirm();
        auto *dialog = window->openDialog<SpellingRoomDialog>();
        ASSERT_NE(dialog, nullptr);
        if (!before)
            server->nextGame();
        // Waits for the line to be wholly visible at the end of the list, and not just to be in
        // it.
        ASSERT_TRUE(waitUntil([&] { return showsNewest(dialog->chat(), newGame); }));
        QPointer<SpellingRoomDialog> open(dialog);
        dialog->dismiss();
        // One room dialog exists at a time, so this one has to be closed before the next round's
        // report opens the room again.
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isOpen(); }));
    }
}

// Every chat bubble is as tall as its text needs at its width: the room's own first line, a long line
// of the other player and one of the author.
TEST_F(RaceRoomDialogTest, EveryChatBubbleHoldsItsWholeText)
{
    const auto room = ownRoomWithOther();
    const QString created = QStringLiteral("您已成功创建拼字房间，快邀请好友来拼字吧~");
    // Sixty and about fifty-five characters without spaces, so the bubbles have to wrap within the
    // text itself.
    other->chatter().sendText(QString(60, QChar(0x62FC)));
    room->chatter().sendText(QStringLiteral("我也来了，") + QString(50, QChar(0x5B57)));
    // Both lines are in the history before the dialog opens, so its bubbles are built from the
    // history and not added one by one.
    ASSERT_TRUE(waitUntil([&] { return textLines(*room) == 2; }));
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    const auto bubbles
        = [&] { return dialog->chat()->list()->findChildren<QLabel *>(QStringLiteral("bubble")); };
    const auto whole = [&] {
        const auto all = bubbles();
        // At least three bubbles, or a list still being filled would pass. A bubble without a
        // width has not been laid out yet, so its height would say nothing.
        return all.size() >= 3 && std::all_of(all.begin(), all.end(), [](const QLabel *bubble) {
            return bubble->isVisible() && bubble->width() > 0
                && bubble->height() >= bubble->heightForWidth(bubble->width());
        });
    };
    ASSERT_TRUE(waitUntil(whole));
    const auto all = bubbles();
    EXPECT_TRUE(
        std::any_of(all.begin(), all.end(), [&](const QLabel *bubble) { return bubble->text() == created; }));
}

// Another player's name and lines are shown as they are: markup stays characters and the seat and
// chat rows keep their one-line names.
TEST_F(RaceRoomDialogTest, HostileNamesKeepTheirRowsAndShowAsTheyAre)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    // An ordinary name in a one-line label, as the measure for the height that the names below may
    // take.
    std::unique_ptr<QLabel> reference(race_room_parts::label(QStringLiteral("晚风"), 13));
    // Larger text, a tall image and a line break: each would make a row grow if the label read it
    // as markup or kept the break.
    const QString hostile[] = {
        QStringLiteral("<span style=\"font-size:72px\">晚风</span>"),
        QStringLiteral("<img src=\"x.png\" height=\"300\">"),
        QStringLiteral("<b>晚</b>\n<i>风</i>"),
    };
    for (const QString &name : hostile) {
        SCOPED_TRACE(name.toStdString());
        // The new name comes as the server's profile event, the way a real change of name reaches
        // the room.
        racepb::EventProfile profile;
        profile.set_uid(quint64(otherUid()));
        profile.set_name(name.toStdString());
        server->broadcast(SpellingCodec::eventProfile, profile);
        ASSERT_TRUE(waitUntil([&] { return PlayerCenter::fastGetPlayInfo(otherUid()).name == name; }));
        const auto seatNames = [&] {
            QList<QLabel *> names;
            for (QLabel *label : seatOf(dialog)->findChildren<QLabel *>()) {
                // Compared by the first four characters, since a long name may be shortened in its
                // label. They include the opening bracket, so a match also shows that the markup
                // was left as text.
                if (label->text().startsWith(name.left(4)))
                    names << label;
            }
            return names;
        };
        // Looked up anew on each turn, as the seats may be rebuilt when the profile changes.
        // Exactly one label may carry the name.
        ASSERT_TRUE(waitUntil([&] { return seatNames().size() == 1; }));
        QLabel *seatName = seatNames().front();
        EXPECT_EQ(seatName->textFormat(), Qt::PlainText);
        EXPECT_LE(seatName->sizeHint().height(), reference->sizeHint().height());
        EXPECT_LE(seatName->parentWidget()->height(), 48);

        other->chatter().sendText(name);
        ASSERT_TRUE(waitUntil([&] {
            const auto bubbles = dialog->chat()->list()->findChildren<QLabel *>(QStringLiteral("bubble"));
            return std::any_of(
                bubbles.begin(), bubbles.end(), [&](const QLabel *b) { return b->text() == name; });
        }));
        // The bubble has just appeared, so the last row is the line sent above; its sender label
        // is checked the same way as the seat's name.
        QWidget *line = dialog->chat()->list()->rowAt(dialog->chat()->list()->rowCount() - 1);
        auto *sender = line->findChild<QLabel *>(QStringLiteral("sender"));
        ASSERT_NE(sender, nullptr);
        EXPECT_EQ(sender->textFormat(), Qt::PlainText);
        EXPECT_TRUE(sender->text().startsWith(name.left(4)));
        EXPECT_LE(sender->sizeHint().height(), reference->sizeHint().height());
        auto *bubble = line->findChild<QLabel *>(QStringLiteral("bubble"));
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->textFormat(), Qt::PlainText);
    }
}

TEST_F(RaceRoomDialogTest, APlayerLeavesWithoutAQuestionAndNoNoticeFollows)
{
    const auto room = joinOthersRoom();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    EXPECT_EQ(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("modifyRoom")), nullptr);
    QPointer<SpellingRoomDialog> open(dialog);
    // Nothing answers a question here, so the wait ends only if a plain player is let go without
    // one.
    waitFor(dialog->leave());
    ASSERT_TRUE(waitUntil([&] { return !open || !open->isOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return SpellingRoomGlobal::instance() == nullptr; }));
    // Leaves time for a late notice; an immediate check would pass before one could appear. The
    // count that follows includes confirmations already dismissed but not yet deleted.
    settleEvents(400);
    EXPECT_EQ(window->window->findChildren<ConfirmDialog *>().size(), 0);
}

TEST_F(RaceRoomDialogTest, KickedWithTheDialogClosedTheNoticeComesAfterThePanelGoes)
{
    const auto room = joinOthersRoom();
    // Starts the floating panel for a room whose dialog is not open; being kicked then has to be
    // told by a notice of its own.
    SpellingRoomGlobal::init(room, true);
    ASSERT_TRUE(waitUntil([] { return SpellingRoomGlobal::instance()->showing(); }));
    ASSERT_TRUE(waitUntil([] { return !SpellingRoomGlobal::instance()->panelText().isEmpty(); }));
    // One of two although the author is not ready, so the owner is counted as ready.
    EXPECT_EQ(SpellingRoomGlobal::instance()->panelText(), QStringLiteral("拼字中 · 准备: 1/2"));

    SpellingActorOwner(*other).kick(uid());
    // The panel's object has to go first: the notice is looked for only after the global instance
    // is null.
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
    // The room has put its own line in the chat already, so growth is measured from here and not
    // from zero.
    const int before = chat->list()->rowCount();
    EXPECT_FALSE(chat->sendButton()->buttonEnabled());
    // The text comes from the input method, as Chinese does.
    QInputMethodEvent typed;
    // A committed text changes the field without key presses. The send button has to follow the
    // field's text, or it would stay disabled for input of this kind.
    typed.setCommitString(QStringLiteral("开写了"));
    QApplication::sendEvent(chat->input(), &typed);
    EXPECT_TRUE(chat->sendButton()->buttonEnabled());
    chat->clickSend();
    EXPECT_EQ(chat->input()->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return chat->list()->rowCount() > before; }));
    const auto &lines = chat->vm()->lines();
    // Null if the newest line is not a player's text, for example a notice that came in between.
    const auto *mine = dynamic_cast<const TextMessage *>(lines.back().get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->content(), QStringLiteral("开写了"));

    const int shown = chat->list()->rowCount();
    // The id is read before the withdrawal, because `mine` points to a message that the chat may
    // release once its line is gone.
    server->withdraw(mine->id(), uid(), QStringLiteral("消息含有敏感内容"));
    // The line is taken out and not replaced by another, and its sender gets a warning as a fail
    // toast.
    ASSERT_TRUE(waitUntil([&] { return chat->list()->rowCount() == shown - 1; }));
    EXPECT_TRUE(fails.contains(QStringLiteral("请勿发表不当言论！")));
}

// The room's notices: a removal offers to come back through the race home's entry, which asks for a
// password or warns of a race under way; becoming the owner of a room already left opens nothing.
TEST_F(RaceRoomDialogTest, ARemovalOffersToEnterAgainThroughTheRaceHome)
{
    // The pending entry is shared by the process; one left by an earlier test would satisfy the
    // wait below.
    SpellingAutoEntry::pending().reset();
    const auto room = joinOthersRoom();
    SpellingRoomGlobal::init(room, true);

    // Built by hand because this removal comes from the system and not from the owner. Its info
    // text is what the notice has to show.
    racepb::EventLeave removal;
    removal.set_uid(quint64(uid()));
    removal.set_type(racepb::systemKick);
    removal.set_info(QStringLiteral("您已被移出房间").toStdString());
    server->broadcast(SpellingCodec::eventLeave, removal);
    ASSERT_TRUE(waitUntil([] { return SpellingRoomGlobal::instance() == nullptr; }));
    auto *notice = window->openDialog<ConfirmDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->contentLabel()->text(), QStringLiteral("您已被移出房间"));
    ASSERT_NE(notice->confirmButton(), nullptr);
    EXPECT_EQ(notice->confirmButton()->text(), QStringLiteral("重新加入"));
    notice->onConfirm();
    // No race home is open here: the entry waits for it, as a link's does.
    ASSERT_TRUE(waitUntil([] { return SpellingAutoEntry::pending().has_value(); }));
    EXPECT_EQ(SpellingAutoEntry::pending()->entryType, EntryType::reenter);
    EXPECT_EQ(SpellingAutoEntry::pending()->roomNo, roomNo());
    // Taken away again, so that no later test finds an entry waiting.
    SpellingAutoEntry::pending().reset();
}

TEST_F(RaceRoomDialogTest, BecomingOwnerOfARoomAlreadyLeftOpensNothing)
{
    auto room = joinOthersRoom();
    SpellingRoomGlobal::init(room, true);

    SpellingActorOwner(*other).transferOwner(uid());
    auto *notice = window->openDialog<ConfirmDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), QStringLiteral("拼字通知"));
    EXPECT_EQ(notice->contentLabel()->text(), QStringLiteral("因房主转让，您成为新的房主"));
    // The notice stays open while the room is destroyed. Dropping the test's own pointer as well
    // leaves current() null, so the confirmation meets a room that is gone.
    room->destroy();
    room.reset();
    ASSERT_EQ(SpellingRoom::current(), nullptr);
    notice->onConfirm();
    expectCannotContinue();
}

// The report's buttons: "继续下一轮" makes a plain player ready once and opens the room, or says the
// room is gone; "退出房间" leaves.
TEST_F(RaceRoomDialogTest, TheReportContinuesOrLeavesTheRoom)
{
    const auto room = joinOthersRoom();
    // Opens a fresh report each time, since answering one uses it up.
    const auto report = [&] { return openReport(room); };

    report()->onConfirm();
    // The readiness comes back from the server before the dialog is closed, so the second report
    // really meets a player who is already ready.
    ASSERT_TRUE(waitUntil([&] { return room->game().attrOf(uid())->prepared; }));
    EXPECT_EQ(server->count(SpellingCodec::opPrepare), 1u);
    ASSERT_NE(window->openDialog<SpellingRoomDialog>(), nullptr);
    SpellingRoomDialog::current()->dismiss();
    ASSERT_TRUE(waitUntil([] { return SpellingRoomDialog::current() == nullptr; }));

    // Already ready: nothing is sent again.
    report()->onConfirm();
    ASSERT_NE(window->openDialog<SpellingRoomDialog>(), nullptr);
    // The count below would also be 1 if a second prepare were merely late; the flush rules that
    // out.
    flushOperations(room);
    EXPECT_EQ(server->count(SpellingCodec::opPrepare), 1u);
    SpellingRoomDialog::current()->dismiss();
    ASSERT_TRUE(waitUntil([] { return SpellingRoomDialog::current() == nullptr; }));

    report()->onCancel();
    ASSERT_TRUE(waitUntil([] { return SpellingRoom::current() == nullptr; }));
    EXPECT_EQ(server->count(SpellingCodec::opLeave), 1u);

    // This report is for a room already left. The pointer it holds is still valid, so it has to
    // notice that the room is no longer the current one.
    report()->onConfirm();
    expectCannotContinue();
}

// A watcher sees the ranking and "观战中" with no waive; a waived player's avatar is veiled; the
// card of another player offers "举报" and no hand-over.
TEST_F(RaceRoomDialogTest, AWatcherSeesTheRankingWithoutWaiving)
{
    goOnline();
    startServer(otherUid());
    enterOther();
    // The race starts before the author enters, which is what makes the author a watcher and not a
    // player.
    SpellingActorOwner(*other).start();
    ASSERT_TRUE(waitUntil([&] { return server->lifecycle() == racepb::running; }));
    const auto room = enterRoom();
    passCountdown(room);
    ASSERT_FALSE(room->game().isPlayer());
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    // The card is tested before it is searched, as it can be null until the dialog has its body.
    ASSERT_TRUE(waitUntil(
        [&] { return dialog->playersCard() && dialog->playersCard()->findChild<SpellingRoomRecord *>(); }));
    auto *footer = dialog->playersCard()->findChild<QLabel *>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("观战中"));
    EXPECT_EQ(dialog->targetControls()->findChild<QWidget *>(QStringLiteral("waive")), nullptr);
    EXPECT_NE(dialog->targetControls()->findChild<QLabel *>(QStringLiteral("duration")), nullptr);

    auto *ranking = dialog->playersCard()->findChild<SpellingRoomRecord *>();
    // Checked before the waiver, so that the veil found below is known to come from it.
    EXPECT_EQ(ranking->findChild<QWidget *>(QStringLiteral("waivedVeil")), nullptr);
    SpellingActorGamer(*other).waive();
    ASSERT_TRUE(
        waitUntil([&] { return ranking->findChild<QWidget *>(QStringLiteral("waivedVeil")) != nullptr; }));

    race_room_parts::openPlayerCard(room, otherUid());
    auto *card = window->openDialog<SpellingPlayerInfoDialog>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->cancelButton(), nullptr);
    EXPECT_EQ(card->cancelButton()->text(), QStringLiteral("举报"));
    EXPECT_EQ(card->transferButton(), nullptr);
}

// The owner is asked before leaving; waiving asks in the danger look and leaves the race.
TEST_F(RaceRoomDialogTest, TheOwnerIsAskedBeforeLeavingOrWaiving)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);

    // The task is kept and not awaited: it goes on only when the question is answered, so waiting
    // here would not end.
    auto leaving = dialog->leave();
    auto *ask = window->openDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->titleLabel()->text(), QStringLiteral("退出房间"));
    ask->onCancel();
    waitFor(std::move(leaving));
    // Shows that declining sent no leave, and not just that it had not arrived yet.
    flushOperations(room);
    EXPECT_EQ(server->count(SpellingCodec::opLeave), 0u);
    EXPECT_EQ(SpellingRoom::current(), room);

    startRace(dialog);
    ASSERT_TRUE(waitUntil(
        [&] { return dialog->targetControls()->findChild<QWidget *>(QStringLiteral("waive")) != nullptr; }));
    auto waiving = dialog->waive();
    auto *danger = window->openDialog<ConfirmDialog>();
    ASSERT_NE(danger, nullptr);
    EXPECT_EQ(danger->titleLabel()->text(), QStringLiteral("中途弃权"));
    EXPECT_EQ(danger->confirmButton()->text(), QStringLiteral("弃权"));
    danger->onConfirm();
    waitFor(std::move(waiving));
    // Giving up reaches the server as a leave operation, after which the author has no current
    // room.
    ASSERT_TRUE(waitUntil([&] { return server->count(SpellingCodec::opLeave) == 1; }));
    ASSERT_TRUE(waitUntil([] { return SpellingRoom::current() == nullptr; }));
}

// Seat marks, the invitation and the player card as the owner sees them.
TEST_F(RaceRoomDialogTest, TheOwnersSeatsInvitationAndPlayerCard)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    auto *seat = seatOf(dialog);
    ASSERT_NE(seat, nullptr);
    // Not ready: the error-coloured kick glyph; ready: the ready glyph in the primary colour.
    auto *kick = seat->findChild<QWidget *>(QStringLiteral("kick"));
    ASSERT_NE(kick, nullptr);
    auto *kickGlyph = kick->findChild<GlyphIcon *>();
    ASSERT_NE(kickGlyph, nullptr);
    EXPECT_EQ(kickGlyph->codePoint(), 59123u);
    EXPECT_EQ(kickGlyph->color(), themes::colorError());
    SpellingActorPlayer(*other).prepare(true);
    ASSERT_TRUE(
        waitUntil([&] { return seat->findChild<GlyphIcon *>(QStringLiteral("prepared")) != nullptr; }));
    EXPECT_EQ(seat->findChild<GlyphIcon *>(QStringLiteral("prepared"))->color(), themes::colorPrimary());

    // The invitation: the link copied, the toast, and the daily task handed to the task manager
    // (which reports it once a day).
    processAppService(QStringLiteral("race-test-device"));
    // The clipboard is written during the call and can be read at once; the toast is awaited.
    seat->invite();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        SpellingSeatRules::inviteText(
            AppConfig::roomLinkUrl() + QStringLiteral("/s/") + QString::number(roomNo())));
    ASSERT_TRUE(waitUntil([&] { return infos.contains(QStringLiteral("分享链接已复制，快去发送吧！")); }));
    // The key is made of the account and the task, so this shows the share task being reported for
    // this author.
    EXPECT_TRUE(taskManager().isUnderWay(TaskManager::taskKey(uid(), TaskManager::Task::spellingShare)));

    race_room_parts::openPlayerCard(room, uid());
    // On one's own card there is neither a report nor a hand-over, so both accessors return null.
    auto *own = window->openDialog<SpellingPlayerInfoDialog>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->cancelButton(), nullptr) << "no report of oneself";
    EXPECT_EQ(own->transferButton(), nullptr);
    own->dismiss();
    race_room_parts::openPlayerCard(room, otherUid());
    // A dismissed card is no longer open: the one found is the new one.
    auto *card = window->openDialog<SpellingPlayerInfoDialog>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->cancelButton(), nullptr);
    EXPECT_EQ(card->cancelButton()->text(), QStringLiteral("举报"));
    // Hand-over is offered because the author owns the room; the watcher's test above finds no
    // such button on the same player's card.
    ASSERT_NE(card->transferButton(), nullptr);
    card->dismiss();

    startRace(dialog);
    race_room_parts::openPlayerCard(room, otherUid());
    auto *late = window->openDialog<SpellingPlayerInfoDialog>();
    ASSERT_NE(late, nullptr);
    // Called directly on a card opened during the race. The refusal comes as a toast, and the
    // owner stays the same.
    late->transferOwner();
    ASSERT_TRUE(waitUntil([&] { return infos.contains(QStringLiteral("开赛后不能转让房主")); }));
    EXPECT_EQ(room->game().owner(), uid());
}

TEST_F(RaceRoomDialogTest, DialogsOverTheRoomCloseWhenItIsDissolved)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    // Three dialogs now lie over the room: the change form, a player's card and the question
    // before a kick. Each has to go with the room, since its action would have nothing left to act
    // on.
    dialog->openModify();
    ASSERT_NE(window->openDialog<SpellingModifyDialog>(), nullptr);
    race_room_parts::openPlayerCard(room, otherUid());
    ASSERT_NE(window->openDialog<SpellingPlayerInfoDialog>(), nullptr);
    seatOf(dialog)->askKick(otherUid(), false);
    ASSERT_NE(window->openDialog<ConfirmDialog>(), nullptr);

    QPointer<SpellingRoomDialog> open(dialog);
    server->dissolve();
    ASSERT_TRUE(waitUntil([&] { return !open || !open->isOpen(); }));
    EXPECT_FALSE(anyOpen<SpellingModifyDialog>());
    EXPECT_FALSE(anyOpen<SpellingPlayerInfoDialog>());
    // Only the notice of the dissolved room follows.
    auto *notice = window->openDialog<ConfirmDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), QStringLiteral("房间解散"));
    // One confirmation in the whole window, the notice itself: the question before the kick has
    // not only been closed but removed.
    EXPECT_EQ(window->window->findChildren<ConfirmDialog *>().size(), 1);
}

TEST_F(RaceRoomDialogTest, AChatLineFollowsTheFetchedProfile)
{
    const auto room = ownRoomWithOther();
    auto *dialog = SpellingRoomDialog::openRoom(room);
    ASSERT_EQ(window->openDialog<SpellingRoomDialog>(), dialog);
    auto *chat = dialog->chat();
    ASSERT_NE(chat, nullptr);
    // The sender's profile is not known when the line comes; the service knows a member.
    PlayerCenter::clearCache();
    // What the service will answer for that player: the name and an advanced membership, which is
    // what shows the member mark.
    profiles[otherUid()] = PlayerInfo {otherUid(), QStringLiteral("晚风"), {}, 0, VipType(VipType::advance)};
    other->chatter().sendText(QStringLiteral("来了"));
    const auto shows = [&](const QString &name) {
        const auto labels = chat->list()->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel *l) { return l->text() == name; });
    };
    // The text is shown without waiting for the profile. The name is awaited afterwards and has to
    // appear in the existing line, as no further line is sent.
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("来了")); }));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("晚风")); }));
    // The mark may exist in a row and be hidden, so finding the glyph is not enough; at least one
    // must not be hidden.
    const auto members = chat->list()->findChildren<GlyphIcon *>(QStringLiteral("member"));
    EXPECT_TRUE(
        std::any_of(members.begin(), members.end(), [](const GlyphIcon *m) { return !m->isHidden(); }));
}

} // namespace
