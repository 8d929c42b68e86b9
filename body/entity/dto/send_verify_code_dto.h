#pragma once

#include "entity/dto/json_fields.h"

// Answer of sending a verify code to the signed-in account's own phone.
struct SendVerifyCodeDto
{
    QString unique;
    QString receiver;
    qint64 countdown = 0;

    static SendVerifyCodeDto fromJson(const Json &json);
    Json toJson() const;
};
