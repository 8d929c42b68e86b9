/*
 * Reads the race rules from one flat object. Each of the keys is required, so the first one that
 * is missing, null or of the wrong type throws and no partly filled rule set gets out. The zeros
 * in the struct therefore never stand in for a missing value after a successful read.
 */
#include "entity/dto/spelling_rule_dto.h"

using namespace JsonFields;

SpellingRuleDto SpellingRuleDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    // Assigned by name rather than by position, since nearly all fields are integers and a shifted
    // value would go unnoticed.
    SpellingRuleDto dto;
    dto.prepareTimeout = requiredInt(json, "prepareTimeout");
    dto.runningTimeout = requiredInt(json, "runningTimeout");
    // The only value that may have a fraction; a whole number is accepted too.
    dto.halfPercent = requiredReal(json, "halfPercent");
    // Levels 0 and 1 have a No1 value only, while levels 2 to 4 have No1 to No3.
    dto.victoryLevel0No1 = requiredInt(json, "victoryLevel0No1");
    dto.victoryLevel1No1 = requiredInt(json, "victoryLevel1No1");
    dto.victoryLevel2No1 = requiredInt(json, "victoryLevel2No1");
    dto.victoryLevel2No2 = requiredInt(json, "victoryLevel2No2");
    dto.victoryLevel2No3 = requiredInt(json, "victoryLevel2No3");
    dto.victoryLevel3No1 = requiredInt(json, "victoryLevel3No1");
    dto.victoryLevel3No2 = requiredInt(json, "victoryLevel3No2");
    dto.victoryLevel3No3 = requiredInt(json, "victoryLevel3No3");
    dto.victoryLevel4No1 = requiredInt(json, "victoryLevel4No1");
    dto.victoryLevel4No2 = requiredInt(json, "victoryLevel4No2");
    dto.victoryLevel4No3 = requiredInt(json, "victoryLevel4No3");
    // Checked for their type, not kept.
    requiredInt(json, "victoryLevel5No1");
    // An answer without the level 5 keys is refused even though the struct has no place for them.
    requiredInt(json, "victoryLevel5No2");
    requiredInt(json, "victoryLevel5No3");
    dto.waiverLing = requiredInt(json, "waiverLing");
    dto.passiveLing = requiredInt(json, "passiveLing");
    dto.wordDefeatLing = requiredInt(json, "wordDefeatLing");
    dto.timeDefeatLing = requiredInt(json, "timeDefeatLing");
    dto.dailySpellingShare = requiredInt(json, "dailySpellingShare");
    dto.dailySpellingVictory = requiredInt(json, "dailySpellingVictory");
    return dto;
}
