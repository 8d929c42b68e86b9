#pragma once

#include "entity/dto/json_fields.h"

// The 灵石 balance after a task's reward, when the service tells it.
struct LingChangeDto
{
    std::optional<qint64> ling;

    static LingChangeDto fromJson(const Json &json);
    Json toJson() const;
};
