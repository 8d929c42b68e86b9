/*
 * Reads the answer by position in field order; only "flag" may be missing or null.
 */
#include "entity/dto/send_valid_code_dto.h"

using namespace JsonFields;

SendValidCodeDto SendValidCodeDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredText(json, "receiver"), requiredInt(json, "countdown"), optInt(json, "flag")};
}
