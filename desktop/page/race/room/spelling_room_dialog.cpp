#include "desktop/page/race/room/spelling_room_dialog.h"

#include "module/spelling/spelling_room.h"
#include "tool/toast/toasts.h"

#include <QPointer>

namespace {
QPointer<SpellingRoomDialog> openRoomDialog;
}

SpellingRoomDialog *SpellingRoomDialog::openRoom(const std::shared_ptr<SpellingRoom> &room)
{
    if (!room) {
        Toasts::showFail(QStringLiteral("您还未加入任何拼字房间"));
        return nullptr;
    }
    if (openRoomDialog && openRoomDialog->isOpen())
        return openRoomDialog;
    auto *dialog = new SpellingRoomDialog(room);
    openRoomDialog = dialog;
    dialog->open();
    return dialog;
}

SpellingRoomDialog *SpellingRoomDialog::current()
{
    return openRoomDialog && openRoomDialog->isOpen() ? openRoomDialog.data() : nullptr;
}

SpellingRoomDialog::SpellingRoomDialog(std::shared_ptr<SpellingRoom> room, QWidget *parent)
    : BaseDialog(
        [] {
            auto options = DialogOptions::ofWidth(808);
            options.borderRadius = 13;
            return options;
        }(),
        parent)
    , _room(std::move(room))
{ }

SpellingRoomDialog::~SpellingRoomDialog() = default;

QWidget *SpellingRoomDialog::createChild()
{
    return nullptr;
}
