#pragma once

#include "entity/dto/json_fields.h"

// One device signed in to the account.
struct DeviceInfoDto
{
    QString id;
    QString name;
    qint64 status = 0; // 2: inactive
    qint64 platform = 0;

    static DeviceInfoDto fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;
};
