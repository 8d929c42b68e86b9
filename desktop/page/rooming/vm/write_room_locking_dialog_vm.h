#pragma once

#include "module/write/rooming/write_room.h"
#include "page/base_view_model.h"

#include <QPointer>

// The locking dialog: the stay's progress and its ways out. It stays open across the end of the
// stay and then shows how the stay ended.
class WriteRoomLockingDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // `room` is the room of the stay.
    WriteRoomLockingDialogVm(WriteRoomLocking locking, WriteRoom *room);

    static const QString note;

    const WriteRoomInfo &info() const { return _locking.moder->info(); }
    const WriteModer &moder() const { return *_locking.moder; }
    bool active() const { return _locking.moder->active(); }
    // "码字字数 3000字".
    QString targetText() const { return _locking.moder->targetText(); }
    // "已完成：2999字".
    QString doneText() const;
    // "99%".
    QString percentText() const;
    double progress() const { return _locking.moder->progressValue(); }
    // In place of the leave button once the target is reached: how the stay ended, or that the
    // completion is being reported.
    QString statusText() const;
    QString rescueText() const;
    QString lingText() const;
    QString noteText() const;

    // "好友解救": true when today's rescues allow one (else a toast says they are used up).
    bool mayAskFriend();
    // "离开小黑屋" confirmed: the stay is given up behind the waiting dialog.
    QCoro::Task<bool> giveUp();

signals:
    void changed();

private:
    WriteRoomLocking _locking;
    QPointer<WriteRoom> _room;
};
