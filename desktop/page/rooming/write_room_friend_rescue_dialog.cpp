/*
 * Shows the locked-in author's room number in a read-only field and starts the rescue check on
 * confirm. createBody() builds the field empty, and initState() fills it from the view model.
 */
#include "desktop/page/rooming/write_room_friend_rescue_dialog.h"

#include "desktop/page/rooming/room_code_field.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QVBoxLayout>

WriteRoomFriendRescueDialog::WriteRoomFriendRescueDialog(WriteRoom *room, QWidget *parent)
    : StandardDialog({QString(), QStringLiteral("查询解救状态")}, DialogOptions::ofWidth(384), parent)
    , _room(room)
{ }

WriteRoomFriendRescueDialog::~WriteRoomFriendRescueDialog()
{
    disposeState();
}

QWidget *WriteRoomFriendRescueDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addWidget(ThemedText::text(QStringLiteral("您的黑屋编号是"), 15, std::nullopt, true));
    column->addWidget(
        ThemedText::text(QStringLiteral("请将黑屋编号告知您的好友，同一好友每日仅可解锁一次"), 12));
    // The 7 equals WriteRoomRescueDialogVm::roomNoLength on the friend's side, so the two have to
    // change together.
    _roomNo = new RoomCodeField(7);
    _roomNo->setReadOnly(true);
    _roomNo->setFocusPolicy(Qt::NoFocus);
    column->addWidget(_roomNo);
    column->addWidget(ThemedText::divider());
    column->addWidget(ThemedText::text(
        QStringLiteral("*解救好友位置：设置-页面中部-解救好友"), 11, themes::colorTextDisable));
    return body;
}

void WriteRoomFriendRescueDialog::initState()
{
    StandardDialog::initState();
    // Read once, so the field does not follow later changes of the stay.
    if (_roomNo)
        _roomNo->setText(vm()->roomNo());
}

void WriteRoomFriendRescueDialog::onConfirm()
{
    // Nothing is closed here: the view model goes back only after a successful check, so the user
    // can ask again.
    detachLogged(vm()->refreshRescue(), QStringLiteral("WriteRoomFriendRescueDialog.onConfirm"));
}
