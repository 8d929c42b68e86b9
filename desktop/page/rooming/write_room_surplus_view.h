#pragma once

#include "module/write/rooming/write_room.h"

#include <QToolButton>

// The remaining goal of the stay in the plug-in column ("剩120字"); a tap opens the write room's
// entry (the locking dialog during the stay).
class WriteRoomSurplusView : public QToolButton
{
    Q_OBJECT

public:
    WriteRoomSurplusView(bool hasBackground, WriteRoomLocking locking, QWidget *parent = nullptr);

private:
    void refresh();

    WriteRoomLocking _locking;
};
