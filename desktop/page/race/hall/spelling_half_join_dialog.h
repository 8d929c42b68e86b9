/*
 * Declares a confirmation dialog that keeps its own copy of the room, so the caller's may change
 * or go while it is open.
 */
#pragma once

#include "desktop/page/race/hall/vm/spelling_half_join_dialog_vm.h"
#include "entity/dto/spelling_room_dto.h"
#include "widget/dialog/standard_dialog.h"

// Joining a room whose race runs: the target and the warning; "确定" enters.
class SpellingHalfJoinDialog : public StandardDialog
{
    Q_OBJECT

public:
    SpellingHalfJoinDialog(EntryType entryType, SpellingRoomDto room, QWidget *parent = nullptr);
    ~SpellingHalfJoinDialog() override;

    SpellingHalfJoinDialogVm *vm() const { return typedVm<SpellingHalfJoinDialogVm>(); }
    const SpellingRoomDto &room() const { return _room; }
    void onConfirm() override;

protected:
    // Must make the class that vm(), vmType and vmTypeName name.
    BaseViewModel *createVM() override { return new SpellingHalfJoinDialogVm; }
    std::type_index vmType() const override { return typeid(SpellingHalfJoinDialogVm); }
    const char *vmTypeName() const override { return "SpellingHalfJoinDialogVm"; }
    QWidget *createBody() override;

private:
    EntryType _entryType;
    // Its started flag is true whatever the caller passed, so room() can differ from the original.
    SpellingRoomDto _room;
};
