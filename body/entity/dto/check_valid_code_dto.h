#pragma once

#include "entity/dto/json_fields.h"

// Answer of checking a valid code: the ticket that proves the check.
struct CheckValidCodeDto
{
    QString ticket;
    std::optional<qint64> flag;

    static CheckValidCodeDto fromJson(const Json &json);
};
