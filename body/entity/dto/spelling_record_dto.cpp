/*
 * Converts a page of race records; "next" is required, while a missing or null list reads as an
 * empty page and is written back as [].
 */
#include "entity/dto/spelling_record_dto.h"

using namespace JsonFields;

SpellingRecordDto SpellingRecordDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    SpellingRecordDto dto;
    dto.next = requiredFlag(json, "next");
    if (const Json *list = optArray(json, "data"))
        dto.data = objectList<SpellingRecordData>(*list, &SpellingRecordData::fromJson);
    return dto;
}

Json SpellingRecordDto::toJson() const
{
    return {{"next", next}, {"data", toJsonList(data)}};
}
