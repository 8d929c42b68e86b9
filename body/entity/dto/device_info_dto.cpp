/*
 * Converts one device entry from and to JSON, with all four values required, and formats it as
 * text.
 */
#include "entity/dto/device_info_dto.h"

using namespace JsonFields;

DeviceInfoDto DeviceInfoDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    // Positional: `id` and `name` are both strings, as `status` and `platform` are both integers,
    // so a swap would compile unnoticed.
    return {requiredText(json, "id"), requiredText(json, "name"), requiredInt(json, "status"),
        requiredInt(json, "platform")};
}

Json DeviceInfoDto::toJson() const
{
    return {{"id", toStd(id)}, {"name", toStd(name)}, {"status", status}, {"platform", platform}};
}

QString DeviceInfoDto::toString() const
{
    // One substitution pass: a "%1" in the name is not a placeholder.
    return QStringLiteral("DeviceInfoDto{id: %1, name: %2, status: %3, platform: %4}")
        .arg(id, name, QString::number(status), QString::number(platform));
}
