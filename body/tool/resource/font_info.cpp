/*
 * Tells imported font files from other families by the ending of the family, and turns a font into
 * JSON text and back. Reading needs only the family, because fonts are compared by it; a missing
 * name stays empty.
 */
#include "tool/resource/font_info.h"

#include <nlohmann/json.hpp>

bool FontInfo::isCustom() const
{
    const QString lower = family.toLower();
    return lower.endsWith(QStringLiteral("ttf")) || lower.endsWith(QStringLiteral("otf"));
}

QString FontInfo::toJson() const
{
    nlohmann::ordered_json json;
    json["name"] = name.toStdString();
    json["family"] = family.toStdString();
    return QString::fromStdString(json.dump());
}

std::optional<FontInfo> FontInfo::fromJson(const QString &text)
{
    // With exceptions switched off, malformed text parses to a discarded value, which is not an
    // object and so ends as nullopt below.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("family") || !json["family"].is_string())
        return std::nullopt;
    FontInfo info;
    info.family = QString::fromStdString(json["family"].get<std::string>());
    if (json.contains("name") && json["name"].is_string())
        info.name = QString::fromStdString(json["name"].get<std::string>());
    return info;
}
