#pragma once

#include "entity/dto/spelling_room_dto.h"
#include "entity/dto/text_dialog.h"

// What the word-race lobby learns when it opens: whether the player is still in a room, a marquee
// text and a one-time notice.
struct SpellingWelcomeDto
{
    qint64 version = 0;
    std::optional<SpellingHasRoomDto> room;
    std::optional<QString> marquee;
    std::optional<TextDialog> dialog;

    static SpellingWelcomeDto fromJson(const Json &json);
};
