#pragma once

#include "entity/dto/spelling_room_dto.h"

#include <vector>

// One page of the lobby's room list.
struct SpellingRoomListDto
{
    std::vector<SpellingRoomDto> data;

    static SpellingRoomListDto fromJson(const Json &json);
};
