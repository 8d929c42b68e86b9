#pragma once

#include "entity/dto/spelling_room_dto.h"

// The texts of a room the race home shows on its cards and dialogs.
namespace SpellingHallTexts {

// "1000字" for a word race, "60分钟" for a time race.
QString conditionText(const SpellingRoomDto &room);
// "20:05 循环开赛" or "20:05 自动开赛" in local time; empty without an automatic start.
QString autoStartText(const SpellingRoomDto &room);
// "中途加入·目标 1000字".
QString halfJoinTitle(const SpellingRoomDto &room);
QString halfJoinWarning();

} // namespace SpellingHallTexts
