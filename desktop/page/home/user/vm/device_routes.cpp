/*
 * Opens the device management route and waits until it closes.
 */
#include "device_routes.h"

#include "tool/route/routes.h"

QCoro::Task<> DeviceRoutes::gotoDeviceManage()
{
    auto routing = Routes::routeTo(route);
    co_await std::move(routing);
}
