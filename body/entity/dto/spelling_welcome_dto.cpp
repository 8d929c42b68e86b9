/*
 * Reads the lobby's opening answer; only the version is required, and each other part stays absent
 * when its key is missing or null.
 */
#include "entity/dto/spelling_welcome_dto.h"

using namespace JsonFields;

SpellingWelcomeDto SpellingWelcomeDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    SpellingWelcomeDto dto;
    dto.version = requiredInt(json, "version");
    // A present room must be complete: a missing field inside it fails the whole answer rather
    // than leaving the room out.
    if (const Json *room = optObject(json, "room"))
        dto.room = SpellingHasRoomDto::fromJson(*room);
    dto.marquee = optText(json, "marquee");
    if (const Json *dialog = optObject(json, "dialog"))
        dto.dialog = TextDialog::fromJson(*dialog);
    return dto;
}
