/*
 * Lists, removes and renames the account's login devices behind the view model's waiting dialog.
 * The free coroutines make the service call under a time limit; the methods start them through the
 * view model and turn the outcome into a list or a bool. Removing and renaming do not refresh a
 * list fetched earlier, so the caller has to update its own.
 */
#include "model/account/device_manage_model.h"

#include "data/api/app_api.h"
#include "page/base_view_model.h"

namespace {

QCoro::Task<std::vector<DeviceInfoDto>> list(AppApi &app, Scheduler &scheduler)
{
    AnswerLimit limit(scheduler);
    // The limit has to outlive the await, since the call holds its token until the answer comes.
    co_return co_await app.getDeviceList(limit.token());
}

QCoro::Task<> remove(AppApi &app, Scheduler &scheduler, QString id)
{
    AnswerLimit limit(scheduler);
    co_await app.deleteDevice(id, limit.token());
}

QCoro::Task<> rename(AppApi &app, Scheduler &scheduler, QString id, QString name)
{
    AnswerLimit limit(scheduler);
    co_await app.modifyDeviceName(id, name, limit.token());
}

} // namespace

QCoro::Task<std::vector<DeviceInfoDto>> DeviceManageModel::getDeviceList()
{
    auto call = [this] { return list(app(), scheduler()); };
    auto waiting = owner().waitingData(std::move(call));
    std::optional<std::vector<DeviceInfoDto>> devices = co_await std::move(waiting);
    // A failed request and an account without devices both give an empty list; the caller can't
    // tell them apart by the result.
    co_return devices ? std::move(*devices) : std::vector<DeviceInfoDto>();
}

QCoro::Task<bool> DeviceManageModel::deleteDevice(QString id)
{
    BaseViewModel &vm = owner();
    // Guards against the view model being destroyed during the wait; the toast is skipped then,
    // but the result still stands.
    QPointer<BaseViewModel> self(&vm);
    auto call = [this, id] { return remove(app(), scheduler(), id); };
    auto waiting = vm.waiting(std::move(call));
    const bool done = co_await std::move(waiting);
    if (done && self)
        self->showInfo(QStringLiteral("删除成功"));
    co_return done;
}

QCoro::Task<bool> DeviceManageModel::modifyDeviceName(QString id, QString name)
{
    BaseViewModel &vm = owner();
    QPointer<BaseViewModel> self(&vm);
    auto call = [this, id, name] { return rename(app(), scheduler(), id, name); };
    auto waiting = vm.waiting(std::move(call));
    const bool done = co_await std::move(waiting);
    if (done && self)
        self->showInfo(QStringLiteral("修改成功"));
    co_return done;
}
