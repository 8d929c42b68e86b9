/*
 * Opens the real dialogs of the writing room in a test window and works them through their
 * widgets. RoomingFixture supplies the room, a scripted service and the lists of toasts. A test
 * usually enters a stay, opens a dialog, types or clicks, and then checks the labels, the toasts
 * and whether the stay still runs. Actions that return a task are awaited with waitFor, so their
 * effects are complete before the checks.
 */
#include "desktop/page/rooming/room_card.h"
#include "desktop/page/rooming/room_code_field.h"
#include "desktop/page/rooming/write_room_enter_dialog.h"
#include "desktop/page/rooming/write_room_locking_dialog.h"
#include "desktop/page/rooming/write_room_official_rescue_dialog.h"
#include "desktop/page/rooming/write_room_rescue_dialog.h"
#include "desktop/page/rooming/write_room_shutdown_dialog.h"
#include "desktop/tool/rooming/power_actions.h"
#include "module/write/rooming/official_unlock_code.h"
#include "rooming_fixture.h"
#include "testkit/scoped_environment.h"
#include "widget/button/stable_btn.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/window_fixture.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// The power actions, recorded; never the machine's.
class FakePowerActions : public PowerActions
{
public:
    QList<int> runs;
    QString failure;

    // The action is recorded before the failure is thrown, so a failed run appears in runs as
    // well. The exception reaches whoever awaits the task.
    QCoro::Task<void> run(int action) override
    {
        runs << action;
        if (!failure.isEmpty())
            throw AppException(failure);
        co_return;
    }
};

class RoomingDialogsTest : public RoomingFixture
{
protected:
    void SetUp() override
    {
        RoomingFixture::SetUp();
        window = std::make_unique<TestWindow>();
    }
    // The window goes first and pending events are handled while the room still exists. Only then
    // does the base class take the room down.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        RoomingFixture::TearDown();
    }

    std::unique_ptr<TestWindow> window;
};

TEST_F(RoomingDialogsTest, TheEntryOpensTheLockingDialogDuringAStay)
{
    // All three rescues of the day are used up, which the friend request below depends on.
    enterStay(1, 3000, 3, 3);
    room->changeWrite(1, 2999);
    WriteRoomEnterDialog::show();
    auto *dialog = window->openDialog<WriteRoomLockingDialog>();
    ASSERT_NE(dialog, nullptr) << "even without a signed-in account";
    EXPECT_EQ(dialog->targetLabel()->text(), QStringLiteral("码字字数 3000字"));
    EXPECT_EQ(dialog->doneLabel()->text(), QStringLiteral("已完成：2999字"));
    // 2999 of 3000 is 99.97 percent. The label cuts it to 99, so it cannot claim 100 before the
    // target is reached, while the bar has a finer scale and stands above 990.
    EXPECT_EQ(dialog->percentLabel()->text(), QStringLiteral("99%"));
    EXPECT_GT(dialog->progressBar()->value(), 990);
    EXPECT_EQ(dialog->rescueLabel()->text(), QStringLiteral("今日解救：3/3"));
    EXPECT_FALSE(dialog->leaveButton()->isHidden());

    // With no rescue left, asking a friend ends in a toast.
    dialog->askFriend();
    EXPECT_TRUE(infos.contains(QStringLiteral("今日好友解救次数已达上限")));

    // The stay ends while the dialog is open. It must follow by itself: the leave button goes, the
    // status names the way out and the rescue button is disabled.
    waitFor(room->unlock());
    EXPECT_TRUE(dialog->leaveButton()->isHidden());
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("官方解锁成功，已离开小黑屋"));
    EXPECT_FALSE(dialog->rescueButton()->buttonEnabled());
    dialog->dismiss();
}

