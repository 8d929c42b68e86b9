#pragma once

#include "tool/tasks/call_table.h"

#include <QString>

class Devices;

// The worker bridge's handler "Devices" (DevicesCalls): "get" answers a copy of the device record.
class DevicesHandler
{
public:
    DevicesHandler() = delete;

    static inline const QString handlerName = QStringLiteral("Devices");

    // The record outlives the table.
    static void registerOn(CallTable &table, const Devices &devices);
};
