/*
 * Plain holder of the race rules, filled in one go by fromJson, with no way back to JSON.
 */
#pragma once

#include "entity/dto/json_fields.h"

// The rules of the word race: time-outs, points and stone rewards.
struct SpellingRuleDto
{
    // The zeros apply only to an object made without fromJson.
    qint64 prepareTimeout = 0;
    qint64 runningTimeout = 0;
    double halfPercent = 0;
    // The level 5 keys are demanded by fromJson but have no field here.
    qint64 victoryLevel0No1 = 0;
    qint64 victoryLevel1No1 = 0;
    qint64 victoryLevel2No1 = 0;
    qint64 victoryLevel2No2 = 0;
    qint64 victoryLevel2No3 = 0;
    qint64 victoryLevel3No1 = 0;
    qint64 victoryLevel3No2 = 0;
    qint64 victoryLevel3No3 = 0;
    qint64 victoryLevel4No1 = 0;
    qint64 victoryLevel4No2 = 0;
    qint64 victoryLevel4No3 = 0;
    qint64 waiverLing = 0;
    qint64 passiveLing = 0;
    qint64 wordDefeatLing = 0;
    qint64 timeDefeatLing = 0;
    qint64 dailySpellingShare = 0;
    qint64 dailySpellingVictory = 0;

    static SpellingRuleDto fromJson(const Json &json);
};
