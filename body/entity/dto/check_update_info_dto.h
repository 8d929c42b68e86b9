#pragma once

#include "entity/dto/json_fields.h"

// The newest version of the program as the update check tells it.
struct CheckUpdateInfoDto
{
    qint64 code = 0;
    QString name;
    QString fileUrl;
    QString linkUrl;
    qint64 size = 0;
    QString title;
    QString intro;
    QString content;
    bool force = false;
    qint64 stage = 0;
    std::optional<QString> extra; // a JSON object as text

    static CheckUpdateInfoDto fromJson(const Json &json);
    Json toJson() const;
};
