/*
 * Turns the figures of one stay into the texts of the locking dialog and handles its friend-rescue
 * limit and giving up. Each text is computed from the moder on every call and nothing is cached;
 * the moder's changed signal is passed on so that the dialog reads the texts again.
 */
#include "desktop/page/rooming/vm/write_room_locking_dialog_vm.h"

#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QPointer>

// noteText() replaces the %1 with the stay's daily rescue limit.
const QString WriteRoomLockingDialogVm::note = QStringLiteral(
    "*当您有急事或反悔想要退出小黑屋时，可以通过扣除押金或好友解救的形式进行快速解锁，若两项解锁均无法使用又"
    "急需解锁，"
    "请及时联系我们。\n\n每日可使用%1次好友解救，好友解救同样算作完成目标，但没有额外的灵石奖励。");

WriteRoomLockingDialogVm::WriteRoomLockingDialogVm(WriteRoomLocking locking, WriteRoom *room)
    : _locking(std::move(locking))
    , _room(room)
{
    connect(_locking.moder.get(), &WriteModer::changed, this, &WriteRoomLockingDialogVm::changed);
}

QString WriteRoomLockingDialogVm::doneText() const
{
    return QStringLiteral("已完成：") + QString::number(_locking.moder->doneAmount())
        + _locking.moder->info().lockMode->unit();
}

QString WriteRoomLockingDialogVm::percentText() const
{
    return QString::number(_locking.moder->percent()) + QLatin1Char('%');
}

QString WriteRoomLockingDialogVm::statusText() const
{
    // The fallback shows for as long as the moder has no message of its own.
    return _locking.moder->message().value_or(QStringLiteral("等待完成锁定目标"));
}

QString WriteRoomLockingDialogVm::rescueText() const
{
    return QStringLiteral("今日解救：") + QString::number(info().rescued) + QLatin1Char('/')
        + QString::number(info().rescueMax);
}

QString WriteRoomLockingDialogVm::lingText() const
{
    return QStringLiteral("离开需扣除灵石押金：") + QString::number(info().ling);
}

QString WriteRoomLockingDialogVm::noteText() const
{
    return note.arg(info().rescueMax);
}

bool WriteRoomLockingDialogVm::mayAskFriend()
{
    // With a limit of 3, a count of 2 passes and a count of 3 brings the toast.
    if (info().rescued < info().rescueMax)
        return true;
    Toasts::showInfo(QStringLiteral("今日好友解救次数已达上限"));
    return false;
}

QCoro::Task<bool> WriteRoomLockingDialogVm::giveUp()
{
    WriteRoom *room = _room;
    auto leaving = [room]() -> QCoro::Task<> {
        // A missing room is raised inside the task, so it takes the same path through waiting() as
        // a failure of the room's giveUp().
        if (!room)
            throw AppException(QStringLiteral("已离开小黑屋"));
        co_await room->giveUp();
    };
    auto waitingLeave = waiting(std::move(leaving));
    const bool left = co_await std::move(waitingLeave);
    co_return left;
}
