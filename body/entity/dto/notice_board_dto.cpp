/*
 * Reads a notice board item and keeps its extra as raw text. The content of extra is checked only
 * when parseExtra is called, so a malformed one does not stop the item from loading. Callers of
 * parseExtra must therefore expect a DtoParseError.
 */
#include "entity/dto/notice_board_dto.h"

using namespace JsonFields;

NoticeBoardDto NoticeBoardDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredInt(json, "id"), requiredText(json, "scope"), requiredText(json, "image"),
        requiredText(json, "link"), optText(json, "extra")};
}

Json NoticeBoardDto::parseExtra() const
{
    if (!extra)
        return Json::object();
    std::optional<Json> value = parseOutside(toStd(*extra));
    // Text such as "[]" is valid JSON but no object, so it fails just like broken text.
    if (!value || !value->is_object())
        throw DtoParseError(QStringLiteral("数据格式错误：extra 应为对象"));
    return std::move(*value);
}

QString NoticeBoardDto::toString() const
{
    // The number goes in first and cannot bring in a placeholder; the four texts then follow in
    // one pass, so a "%3" inside one of them stays as it is.
    return QStringLiteral("NoticeBoardDto{id: %1, scope: %2, image: %3, link: %4, extra: %5}")
        .arg(id)
        .arg(scope, image, link, extra.value_or(QStringLiteral("null")));
}
