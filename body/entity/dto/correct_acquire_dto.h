#pragma once

#include "entity/dto/corrected_dto.h"

#include <vector>

// One poll of a proof-reading job.
struct CorrectAcquireDto
{
    qint64 queuing = 0;
    double progress = 0; // 1 or more: finished
    std::vector<CorrectedDto> corrects;

    static CorrectAcquireDto fromJson(const Json &json);
};
