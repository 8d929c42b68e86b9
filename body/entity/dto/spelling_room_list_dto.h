#pragma once

#include "entity/dto/spelling_room_dto.h"

#include <vector>

// One page of the lobby's room list.
struct SpellingRoomListDto
{
    std::vector<SpellingRoomDto> data;
    // Whether the lobby has a further page.
    bool next = false;

    static SpellingRoomListDto fromJson(const Json &json);
};
