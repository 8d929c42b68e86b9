/*
 * Shows a stay's progress and offers the ways to end it. createChild() builds the labels empty,
 * and refresh() fills them at the start, on each changed signal and after the friend-rescue dialog
 * closes. leave() asks for confirmation and then has the view model give up, askFriend() opens the
 * friend-rescue dialog, and the card's door opens the official one. Once the stay is no longer
 * active, the status line takes the place of the leave button.
 */
#include "desktop/page/rooming/write_room_locking_dialog.h"

#include "desktop/page/rooming/room_card.h"
#include "desktop/page/rooming/room_parts.h"
#include "desktop/page/rooming/write_room_friend_rescue_dialog.h"
#include "desktop/page/rooming/write_room_official_rescue_dialog.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/icon/glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

WriteRoomLockingDialog::WriteRoomLockingDialog(
    WriteRoomLocking locking, WriteRoom *room, OfficialUnlockCode codes, QWidget *parent)
    : BaseDialog(DialogOptions::ofWidth(440), parent)
    , _locking(std::move(locking))
    , _room(room)
    , _codes(std::move(codes))
{ }

WriteRoomLockingDialog::~WriteRoomLockingDialog()
{
    disposeState();
}

void WriteRoomLockingDialog::open(WriteRoomLocking locking, WriteRoom *room)
{
    auto *dialog = new WriteRoomLockingDialog(std::move(locking), room);
    // The static open() of this class hides the inherited one, so the base has to be named.
    dialog->BaseDialog::open();
}

QWidget *WriteRoomLockingDialog::createChild()
{
    using RoomParts::text;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _targetLabel = text(QString(), 15, std::nullopt, true);
    column->addWidget(_targetLabel);
    auto *figures = new QHBoxLayout;
    _done = text(QString(), 13);
    _percent = text(QString(), 13, themes::colorPrimary());
    figures->addWidget(_done);
    figures->addStretch();
    figures->addWidget(_percent);
    column->addLayout(figures);
    _bar = new QProgressBar;
    // Counted in thousandths, so the bar moves in finer steps than whole percents; refresh()
    // scales to the same 1000.
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(8);
    column->addWidget(_bar);
    _note = text(QString(), 11, themes::colorTextDisable());
    _note->setWordWrap(true);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(110);
    scroll->setWidget(_note);
    column->addWidget(scroll);
    // The button's callback cannot wait for a coroutine, so leave() runs detached and is logged
    // under this name.
    _leave = new OutlineBtn(QStringLiteral("离开小黑屋"), true,
        [this] { detachLogged(leave(), QStringLiteral("WriteRoomLockingDialog.leave")); });
    column->addWidget(_leave);
    _status = text(QString(), 13, themes::colorPrimary());
    _status->setAlignment(Qt::AlignCenter);
    column->addWidget(_status);
    auto *buttons = new QHBoxLayout;
    _rescue = new OutlineBtn(QStringLiteral("好友解救"), true, [this] { askFriend(); });
    buttons->addWidget(_rescue);
    // Only closes the dialog; the stay itself is not touched.
    buttons->addWidget(new ModalBtn(QStringLiteral("继续码字"), true, [this] { dismiss(); }));
    column->addLayout(buttons);
    auto *footer = new QHBoxLayout;
    _rescued = text(QString(), 11, themes::colorTextDisable());
    _ling = text(QString(), 11, themes::colorTextDisable());
    footer->addWidget(_rescued);
    footer->addStretch();
    footer->addWidget(_ling);
    column->addLayout(footer);

    // Copies for the door's callback, which so uses no member of this dialog. The room's copy is
    // still a QPointer and turns null if the room is destroyed.
    WriteRoomLocking locking = _locking;
    QPointer<WriteRoom> room = _room;
    auto *card = new RoomCard(
        body, Glyphs::locked, QStringLiteral("完成设定目标即可解锁"), [locking, room, codes = _codes] {
            auto *official = new WriteRoomOfficialRescueDialog(locking, room, codes);
            official->open();
        });
    _door = card->door();
    return card;
}

void WriteRoomLockingDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &WriteRoomLockingDialogVm::changed, this, &WriteRoomLockingDialog::refresh);
    refresh();
}

void WriteRoomLockingDialog::refresh()
{
    // The labels are created together in createChild(), so testing the first one covers them all.
    if (!_targetLabel)
        return;
    const WriteRoomLockingDialogVm *model = vm();
    _targetLabel->setText(model->targetText());
    _done->setText(model->doneText());
    _percent->setText(model->percentText());
    // A progress of 0.4567 gives 456, as int() drops the fraction; 1.2 is limited to 1.0 and gives
    // 1000, the end of the bar's range.
    _bar->setValue(int(std::clamp(model->progress(), 0.0, 1.0) * 1000));
    _note->setText(model->noteText());
    // The leave button and the status line depend on the same flag in opposite ways, so one
    // replaces the other when the stay ends.
    _leave->setVisible(model->active());
    _status->setVisible(!model->active());
    _status->setText(model->statusText());
    _rescue->setButtonEnabled(model->active());
    _rescued->setText(model->rescueText());
    _ling->setText(model->lingText());
}

QCoro::Task<void> WriteRoomLockingDialog::leave()
{
    QPointer<WriteRoomLockingDialog> self(this);
    // The deposit is read when the question is built, so the user confirms the amount known at
    // that moment.
    auto *confirm = new ConfirmDialog({QStringLiteral("离开小黑屋"),
        QStringLiteral("离开小黑屋需要扣除押金 ") + QString::number(vm()->info().ling)
            + QStringLiteral("灵石，是否确认离开小黑屋？")});
    auto asking = confirm->showSafe();
    const bool sure = co_await std::move(asking);
    // A closed dialog or a refusal ends here, before the room is asked for anything.
    if (!self || !sure)
        co_return;
    auto leaving = self->vm()->giveUp();
    // Nothing of the dialog is used after this wait, so self is not tested again.
    co_await std::move(leaving);
}

void WriteRoomLockingDialog::askFriend()
{
    // The order matters: an ended stay returns silently, while mayAskFriend() would show its toast
    // if the day's rescues were used up.
    if (!vm()->active() || !vm()->mayAskFriend())
        return;
    auto *friendDialog = new WriteRoomFriendRescueDialog(_room);
    QPointer<WriteRoomLockingDialog> self(this);
    // The lambda captures nothing on purpose. Its coroutine outlives askFriend(), and captures
    // would be lost with the lambda object, while parameters are copied into the coroutine's own
    // frame.
    auto showing
        = [](QPointer<WriteRoomLockingDialog> owner, WriteRoomFriendRescueDialog *dialog) -> QCoro::Task<> {
        auto shown = dialog->show();
        co_await std::move(shown);
        // The stay may have changed while the friend dialog was open, so the figures are read
        // again if this dialog still exists.
        if (owner)
            owner->refresh();
    };
    detachLogged(showing(self, friendDialog), QStringLiteral("WriteRoomLockingDialog.askFriend"));
}
