/*
 * Reads a job's queue value, progress and corrections; each array element goes through
 * CorrectedDto::fromJson, in which `explain` is optional.
 */
#include "entity/dto/correct_acquire_dto.h"

using namespace JsonFields;

CorrectAcquireDto CorrectAcquireDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    CorrectAcquireDto dto;
    dto.queuing = requiredInt(json, "queuing");
    dto.progress = requiredReal(json, "progress");
    dto.corrects = objectList<CorrectedDto>(requiredArray(json, "corrects"), &CorrectedDto::fromJson);
    return dto;
}