// The card shows the lock glyph, the theme's padlock over its corner and the theme's door, all drawn.
TEST_F(RoomingDialogsTest, TheCardDrawsItsGlyphDoorAndPadlock)
{
    enterStay(1, 3000, 3, 3);
    WriteRoomEnterDialog::show();
    auto *dialog = window->openDialog<WriteRoomLockingDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *card = dialog->findChild<RoomCard *>();
    ASSERT_NE(card, nullptr);
    auto *icon = qobject_cast<GlyphIcon *>(card->icon());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->codePoint(), Glyphs::locked);
    // A surrogate in a label would mean that a glyph from beyond the basic plane was put in as
    // plain text instead of being drawn by the icon.
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        for (const QChar c : label->text())
            EXPECT_FALSE(c.isSurrogate()) << label->text().toStdString();
    }
    // A missing or broken picture gives an invalid renderer, so this also checks that the
    // resources are built in.
    for (const QString &picture : {RoomCard::doorPicture(), RoomCard::padlockPicture()})
        EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/") + picture).isValid()) << picture.toStdString();
    // The door is its picture: more than one colour over its box.
    const QImage door = card->door()->grab().toImage();
    // Every second pixel in both directions is enough here. A door that was not painted would
    // leave a flat area with hardly any colours.
    QSet<QRgb> colours;
    for (int y = 0; y < door.height(); y += 2) {
        for (int x = 0; x < door.width(); x += 2)
            colours.insert(door.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 3);
    dialog->dismiss();
}

TEST_F(RoomingDialogsTest, TheRescueFieldTakesSevenCharactersInUpperCase)
{
    auto *dialog = new WriteRoomRescueDialog(&client().writer());
    dialog->open();
    ASSERT_EQ(window->openDialog<WriteRoomRescueDialog>(), dialog);
    RoomCodeField *field = dialog->roomNoField();
    EXPECT_FALSE(dialog->confirmEnabled());
    // typeText gives the whole new content, not an addition. The field turns it to upper case and,
    // if it does not fit, keeps the old text.
    field->typeText(QStringLiteral("ab12cd"));
    EXPECT_EQ(field->text(), QStringLiteral("AB12CD"));
    EXPECT_FALSE(dialog->confirmEnabled()) << "six are not enough";
    field->typeText(QStringLiteral("AB12CDo"));
    EXPECT_EQ(field->text(), QStringLiteral("AB12CD")) << "the letter O is refused";
    field->typeText(QStringLiteral("AB12CD3"));
    EXPECT_TRUE(dialog->confirmEnabled());
    // The eighth character is not cut off; the whole input is refused, which leaves the seven from
    // before.
    field->typeText(QStringLiteral("AB12CD34"));
    EXPECT_EQ(field->text(), QStringLiteral("AB12CD3")) << "at most seven";
    dialog->dismiss();
}

