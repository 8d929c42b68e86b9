#pragma once

#include "entity/dto/device_info_dto.h"
#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <vector>

// The account's login devices: the list, removing one and renaming one, behind the view model's
// waiting dialog; a failure is shown as a failure toast (an empty list, false).
class DeviceManageModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    QCoro::Task<std::vector<DeviceInfoDto>> getDeviceList();
    // "删除成功" after the waiting dialog has closed.
    QCoro::Task<bool> deleteDevice(QString id);
    // "修改成功" after the waiting dialog has closed.
    QCoro::Task<bool> modifyDeviceName(QString id, QString name);
};
