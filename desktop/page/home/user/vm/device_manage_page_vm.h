#pragma once

#include "entity/dto/device_info_dto.h"
#include "page/base_view_model.h"

#include <functional>
#include <vector>

class Scheduler;

// "登录设备管理": the account's login devices (online first), how many may be signed in at once (the
// membership's number plus the slots bought with 灵石), renaming (members) and removing a device other
// than this one. Follows membership changes and the push notice that the devices changed.
class DeviceManagePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit DeviceManagePageVm(QObject *parent = nullptr);
    explicit DeviceManagePageVm(Scheduler &scheduler, QObject *parent = nullptr);
    ~DeviceManagePageVm() override;

    QList<BaseModel *> createModels() override;
    void initState() override;
    void dispose() override;

    const std::vector<DeviceInfoDto> &devices() const { return _devices; }
    qint64 deviceTotal() const { return _deviceTotal; }
    bool isVip() const { return _isVip; }
    // The device running the program.
    static bool isCurrent(const DeviceInfoDto &device);
    // Renaming is for the advance and profession levels.
    static bool canRename();

    QCoro::Task<> loadDeviceList();
    void refreshVip();
    QCoro::Task<bool> deleteDevice(QString id);
    QCoro::Task<bool> modifyDeviceName(QString id, QString name);

signals:
    void changed();

private:
    // Waits for a change of the list the service makes, then loads the list again once it was made.
    QCoro::Task<bool> reloadAfter(QCoro::Task<bool> change);

    Scheduler &_scheduler;
    std::vector<DeviceInfoDto> _devices;
    qint64 _deviceTotal = 0;
    bool _isVip = false;
    // A reload that a later one overtook is dropped.
    quint64 _loadSerial = 0;
    std::function<void()> _eventMasterInfo;
    std::function<void()> _eventDeviceStatus;
};
