/*
 * Carries the optional balance between JSON and the struct; a missing or null "ling" stays absent
 * and is written back as null.
 */
#include "entity/dto/ling_change_dto.h"

using namespace JsonFields;

LingChangeDto LingChangeDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {optInt(json, "ling")};
}

Json LingChangeDto::toJson() const
{
    return {{"ling", integer(ling)}};
}
