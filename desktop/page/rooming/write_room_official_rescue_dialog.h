#pragma once

#include "module/write/rooming/official_unlock_code.h"
#include "module/write/rooming/write_room.h"
#include "widget/dialog/standard_dialog.h"

#include <QPointer>

class QLabel;
class RoomCodeField;

// The official unlock: the author gives support the room number and types the code support
// answers. The codes are those of the build's unlock key unless others are given; without a key the
// dialog says the unlock is not available.
class WriteRoomOfficialRescueDialog : public StandardDialog
{
    Q_OBJECT

public:
    // Unlocks `room`, the room of the stay.
    WriteRoomOfficialRescueDialog(WriteRoomLocking locking, WriteRoom *room,
        OfficialUnlockCode codes = OfficialUnlockCode::ofBuild(), QWidget *parent = nullptr);
    ~WriteRoomOfficialRescueDialog() override;

    static const QString unavailableText;

    RoomCodeField *codeField() const { return _code; }
    QLabel *roomNoLabel() const { return _roomNo; }

    void onConfirm() override;
    QCoro::Task<void> confirm();

protected:
    QWidget *createBody() override;
    bool initConfirm() override { return false; }

private:
    WriteRoomLocking _locking;
    QPointer<WriteRoom> _room;
    OfficialUnlockCode _codes;
    RoomCodeField *_code = nullptr;
    QLabel *_roomNo = nullptr;
};
