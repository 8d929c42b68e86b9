#pragma once

#include "entity/dto/json_fields.h"

// The price of one online proof-reading.
struct CorrectConfigDto
{
    qint64 ling = 0;
};
