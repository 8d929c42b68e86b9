#pragma once

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// The service's answer to a commit: its sync error code (0 when absent) and where the package can be
// fetched by the other devices (may be absent).
struct CommitResult
{
    int error = 0;
    std::optional<QString> resource;

    nlohmann::ordered_json toJson() const
    {
        return {{"error", error},
            {"resource",
                resource ? nlohmann::ordered_json(resource->toStdString()) : nlohmann::ordered_json()}};
    }
    static CommitResult fromJson(const nlohmann::ordered_json &json)
    {
        CommitResult result;
        if (!json.is_object())
            return result;
        if (auto it = json.find("error"); it != json.end() && it->is_number_integer())
            result.error = it->get<int>();
        if (auto it = json.find("resource"); it != json.end() && it->is_string())
            result.resource = QString::fromStdString(it->get<std::string>());
        return result;
    }
};
