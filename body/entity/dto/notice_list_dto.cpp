/*
 * Converts a page of notices between JSON and structs. NoticeListDto::fromJson hands each list
 * element to Data::fromJson, and one bad element fails the whole page. The optional cover and link
 * are written as null when absent and read back as absent.
 */
#include "entity/dto/notice_list_dto.h"

using namespace JsonFields;

NoticeListDto::Data NoticeListDto::Data::fromJson(const Json &json)
{
    requireObject(json, "data");
    // The values fill the struct by position, so their order must follow the field declarations;
    // swapping two texts would still compile.
    return {requiredText(json, "title"), requiredText(json, "content"), requiredInt(json, "time"),
        optText(json, "cover"), optText(json, "link")};
}

Json NoticeListDto::Data::toJson() const
{
    return {{"title", toStd(title)}, {"content", toStd(content)}, {"time", time}, {"cover", text(cover)},
        {"link", text(link)}};
}

QString NoticeListDto::Data::toString() const
{
    // One substitution pass: a "%1" in the title or the content is not a placeholder.
    return QStringLiteral("Data{title: %1, content: %2, time: %3, cover: %4, link: %5}")
        .arg(title, content, QString::number(time), cover.value_or(QStringLiteral("null")),
            link.value_or(QStringLiteral("null")));
}

NoticeListDto NoticeListDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    NoticeListDto dto;
    dto.next = requiredFlag(json, "next");
    // A missing or null list leaves data empty, but a value of another type still throws.
    if (const Json *list = optArray(json, "data"))
        dto.data = objectList<Data>(*list, &Data::fromJson);
    return dto;
}

Json NoticeListDto::toJson() const
{
    return {{"next", next}, {"data", toJsonList(data)}};
}
