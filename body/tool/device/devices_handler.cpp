#include "tool/device/devices_handler.h"

#include "tool/device/devices.h"
#include "tool/device/devices_calls.h"
#include "util/app_exception.h"

DevicesHandler::DevicesHandler(const Devices &devices)
    : _calls(handlerName)
{
    registerOn(_calls, devices);
}

void DevicesHandler::registerOn(CallTable &table, const Devices &devices)
{
    table.on<DevicesCalls::Get>([&devices] { return TaskValue(devices.toJson()); });
}

QCoro::Task<TaskValue> DevicesHandler::execute(QString function, TaskValue params)
{
    return _calls.handle(std::move(function), std::move(params));
}
