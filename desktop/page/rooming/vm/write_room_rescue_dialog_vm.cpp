/*
 * Sends a friend's room number to the writer service and shows a message once that succeeds.
 */
#include "desktop/page/rooming/vm/write_room_rescue_dialog_vm.h"

#include "data/api/api_wrapper.h"
#include "data/api/writer_api.h"

#include <QPointer>

WriteRoomRescueDialogVm::WriteRoomRescueDialogVm(WriterApi *api)
    : _api(api)
{ }

QCoro::Task<bool> WriteRoomRescueDialogVm::rescue(QString roomNo)
{
    WriterApi *writer = _api ? _api : &::api().writer();
    auto rescuing = [writer, roomNo]() { return writer->roomRescue(roomNo); };
    // The view model may be gone after the wait; the message is then skipped, but the caller still
    // gets the result.
    QPointer<WriteRoomRescueDialogVm> self(this);
    auto waitingRescue = waiting(std::move(rescuing));
    const bool done = co_await std::move(waitingRescue);
    if (self && done)
        self->showInfo(QStringLiteral("成功解救好友，快去告知对方刷新解救状态吧"));
    co_return done;
}
