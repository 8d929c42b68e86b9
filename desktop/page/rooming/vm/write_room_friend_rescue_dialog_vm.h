#pragma once

#include "module/write/rooming/write_room.h"
#include "page/base_view_model.h"

#include <QPointer>

// The locked-in author's side of a friend rescue: the own room number to pass on, and asking the
// service whether the rescue happened.
class WriteRoomFriendRescueDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // `room` is the room of the stay.
    explicit WriteRoomFriendRescueDialogVm(WriteRoom *room);

    // The running stay's room number, empty without one.
    QString roomNo() const;
    // "查询解救状态": behind the waiting dialog; closes the dialog when rescued.
    QCoro::Task<bool> refreshRescue();

private:
    QPointer<WriteRoom> _room;
};
