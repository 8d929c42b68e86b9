/*
 * Reads a running write room from an answer and writes it back under the same keys. The lock mode
 * travels as a number but is held as a pointer to a LockMode.
 */
#include "entity/dto/write_room_info_dto.h"

using namespace JsonFields;

WriteRoomInfoDto WriteRoomInfoDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    WriteRoomInfoDto dto;
    dto.roomNo = requiredText(json, "roomNo");
    dto.ling = requiredInt(json, "ling");
    dto.lockMode = LockMode::parse(requiredInt(json, "lockMode"));
    // toJson dereferences this pointer, so an unknown code has to end the read here.
    if (!dto.lockMode)
        throw DtoParseError(QStringLiteral("不支持的锁定模式"));
    dto.lockTarget = requiredInt(json, "lockTarget");
    dto.rescued = requiredInt(json, "rescued");
    dto.rescueMax = requiredInt(json, "rescueMax");
    dto.whites = optTextList(json, "whites");
    dto.brakes = optTextList(json, "brakes");
    return dto;
}

Json WriteRoomInfoDto::toJson() const
{
    // An absent list is written as null, which keeps it apart from an empty one.
    return {{"roomNo", toStd(roomNo)}, {"ling", ling}, {"lockMode", lockMode->lockMode()},
        {"lockTarget", lockTarget}, {"rescued", rescued}, {"rescueMax", rescueMax},
        {"whites", whites ? textList(*whites) : Json()}, {"brakes", brakes ? textList(*brakes) : Json()}};
}
