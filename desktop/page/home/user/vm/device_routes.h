#pragma once

#include <QCoroTask>
#include <QString>

// The login-device management: the route "/device_manage" over the main window, holding its own
// navigator (route id 6).
class DeviceRoutes
{
public:
    static constexpr int routeId = 6;
    static inline const QString route = QStringLiteral("/device_manage");

    // Completes when the route closes.
    static QCoro::Task<> gotoDeviceManage();
};
