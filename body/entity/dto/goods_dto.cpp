/*
 * Converts a shop item whose values are all optional, so an empty object still parses.
 */
#include "entity/dto/goods_dto.h"

using namespace JsonFields;

GoodsDto GoodsDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {optText(json, "id"), optText(json, "name"), optText(json, "image"), optInt(json, "count"),
        optInt(json, "ling"), optFlag(json, "discount"), optTextList(json, "labels")};
}

Json GoodsDto::toJson() const
{
    // A missing `discount` or `labels` becomes an explicit JSON null, so the key is still written.
    // An empty label list stays distinct from a missing one.
    return {{"id", text(id)}, {"name", text(name)}, {"image", text(image)}, {"count", integer(count)},
        {"ling", integer(ling)}, {"discount", discount ? Json(*discount) : Json()},
        {"labels", labels ? textList(*labels) : Json()}};
}

QString GoodsDto::toString() const
{
    return QStringLiteral("GoodsDto%1").arg(QString::fromStdString(toJson().dump()));
}
