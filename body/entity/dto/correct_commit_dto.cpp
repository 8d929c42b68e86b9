/*
 * Converts a job's answer from and to JSON; the braced values in fromJson follow the field order.
 */
#include "entity/dto/correct_commit_dto.h"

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
