/*
 * Turns a folder choice into JSON text and back; the ordered JSON type keeps dirPath ahead of
 * display in the output.
 */
#include "module/write/dir_location.h"

#include <nlohmann/json.hpp>

QString DirLocation::toJson() const
{
    nlohmann::ordered_json json;
    json["dirPath"] = dirPath.toStdString();
    json["display"] = display.toStdString();
    return QString::fromStdString(json.dump());
}

std::optional<DirLocation> DirLocation::fromJson(const QString &text)
{
    // With exceptions switched off, malformed text parses to a discarded value, which is_object()
    // then rejects together with arrays and plain values.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto path = json.find("dirPath");
    const auto display = json.find("display");
    if (path == json.end() || !path->is_string() || display == json.end() || !display->is_string())
        return std::nullopt;
    DirLocation location {QString::fromStdString(path->get<std::string>()),
        QString::fromStdString(display->get<std::string>())};
    if (location.dirPath.isEmpty())
        return std::nullopt;
    return location;
}
