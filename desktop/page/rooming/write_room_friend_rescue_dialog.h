/*
 * Ties the friend-rescue dialog to its view model: createVM() builds the model on the room given
 * to the dialog, and onConfirm() starts the model's check.
 */
#pragma once

#include "desktop/page/rooming/vm/write_room_friend_rescue_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

#include <QPointer>

class RoomCodeField;

// The locked-in author's room number to pass to a friend, and "查询解救状态".
class WriteRoomFriendRescueDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit WriteRoomFriendRescueDialog(WriteRoom *room, QWidget *parent = nullptr);
    ~WriteRoomFriendRescueDialog() override;

    WriteRoomFriendRescueDialogVm *vm() const { return typedVm<WriteRoomFriendRescueDialogVm>(); }
    RoomCodeField *roomNoField() const { return _roomNo; }

    void onConfirm() override;

protected:
    BaseViewModel *createVM() override { return new WriteRoomFriendRescueDialogVm(_room); }
    std::type_index vmType() const override { return typeid(WriteRoomFriendRescueDialogVm); }
    const char *vmTypeName() const override { return "WriteRoomFriendRescueDialogVm"; }
    QWidget *createBody() override;
    void initState() override;

private:
    // Not owned; it turns null when the room is destroyed.
    QPointer<WriteRoom> _room;
    // Null until createBody() has run, which is why initState() tests it.
    RoomCodeField *_roomNo = nullptr;
};
