#pragma once

#include "entity/dto/spelling_record_data.h"

#include <vector>

// One page of the user's race history.
struct SpellingRecordDto
{
    bool next = false;
    std::vector<SpellingRecordData> data; // empty when the answer has none

    static SpellingRecordDto fromJson(const Json &json);
    Json toJson() const;
};
