/*
 * Converts goods details and their nested exchange entries between JSON and structs. Most values
 * are optional, and toString prints the same JSON that toJson builds.
 */
#include "entity/dto/goods_info_dto.h"

using namespace JsonFields;

GoodsInfoDto::Exchanged GoodsInfoDto::Exchanged::fromJson(const Json &json)
{
    requireObject(json, "exchanged");
    return {optText(json, "name"), optText(json, "create"), optText(json, "expire")};
}

Json GoodsInfoDto::Exchanged::toJson() const
{
    return {{"name", text(name)}, {"create", text(create)}, {"expire", text(expire)}};
}

GoodsInfoDto GoodsInfoDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    GoodsInfoDto dto;
    dto.id = optText(json, "id");
    dto.name = optText(json, "name");
    dto.count = optInt(json, "count");
    dto.ling = optInt(json, "ling");
    dto.currentTitle = optText(json, "currentTitle");
    dto.currentValue = optText(json, "currentValue");
    dto.attention = optText(json, "attention");
    // The only required value here; the others may be absent.
    dto.unit = requiredText(json, "unit");
    // A null pointer leaves `exchanged` unset, while an empty array gives a list that is present
    // but empty.
    if (const Json *list = optArray(json, "exchanged"))
        dto.exchanged = objectList<Exchanged>(*list, &Exchanged::fromJson);
    return dto;
}

Json GoodsInfoDto::toJson() const
{
    Json json = {{"id", text(id)}, {"name", text(name)}, {"count", integer(count)}, {"ling", integer(ling)},
        {"currentTitle", text(currentTitle)}, {"currentValue", text(currentValue)},
        {"attention", text(attention)}, {"unit", toStd(unit)}};
    // Tests presence, not length: an empty list is still written as an array, so the difference
    // made in fromJson survives.
    if (exchanged)
        json["exchanged"] = toJsonList(*exchanged);
    return json;
}

QString GoodsInfoDto::toString() const
{
    return QStringLiteral("GoodsInfoDto%1").arg(QString::fromStdString(toJson().dump()));
}
