#pragma once

#include "entity/dto/json_fields.h"

// Answer of checking a verify code.
struct CheckVerifyCodeDto
{
    QString ticket;

    static CheckVerifyCodeDto fromJson(const Json &json);
    Json toJson() const;
};
