/*
 * Ties the dialog to its view model: createVM makes it with the given api, and vm() hands it back
 * typed for onConfirm to use.
 */
#pragma once

#include "desktop/page/rooming/vm/write_room_rescue_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

class RoomCodeField;

// Rescuing a friend: their seven-character room number goes to the service.
class WriteRoomRescueDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit WriteRoomRescueDialog(WriterApi *api = nullptr, QWidget *parent = nullptr);
    ~WriteRoomRescueDialog() override;

    WriteRoomRescueDialogVm *vm() const { return typedVm<WriteRoomRescueDialogVm>(); }
    RoomCodeField *roomNoField() const { return _roomNo; }

    void onConfirm() override;

protected:
    BaseViewModel *createVM() override { return new WriteRoomRescueDialogVm(_api); }
    // vmType and vmTypeName name the class that createVM makes, so the three have to change
    // together.
    std::type_index vmType() const override { return typeid(WriteRoomRescueDialogVm); }
    const char *vmTypeName() const override { return "WriteRoomRescueDialogVm"; }
    QWidget *createBody() override;
    bool initConfirm() override { return false; }

private:
    // Passed on to the view model; not deleted here.
    WriterApi *_api;
    RoomCodeField *_roomNo = nullptr;
};
