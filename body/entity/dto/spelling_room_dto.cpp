/*
 * Reads and writes a room in three growing forms. Each fromJson makes an object of its own type
 * and fills it with read, and the read of SpellingHasRoomDto runs the base one first, so the room
 * fields are parsed in one place. The functions are not virtual: the static type of the object
 * decides which fields are handled.
 */
#include "entity/dto/spelling_room_dto.h"

using namespace JsonFields;

// A failure halfway leaves the object partly filled; fromJson works on a local object, so its
// caller never sees that state.
void SpellingRoomDto::read(const Json &json)
{
    requireObject(json, "room");
    roomNo = requiredInt(json, "roomNo");
    name = requiredText(json, "name");
    intro = requiredText(json, "intro");
    play = requiredInt(json, "play");
    lock = requiredFlag(json, "lock");
    audience = requiredFlag(json, "audience");
    condition = requiredText(json, "condition");
    max = requiredInt(json, "max");
    count = requiredInt(json, "count");
    started = requiredFlag(json, "started");
    autoStart = optInt(json, "autoStart");
    repeat = optFlag(json, "repeat");
}

SpellingRoomDto SpellingRoomDto::fromJson(const Json &json)
{
    SpellingRoomDto dto;
    dto.read(json);
    return dto;
}

// Called through a SpellingRoomDto reference, this writes the plain room fields only, without the
// device or the password.
Json SpellingRoomDto::toJson() const
{
    return {{"roomNo", roomNo}, {"name", toStd(name)}, {"intro", toStd(intro)}, {"play", play},
        {"lock", lock}, {"audience", audience}, {"condition", toStd(condition)}, {"max", max},
        {"count", count}, {"started", started}, {"autoStart", integer(autoStart)},
        {"repeat", repeat ? Json(*repeat) : Json()}};
}

void SpellingHasRoomDto::read(const Json &json)
{
    SpellingRoomDto::read(json);
    deviceName = requiredText(json, "deviceName");
    deviceId = requiredText(json, "deviceId");
    password = requiredText(json, "password");
}

SpellingHasRoomDto SpellingHasRoomDto::fromJson(const Json &json)
{
    SpellingHasRoomDto dto;
    dto.read(json);
    return dto;
}

// Adds its keys to the object from the base, so a new room field needs a change only there.
Json SpellingHasRoomDto::toJson() const
{
    Json json = SpellingRoomDto::toJson();
    json["deviceName"] = toStd(deviceName);
    json["deviceId"] = toStd(deviceId);
    json["password"] = toStd(password);
    return json;
}

// Uses the inherited read and adds no fields. The inherited toJson writes no "channel", so its
// output can be read by SpellingHasRoomDto::fromJson but not by this function.
SpellingInRoomDto SpellingInRoomDto::fromJson(const Json &json)
{
    SpellingInRoomDto dto;
    dto.read(json);
    requiredText(json, "channel"); // checked for its type, not kept
    return dto;
}
