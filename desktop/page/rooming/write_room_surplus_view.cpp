/*
 * Shows the moder's remaining-goal text on a button that follows its changes and opens the room
 * entry when clicked.
 */
#include "desktop/page/rooming/write_room_surplus_view.h"

#include "desktop/page/rooming/write_room_enter_dialog.h"

WriteRoomSurplusView::WriteRoomSurplusView(bool hasBackground, WriteRoomLocking locking, QWidget *parent)
    : QToolButton(parent)
    , _locking(std::move(locking))
{
    setObjectName(QStringLiteral("WriteRoomSurplusView"));
    setFixedSize(92, 32);
    setAutoRaise(hasBackground);
    connect(this, &QToolButton::clicked, this, [] { WriteRoomEnterDialog::show(); });
    connect(_locking.moder.get(), &WriteModer::changed, this, &WriteRoomSurplusView::refresh);
    // The signal reports only later changes, so the first text is set here.
    refresh();
}

void WriteRoomSurplusView::refresh()
{
    setText(_locking.moder->surplusInfo());
}
