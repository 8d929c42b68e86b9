/*
 * Reads one lobby page; unlike the race history, the list itself is required here, though it may
 * be empty.
 */
#include "entity/dto/spelling_room_list_dto.h"

using namespace JsonFields;

SpellingRoomListDto SpellingRoomListDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    const bool next = requiredFlag(json, "next");
    // The list comes first because the struct declares data before next.
    return {objectList<SpellingRoomDto>(requiredArray(json, "data"), &SpellingRoomDto::fromJson), next};
}
