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

// Answer of checking a valid code: the ticket that proves the check.
struct CheckValidCodeDto
{
    QString ticket;
    std::optional<qint64> flag;

    static CheckValidCodeDto fromJson(const Json &json);
};
