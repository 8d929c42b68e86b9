#pragma once

#include "entity/dto/user_info_dto.h"

// Answer of sign-in and registration: the user id, the long login token and the user information.
struct LoginDto
{
    qint64 uid = 0;
    QString token;
    UserInfoDto info;

    static LoginDto fromJson(const Json &json);
    Json toJson() const;
};
