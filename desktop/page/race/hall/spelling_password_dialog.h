/*
 * Declares the dialog that takes a room's password; it keeps its own copy of the room and the
 * entry type until the confirm uses them.
 */
#pragma once

#include "desktop/page/race/hall/vm/spelling_password_dialog_vm.h"
#include "entity/dto/spelling_room_dto.h"
#include "widget/dialog/standard_dialog.h"

class InputBox;

// The password of a locked room (with the midway-join warning when its race runs); "确定" enters.
class SpellingPasswordDialog : public StandardDialog
{
    Q_OBJECT

public:
    SpellingPasswordDialog(EntryType entryType, SpellingRoomDto room, QWidget *parent = nullptr);
    ~SpellingPasswordDialog() override;

    SpellingPasswordDialogVm *vm() const { return typedVm<SpellingPasswordDialogVm>(); }
    InputBox *passwordBox() const { return _password; }
    const SpellingRoomDto &room() const { return _room; }
    void onConfirm() override;

protected:
    // createVM, vmType and vmTypeName name the same class that vm() asks for; change them
    // together.
    BaseViewModel *createVM() override { return new SpellingPasswordDialogVm; }
    std::type_index vmType() const override { return typeid(SpellingPasswordDialogVm); }
    const char *vmTypeName() const override { return "SpellingPasswordDialogVm"; }
    QWidget *createBody() override;
    // The box starts without a password, so the confirm button starts off; the box's callback
    // switches it later.
    bool initConfirm() override { return false; }

private:
    EntryType _entryType;
    SpellingRoomDto _room;
    InputBox *_password = nullptr;
};
