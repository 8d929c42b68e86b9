#pragma once

#include "page/base_view_model.h"

class WriteRoom;

// The locked-in author's side of a friend rescue: the own room number to pass on, and asking the
// service whether the rescue happened.
class WriteRoomFriendRescueDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The program's write room when none is given.
    explicit WriteRoomFriendRescueDialogVm(WriteRoom *room = nullptr);

    // The running stay's room number, empty without one.
    QString roomNo() const;
    // "查询解救状态": behind the waiting dialog; closes the dialog when rescued.
    QCoro::Task<bool> refreshRescue();

private:
    WriteRoom *_room;
};
