/*
 * Converts one correction from and to JSON. The braced list in fromJson fills fields by position,
 * so it has to follow their declaration order; only `explain` is optional.
 */
#include "entity/dto/corrected_dto.h"

using namespace JsonFields;

CorrectedDto CorrectedDto::fromJson(const Json &json)
{
    requireObject(json, "corrects");
    return {requiredText(json, "origin"), requiredText(json, "correct"), requiredInt(json, "position"),
        requiredInt(json, "operation"), optText(json, "explain")};
}

Json CorrectedDto::toJson() const
{
    return {{"origin", toStd(origin)}, {"correct", toStd(correct)}, {"position", position},
        {"operation", operation}, {"explain", text(explain)}};
}
