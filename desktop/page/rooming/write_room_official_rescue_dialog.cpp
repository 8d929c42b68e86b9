/*
 * Shows the room number for support, takes the unlock code back and ends the stay with it.
 * createBody builds the fields and ties the confirm button to the full code length; onConfirm
 * starts the confirm coroutine, which checks availability, then the code, then the room, and
 * unlocks. A check or an unlock that fails with an AppException ends in a toast and leaves the
 * dialog open for another try.
 */
#include "desktop/page/rooming/write_room_official_rescue_dialog.h"

#include "desktop/page/rooming/room_code_field.h"
#include "desktop/page/rooming/room_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

const QString WriteRoomOfficialRescueDialog::unavailableText
    = QStringLiteral("此版本未开通官方解锁，请联系我们");

WriteRoomOfficialRescueDialog::WriteRoomOfficialRescueDialog(
    WriteRoomLocking locking, WriteRoom *room, OfficialUnlockCode codes, QWidget *parent)
    : StandardDialog({QString(), QStringLiteral("确定")}, DialogOptions::ofWidth(384), parent)
    , _locking(std::move(locking))
    , _room(room)
    , _codes(std::move(codes))
{ }

WriteRoomOfficialRescueDialog::~WriteRoomOfficialRescueDialog()
{
    disposeState();
}

QWidget *WriteRoomOfficialRescueDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addWidget(RoomParts::text(QStringLiteral("官方解救"), 15, std::nullopt, true));
    _roomNo = RoomParts::text(
        QStringLiteral("请将您的小黑屋编号提供给官方：") + _locking.moder->info().roomNo, 13);
    _roomNo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_roomNo);
    _code = new RoomCodeField(OfficialUnlockCode::length);
    _code->setPlaceholderText(QStringLiteral("请输入官方解锁码"));
    // Only the length counts while typing; whether the code fits the room is decided in confirm.
    connect(_code, &QLineEdit::textChanged, this,
        [this](const QString &text) { toggleConfirm(text.size() == OfficialUnlockCode::length); });
    column->addWidget(_code);
    if (!_codes.available())
        column->addWidget(RoomParts::text(unavailableText, 11, themes::colorTextDisable()));
    return body;
}

void WriteRoomOfficialRescueDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("WriteRoomOfficialRescueDialog.onConfirm"));
}

QCoro::Task<void> WriteRoomOfficialRescueDialog::confirm()
{
    if (!_codes.available()) {
        Toasts::showInfo(unavailableText);
        co_return;
    }
    if (!_codes.matches(_locking.moder->info().roomNo, _code->text())) {
        Toasts::showInfo(QStringLiteral("解锁码错误"));
        co_return;
    }
    WriteRoom *room = _room;
    // The dialog may be destroyed while the unlock is awaited, so the guard is taken before and
    // asked after.
    QPointer<WriteRoomOfficialRescueDialog> self(this);
    try {
        // The room may have been destroyed while the dialog was open; throwing sends that case
        // through the same toast as a failed unlock.
        if (!room)
            throw AppException(QStringLiteral("已离开小黑屋"));
        auto unlocking = room->unlock();
        co_await std::move(unlocking);
    } catch (const AppException &error) {
        Toasts::showFail(error.message());
        co_return;
    }
    if (self)
        self->dismiss();
}
