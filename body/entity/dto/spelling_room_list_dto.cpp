#include "entity/dto/spelling_room_list_dto.h"

using namespace JsonFields;

SpellingRoomListDto SpellingRoomListDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    requiredFlag(json, "next"); // checked for its type, not kept
    return {objectList<SpellingRoomDto>(requiredArray(json, "data"), &SpellingRoomDto::fromJson)};
}
