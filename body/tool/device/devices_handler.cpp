/*
 * Answers the worker's "get" with the device record, serialised anew on each call.
 */
#include "tool/device/devices_handler.h"

#include "tool/device/devices.h"
#include "tool/device/devices_calls.h"

void DevicesHandler::registerOn(CallTable &table, const Devices &devices)
{
    table.on<DevicesCalls::Get>([&devices] { return TaskValue(devices.toJson()); });
}
