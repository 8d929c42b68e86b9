#include "tool/device/devices_handler.h"

#include "tool/device/devices.h"
#include "util/app_exception.h"

DevicesHandler::DevicesHandler(const Devices &devices)
    : _devices(devices)
{ }

QCoro::Task<nlohmann::ordered_json> DevicesHandler::execute(QString function, nlohmann::ordered_json params)
{
    if (function == QLatin1String("get"))
        co_return _devices.toJson();
    throw AppException(handlerName + QStringLiteral("处理器未找到") + function + QStringLiteral("方法"));
}
