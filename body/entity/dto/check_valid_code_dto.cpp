/*
 * Reads a required ticket and an optional flag from a JSON object.
 */
#include "entity/dto/check_valid_code_dto.h"

using namespace JsonFields;

CheckValidCodeDto CheckValidCodeDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredText(json, "ticket"), optInt(json, "flag")};
}