TEST_F(RoomingDialogsTest, TheOfficialCodeUnlocksOnlyWithTheBuildsKey)
{
    // The room number A1B2C3D comes from the fixture's answer, and the unlock code is computed for
    // exactly that number.
    enterStay(1, 3000);
    const OfficialUnlockCode support {QByteArrayLiteral("support-key")};
    const QString code = support.forRoom(QStringLiteral("A1B2C3D"));
    {
        // This test build carries no key, and a key in the environment is not taken for one.
        ScopedEnvironment environment;
        environment.set("CORVANE_ROOM_UNLOCK_KEY", QStringLiteral("support-key"));
        auto *dialog = new WriteRoomOfficialRescueDialog(*room->locking(), room.get());
        dialog->open();
        ASSERT_EQ(window->openDialog<WriteRoomOfficialRescueDialog>(), dialog);
        EXPECT_EQ(dialog->roomNoLabel()->text(), QStringLiteral("请将您的小黑屋编号提供给官方：A1B2C3D"));
        // The code is the right one, so only the absent key can be the reason for the refusal. The
        // stay must go on.
        dialog->codeField()->typeText(code);
        waitFor(dialog->confirm());
        EXPECT_TRUE(infos.contains(WriteRoomOfficialRescueDialog::unavailableText));
        EXPECT_TRUE(room->inRooming());
        dialog->dismiss();
    }
    // The same dialog, now given the key as an argument, so the code can be checked.
    auto *dialog = new WriteRoomOfficialRescueDialog(*room->locking(), room.get(), support);
    dialog->open();
    ASSERT_EQ(window->openDialog<WriteRoomOfficialRescueDialog>(), dialog);
    dialog->codeField()->typeText(QStringLiteral("ABCDE"));
    EXPECT_FALSE(dialog->confirmEnabled());
    QString wrong = code;
    // Swaps the first character for one that surely differs: A becomes B, anything else becomes A.
    // The length stays right, so the dialog allows the confirmation and the comparison itself has
    // to fail.
    wrong[0] = code[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    dialog->codeField()->typeText(wrong);
    EXPECT_TRUE(dialog->confirmEnabled());
    waitFor(dialog->confirm());
    EXPECT_TRUE(infos.contains(QStringLiteral("解锁码错误")));
    EXPECT_TRUE(room->inRooming());
    // The code is accepted in lower case too, so an author can type it either way.
    dialog->codeField()->typeText(code.toLower());
    waitFor(dialog->confirm());
    EXPECT_FALSE(room->inRooming());
    EXPECT_TRUE(infos.contains(QStringLiteral("官方解锁成功，已离开小黑屋")));
    // The official way out ends the stay without asking the service to finish the room.
    EXPECT_EQ(server.count("/writer/room/finish"), 0u);
}

// The locking dialog hands the room of the stay to its ways out: the official unlock behind the door acts
// on the stay's room even when the program holds another room by the time the author presses it.
TEST_F(RoomingDialogsTest, TheWaysOutActOnTheRoomTheDialogsWereGiven)
{
    enterStay(1, 3000);
    const OfficialUnlockCode support {QByteArrayLiteral("support-key")};
    auto *dialog = new WriteRoomLockingDialog(*room->locking(), room.get(), support);
    // The qualified name calls the open of BaseDialog, whatever WriteRoomLockingDialog itself
    // declares under that name.
    dialog->BaseDialog::open();
    ASSERT_EQ(window->openDialog<WriteRoomLockingDialog>(), dialog);
    WriteRoom other(desk, &client().writer(), &timers, &timers);
    // From here on the program's room is one without a stay. A dialog that looked the room up
    // instead of using the one it was given would act on the wrong one.
    installRoomingInstance(&other);

    sendClick(dialog->door());
    auto *official = window->openDialog<WriteRoomOfficialRescueDialog>();
    ASSERT_NE(official, nullptr);
    official->codeField()->typeText(support.forRoom(QStringLiteral("A1B2C3D")));
    waitFor(official->confirm());
    EXPECT_TRUE(fails.isEmpty()) << fails.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(room->inRooming());
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("官方解锁成功，已离开小黑屋"));
    dialog->dismiss();
    // The other room is a local of this test, so the program must not keep pointing to it after
    // the test returns.
    installRoomingInstance(room.get());
}

TEST_F(RoomingDialogsTest, ShuttingDownPausesTheStayAndNeverRunsWithoutOne)
{
    // The dialog keeps using this object for as long as it is open, so it is declared first.
    FakePowerActions power;
    auto *dialog = new WriteRoomShutdownDialog(power);
    dialog->open();
    ASSERT_EQ(window->openDialog<WriteRoomShutdownDialog>(), dialog);
    EXPECT_TRUE(dialog->choices().at(0)->isChecked());
    // No stay is running, so confirming must not touch the machine and only reports that the
    // author has already left.
    waitFor(dialog->confirm());
    EXPECT_TRUE(power.runs.isEmpty());
    EXPECT_TRUE(infos.contains(QStringLiteral("已离开小黑屋")));

    // With a stay of 30 minutes the chosen action is passed on unchanged.
    enterStay(2, 30);
    dialog->setAction(2);
    waitFor(dialog->confirm());
    EXPECT_EQ(power.runs, QList<int> {2});
    EXPECT_TRUE(room->inRooming()) << "the stay is paused, not given up";
    EXPECT_EQ(server.count("/writer/room/finish"), 0u);
    // The stored record must survive the shutdown: it is what remains of the stay once the program
    // has ended.
    EXPECT_TRUE(kv().containsKey(WriteRoom::infoKey));

    // A failing power action ends as a failure toast with its own text; confirm() does not pass
    // the exception on.
    power.failure = QStringLiteral("Access denied");
    waitFor(dialog->confirm());
    EXPECT_EQ(fails, QStringList {QStringLiteral("Access denied")});
    dialog->dismiss();
}

} // namespace
