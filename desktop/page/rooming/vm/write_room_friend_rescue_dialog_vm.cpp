/*
 * Gives the friend-rescue dialog the running stay's room number and asks the room whether a rescue
 * has happened, going back only when that check succeeds.
 */
#include "desktop/page/rooming/vm/write_room_friend_rescue_dialog_vm.h"

#include "module/write/rooming/write_room.h"
#include "util/app_exception.h"

#include <QPointer>

WriteRoomFriendRescueDialogVm::WriteRoomFriendRescueDialogVm(WriteRoom *room)
    : _room(room)
{ }

QString WriteRoomFriendRescueDialogVm::roomNo() const
{
    const WriteRoom *room = _room;
    const auto locking = room ? room->locking() : std::nullopt;
    return locking ? locking->moder->info().roomNo : QString();
}

QCoro::Task<bool> WriteRoomFriendRescueDialogVm::refreshRescue()
{
    WriteRoom *room = _room;
    auto checking = [room]() -> QCoro::Task<> {
        if (!room)
            throw AppException(QStringLiteral("您还未进入小黑屋"));
        co_await room->checkRescued();
    };
    // The view model may be deleted while the check is awaited, so after the wait it is reached
    // only through this guard.
    QPointer<WriteRoomFriendRescueDialogVm> self(this);
    auto waitingCheck = waiting(std::move(checking));
    const bool rescued = co_await std::move(waitingCheck);
    if (self && rescued)
        self->back();
    co_return rescued;
}
