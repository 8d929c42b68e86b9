/*
 * Asks for a friend's room number and passes it to the view model's rescue. Typing switches the
 * confirm button by length, and confirming reads the field and runs the request as a detached
 * task; the dialog itself neither waits for the answer nor reports it.
 */
#include "desktop/page/rooming/write_room_rescue_dialog.h"

#include "desktop/page/rooming/room_code_field.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

WriteRoomRescueDialog::WriteRoomRescueDialog(WriterApi *api, QWidget *parent)
    : StandardDialog({QString(), QStringLiteral("解救")}, DialogOptions::ofWidth(384), parent)
    , _api(api)
{ }

WriteRoomRescueDialog::~WriteRoomRescueDialog()
{
    disposeState();
}

QWidget *WriteRoomRescueDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addWidget(ThemedText::text(QStringLiteral("请输入对方的黑屋编号"), 15, std::nullopt, true));
    column->addWidget(ThemedText::text(QStringLiteral("同一好友每日仅可解锁一次"), 12));
    _roomNo = new RoomCodeField(WriteRoomRescueDialogVm::roomNoLength);
    connect(_roomNo, &QLineEdit::textChanged, this,
        [this](const QString &text) { toggleConfirm(text.size() == WriteRoomRescueDialogVm::roomNoLength); });
    column->addWidget(_roomNo);
    column->addWidget(ThemedText::divider());
    column->addWidget(ThemedText::text(
        QStringLiteral("*黑屋编号位置：小黑屋功能-好友解救-顶部黑屋编号"), 11, themes::colorTextDisable));
    // Runs on a later turn of the event loop, after createBody has returned the body; with the
    // field as context the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, _roomNo, [field = _roomNo] { field->setFocus(); });
    return body;
}

void WriteRoomRescueDialog::onConfirm()
{
    detachLogged(vm()->rescue(_roomNo->text()), QStringLiteral("WriteRoomRescueDialog.onConfirm"));
}
