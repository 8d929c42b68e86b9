#pragma once

#include <QString>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// The commit of an uploaded package: where it lies, the change of cloud usage it brings (size), its
// length (filesize) and whether it is a whole package (intact).
struct CommitParam
{
    QString zone;
    QString key;
    std::int64_t size = 0;
    std::int64_t filesize = 0;
    bool intact = false;
    std::optional<bool> resource;

    nlohmann::ordered_json toJson() const
    {
        return {{"zone", zone.toStdString()}, {"key", key.toStdString()}, {"size", size},
            {"filesize", filesize}, {"intact", intact},
            {"resource", resource ? nlohmann::ordered_json(*resource) : nlohmann::ordered_json()}};
    }
    static CommitParam fromJson(const nlohmann::ordered_json &json)
    {
        CommitParam param;
        param.zone = QString::fromStdString(json.at("zone").get<std::string>());
        param.key = QString::fromStdString(json.at("key").get<std::string>());
        param.size = json.at("size").get<std::int64_t>();
        param.filesize = json.at("filesize").get<std::int64_t>();
        param.intact = json.at("intact").get<bool>();
        if (json.contains("resource") && json["resource"].is_boolean())
            param.resource = json["resource"].get<bool>();
        return param;
    }
};
