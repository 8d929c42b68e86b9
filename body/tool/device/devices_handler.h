#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

class Devices;

// The worker bridge's handler "Devices": "get" answers a copy of the device record.
class DevicesHandler
{
public:
    explicit DevicesHandler(const Devices &devices);

    static inline const QString handlerName = QStringLiteral("Devices");
    const QString &name() const { return handlerName; }

    // Any other function fails with "Devices处理器未找到<function>方法".
    QCoro::Task<nlohmann::ordered_json> execute(QString function, nlohmann::ordered_json params);

private:
    const Devices &_devices;
};
