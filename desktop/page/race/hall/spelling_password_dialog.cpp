/*
 * Asks for the password of one room and, on confirm, sends it with the room's number and the entry
 * type the dialog was opened with. Each edit of the box switches the confirm button by the vm's
 * enterEnabled rule.
 */
#include "desktop/page/race/hall/spelling_password_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "tool/tasks/detach_logged.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SpellingPasswordDialog::SpellingPasswordDialog(EntryType entryType, SpellingRoomDto room, QWidget *parent)
    : StandardDialog({QStringLiteral("取消"), QStringLiteral("确定")}, DialogOptions::ofWidth(360), parent)
    , _entryType(entryType)
    , _room(std::move(room))
{ }

SpellingPasswordDialog::~SpellingPasswordDialog()
{
    disposeState();
}

QWidget *SpellingPasswordDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // A null notice means there is nothing to warn about, and the column then begins with the
    // prompt.
    if (QWidget *notice = HallParts::halfJoinNotice(_room))
        column->addWidget(notice);
    column->addWidget(ThemedText::wrapping(ThemedText::text(
        QStringLiteral("请输入No.") + QString::number(_room.roomNo) + QStringLiteral("房间的密码"), 15,
        std::nullopt, true)));
    _password = HallParts::digitsBox(QStringLiteral("请输入密码"), 6,
        [this](const QString &text) { toggleConfirm(SpellingPasswordDialogVm::enterEnabled(text)); });
    // The echo mode changes only what is drawn; the field's text stays as typed.
    _password->field()->setEchoMode(QLineEdit::Password);
    column->addWidget(_password);
    return body;
}

void SpellingPasswordDialog::onConfirm()
{
    // The box is null until createBody has run.
    if (!_password)
        return;
    detachLogged(vm()->spellingEnter(_entryType, _room.roomNo, _password->text()),
        QStringLiteral("SpellingPasswordDialog.onConfirm"));
}
