/*
 * Converts one race record between JSON and the struct, with the same nine required keys in both
 * directions.
 */
#include "entity/dto/spelling_record_data.h"

using namespace JsonFields;

SpellingRecordData SpellingRecordData::fromJson(const Json &json)
{
    requireObject(json, "record");
    // Filled by position: waiver and victory are both flags and stand side by side, so a changed
    // order would swap them without a compiler error.
    return {requiredInt(json, "id"), requiredInt(json, "roomNo"), requiredInt(json, "play"),
        requiredText(json, "condition"), requiredFlag(json, "waiver"), requiredFlag(json, "victory"),
        requiredText(json, "rank"), requiredInt(json, "words"), requiredInt(json, "startAt")};
}

Json SpellingRecordData::toJson() const
{
    return {{"id", id}, {"roomNo", roomNo}, {"play", play}, {"condition", toStd(condition)},
        {"waiver", waiver}, {"victory", victory}, {"rank", toStd(rank)}, {"words", words},
        {"startAt", startAt}};
}
