#pragma once

#include "entity/dto/json_fields.h"

// Answer of sending a valid code to a phone number.
struct SendValidCodeDto
{
    QString receiver;
    qint64 countdown = 0;
    std::optional<qint64> flag; // 1: the number has no account yet

    static SendValidCodeDto fromJson(const Json &json);
};
