/*
 * Warns before entering a running race and, once confirmed, starts the entry with the kept entry
 * type and room number.
 */
#include "desktop/page/race/hall/spelling_half_join_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "tool/tasks/detach_logged.h"

#include <QLabel>
#include <QVBoxLayout>

SpellingHalfJoinDialog::SpellingHalfJoinDialog(EntryType entryType, SpellingRoomDto room, QWidget *parent)
    : StandardDialog({QStringLiteral("取消"), QStringLiteral("确定")}, DialogOptions::ofWidth(360), parent)
    , _entryType(entryType)
    , _room(std::move(room))
{
    // halfJoinNotice returns null for a room not started, so setting this on the dialog's own copy
    // guarantees a body.
    _room.started = true;
}

SpellingHalfJoinDialog::~SpellingHalfJoinDialog()
{
    disposeState();
}

QWidget *SpellingHalfJoinDialog::createBody()
{
    return HallParts::halfJoinNotice(_room);
}

void SpellingHalfJoinDialog::onConfirm()
{
    detachLogged(
        vm()->spellingEnter(_entryType, _room.roomNo), QStringLiteral("SpellingHalfJoinDialog.onConfirm"));
}
