/*
 * Reads and writes the sign-in answer; uid, token and the info object must be present, while the
 * sections inside info may be missing.
 */
#include "entity/dto/login_dto.h"

using namespace JsonFields;

LoginDto LoginDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    LoginDto dto;
    dto.uid = requiredInt(json, "uid");
    dto.token = requiredText(json, "token");
    dto.info = UserInfoDto::fromJson(requiredObject(json, "info"));
    return dto;
}

Json LoginDto::toJson() const
{
    return {{"uid", uid}, {"token", toStd(token)}, {"info", info.toJson()}};
}
