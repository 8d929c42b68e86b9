#pragma once

#include "tool/tasks/call_table.h"

#include <QString>

class Devices;

// The worker bridge's handler "Devices" (DevicesCalls): "get" answers a copy of the device record.
class DevicesHandler
{
public:
    explicit DevicesHandler(const Devices &devices);

    static inline const QString handlerName = QStringLiteral("Devices");
    const QString &name() const { return handlerName; }

    static void registerOn(CallTable &table, const Devices &devices);

    // Any other function fails with "Devices处理器未找到<function>方法".
    QCoro::Task<TaskValue> execute(QString function, TaskValue params);

private:
    CallTable _calls;
};
