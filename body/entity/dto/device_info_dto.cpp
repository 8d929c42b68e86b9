#include "entity/dto/device_info_dto.h"

using namespace JsonFields;

DeviceInfoDto DeviceInfoDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredText(json, "id"), requiredText(json, "name"), requiredInt(json, "status"),
        requiredInt(json, "platform")};
}

Json DeviceInfoDto::toJson() const
{
    return {{"id", toStd(id)}, {"name", toStd(name)}, {"status", status}, {"platform", platform}};
}

QString DeviceInfoDto::toString() const
{
    return QStringLiteral("DeviceInfoDto{id: %1, name: %2, status: %3, platform: %4}")
        .arg(id, name)
        .arg(status)
        .arg(platform);
}
