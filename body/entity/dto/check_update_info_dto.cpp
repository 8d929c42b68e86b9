/*
 * Converts the update answer between JSON and a struct. Every key but `extra` is read as required,
 * and reading goes field by field.
 */
#include "entity/dto/check_update_info_dto.h"

using namespace JsonFields;

CheckUpdateInfoDto CheckUpdateInfoDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    CheckUpdateInfoDto dto;
    dto.code = requiredInt(json, "code");
    dto.name = requiredText(json, "name");
    dto.fileUrl = requiredText(json, "fileUrl");
    dto.linkUrl = requiredText(json, "linkUrl");
    dto.size = requiredInt(json, "size");
    dto.title = requiredText(json, "title");
    dto.intro = requiredText(json, "intro");
    dto.content = requiredText(json, "content");
    dto.force = requiredFlag(json, "force");
    dto.stage = requiredInt(json, "stage");
    // The one optional value: it stays a std::optional, so callers have to test it before use.
    dto.extra = optText(json, "extra");
    return dto;
}

Json CheckUpdateInfoDto::toJson() const
{
    // Uses the same key names as fromJson; keep both in step when adding a field.
    return {{"code", code}, {"name", toStd(name)}, {"fileUrl", toStd(fileUrl)}, {"linkUrl", toStd(linkUrl)},
        {"size", size}, {"title", toStd(title)}, {"intro", toStd(intro)}, {"content", toStd(content)},
        {"force", force}, {"stage", stage}, {"extra", text(extra)}};
}
