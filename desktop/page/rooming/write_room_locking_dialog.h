#pragma once

#include "desktop/page/rooming/vm/write_room_locking_dialog_vm.h"
#include "module/write/rooming/official_unlock_code.h"
#include "widget/dialog/base_dialog.h"

#include <QPointer>

class ModalBtn;
class OutlineBtn;
class QLabel;
class QProgressBar;

// The running stay: target, progress and the ways out (leave with the deposit, friend rescue, and
// the official unlock behind the door). Stays open after the stay ends and then says how.
class WriteRoomLockingDialog : public BaseDialog
{
    Q_OBJECT

public:
    // `room` is the room of the stay; its ways out act on it. The official unlock behind the door takes
    // `codes`, those of the build's key unless others are given.
    WriteRoomLockingDialog(WriteRoomLocking locking, WriteRoom *room,
        OfficialUnlockCode codes = OfficialUnlockCode::ofBuild(), QWidget *parent = nullptr);
    ~WriteRoomLockingDialog() override;

    static void open(WriteRoomLocking locking, WriteRoom *room);

    WriteRoomLockingDialogVm *vm() const { return typedVm<WriteRoomLockingDialogVm>(); }
    QLabel *targetLabel() const { return _targetLabel; }
    QLabel *doneLabel() const { return _done; }
    QLabel *percentLabel() const { return _percent; }
    QProgressBar *progressBar() const { return _bar; }
    OutlineBtn *leaveButton() const { return _leave; }
    QLabel *statusLabel() const { return _status; }
    OutlineBtn *rescueButton() const { return _rescue; }
    QLabel *rescueLabel() const { return _rescued; }
    QLabel *lingLabel() const { return _ling; }
    QWidget *door() const { return _door; }

    QColor dialogBackgroundColor() const override { return Qt::transparent; }

    // "离开小黑屋": the confirmation, then giving up.
    QCoro::Task<void> leave();
    // "好友解救".
    void askFriend();

protected:
    BaseViewModel *createVM() override { return new WriteRoomLockingDialogVm(_locking, _room); }
    std::type_index vmType() const override { return typeid(WriteRoomLockingDialogVm); }
    const char *vmTypeName() const override { return "WriteRoomLockingDialogVm"; }
    QWidget *createChild() override;
    void initState() override;

private:
    void refresh();

    WriteRoomLocking _locking;
    QPointer<WriteRoom> _room;
    OfficialUnlockCode _codes;
    QLabel *_targetLabel = nullptr;
    QLabel *_done = nullptr;
    QLabel *_percent = nullptr;
    QProgressBar *_bar = nullptr;
    QLabel *_note = nullptr;
    OutlineBtn *_leave = nullptr;
    QLabel *_status = nullptr;
    OutlineBtn *_rescue = nullptr;
    QLabel *_rescued = nullptr;
    QLabel *_ling = nullptr;
    QWidget *_door = nullptr;
};
