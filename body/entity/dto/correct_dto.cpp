/*
 * Converts the proof-reading answers: a submitted job, its polled state and the single
 * corrections. A poll builds its list by passing each array element to CorrectedDto::fromJson.
 */
#include "entity/dto/correct_dto.h"

using namespace JsonFields;

CorrectCommitDto CorrectCommitDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredInt(json, "queuing"), requiredText(json, "ticket"), optInt(json, "ling")};
}

Json CorrectCommitDto::toJson() const
{
    return {{"queuing", queuing}, {"ticket", toStd(ticket)}, {"ling", integer(ling)}};
}

CorrectedDto CorrectedDto::fromJson(const Json &json)
{
    requireObject(json, "corrects");
    // Filled by position, so the order has to match the struct: swapping `origin` and `correct`
    // would still compile.
    return {requiredText(json, "origin"), requiredText(json, "correct"), requiredInt(json, "position"),
        requiredInt(json, "operation"), optText(json, "explain")};
}

Json CorrectedDto::toJson() const
{
    return {{"origin", toStd(origin)}, {"correct", toStd(correct)}, {"position", position},
        {"operation", operation}, {"explain", text(explain)}};
}

CorrectAcquireDto CorrectAcquireDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    CorrectAcquireDto dto;
    dto.queuing = requiredInt(json, "queuing");
    dto.progress = requiredReal(json, "progress");
    // The array itself is required, while each correction's `explain` may be absent.
    dto.corrects = objectList<CorrectedDto>(requiredArray(json, "corrects"), &CorrectedDto::fromJson);
    return dto;
}
