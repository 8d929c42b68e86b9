#pragma once

#include "entity/dto/json_fields.h"

// One finished race of the user.
struct SpellingRecordData
{
    qint64 id = 0;
    qint64 roomNo = 0;
    qint64 play = 1; // 1 word race, 2 time race
    QString condition;
    bool waiver = false;
    bool victory = false;
    QString rank;
    qint64 words = 0;
    qint64 startAt = 0;

    static SpellingRecordData fromJson(const Json &json);
    Json toJson() const;
};
