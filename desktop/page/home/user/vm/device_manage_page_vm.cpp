/*
 * Keeps the device list and the sign-in limit for the device page. Both events registered in
 * initState feed it: a membership change recomputes the limit, a device notice loads the list
 * again. Renaming and deleting pass their request to reloadAfter, which reloads after a success.
 * Listeners learn of new values through changed.
 */
#include "device_manage_page_vm.h"

#include "entity/vip_type.h"
#include "model/account/device_manage_model.h"
#include "module/account/master.h"
#include "tool/device/devices.h"
#include "tool/event/events.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

#include <algorithm>

DeviceManagePageVm::DeviceManagePageVm(QObject *parent)
    : DeviceManagePageVm(Scheduler::system(), parent)
{ }

DeviceManagePageVm::DeviceManagePageVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{
    // Gives isVip() and deviceTotal() their values before initState has run.
    refreshVip();
}

DeviceManagePageVm::~DeviceManagePageVm()
{
    // Unregisters when the object goes without dispose(). After dispose() both functions are
    // empty, so neither is called twice.
    if (_eventMasterInfo)
        _eventMasterInfo();
    if (_eventDeviceStatus)
        _eventDeviceStatus();
}

QList<BaseModel *> DeviceManagePageVm::createModels()
{
    return {new DeviceManageModel(_scheduler)};
}

void DeviceManagePageVm::initState()
{
    BaseViewModel::initState();
    _eventMasterInfo = EventMasterInfo::registerEvent(this, [this](const EventMasterInfo &event) {
        if (event.flags == EventMasterInfo::member)
            refreshVip();
    });
    _eventDeviceStatus = EventDeviceStatus::registerEvent(this, [this](const EventDeviceStatus &) {
        detachLogged(loadDeviceList(), QStringLiteral("DeviceManagePageVm.loadDeviceList"));
    });
}

void DeviceManagePageVm::dispose()
{
    BaseViewModel::dispose();
    if (_eventMasterInfo)
        std::exchange(_eventMasterInfo, {})();
    if (_eventDeviceStatus)
        std::exchange(_eventDeviceStatus, {})();
}

bool DeviceManagePageVm::isCurrent(const DeviceInfoDto &device)
{
    return device.id == Devices::get().deviceId();
}

bool DeviceManagePageVm::canRename()
{
    return VipType::fromLevel(Master::vipTypeValue()).value() != VipType::free;
}

void DeviceManagePageVm::refreshVip()
{
    const VipType level = VipType::fromLevel(Master::vipTypeValue());
    _isVip = level.value() != VipType::free;
    // A level with a base of 2 and 3 bought slots gives a total of 5.
    _deviceTotal = level.deviceBase() + Master::account().deviceCount;
    emit changed();
}

QCoro::Task<> DeviceManagePageVm::loadDeviceList()
{
    QPointer<DeviceManagePageVm> self(this);
    // Numbers this load. If loads 1 and 2 overlap and the answer to 1 comes last, 1 no longer
    // equals _loadSerial and the older list is dropped.
    const quint64 serial = ++_loadSerial;
    auto loading = model<DeviceManageModel>()->getDeviceList();
    std::vector<DeviceInfoDto> devices = co_await std::move(loading);
    if (!self || serial != _loadSerial)
        co_return;
    // Lower status comes first; the stable sort leaves devices of equal status in the order they
    // were received.
    std::stable_sort(devices.begin(), devices.end(),
        [](const DeviceInfoDto &a, const DeviceInfoDto &b) { return a.status < b.status; });
    _devices = std::move(devices);
    emit changed();
}

QCoro::Task<bool> DeviceManagePageVm::deleteDevice(QString id)
{
    // No coroutine itself: it starts the model's request and returns the task that waits for it.
    return reloadAfter(model<DeviceManageModel>()->deleteDevice(id));
}

QCoro::Task<bool> DeviceManagePageVm::modifyDeviceName(QString id, QString name)
{
    return reloadAfter(model<DeviceManageModel>()->modifyDeviceName(id, name));
}

QCoro::Task<bool> DeviceManagePageVm::reloadAfter(QCoro::Task<bool> change)
{
    QPointer<DeviceManagePageVm> self(this);
    const bool done = co_await std::move(change);
    // False here says that the page is gone, even if the change itself was made.
    if (!self)
        co_return false;
    if (done) {
        auto loading = loadDeviceList();
        co_await std::move(loading);
    }
    // Reports the change alone; the outcome of the reload does not alter it.
    co_return done;
}
