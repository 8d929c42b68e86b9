#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// The checkout request: this device's local sequence and whether it asks for an upload grant.
struct CheckoutParam
{
    std::int64_t sequence = 0;
    std::optional<bool> applyUpload;
    std::optional<bool> intactUpload;

    // {"sequence": n}, with "applyUpload" and "intactUpload" only when set.
    nlohmann::ordered_json toJson() const
    {
        nlohmann::ordered_json json {{"sequence", sequence}};
        if (applyUpload)
            json["applyUpload"] = *applyUpload;
        if (intactUpload)
            json["intactUpload"] = *intactUpload;
        return json;
    }
    static CheckoutParam fromJson(const nlohmann::ordered_json &json)
    {
        CheckoutParam param;
        param.sequence = json.at("sequence").get<std::int64_t>();
        if (json.contains("applyUpload") && json["applyUpload"].is_boolean())
            param.applyUpload = json["applyUpload"].get<bool>();
        if (json.contains("intactUpload") && json["intactUpload"].is_boolean())
            param.intactUpload = json["intactUpload"].get<bool>();
        return param;
    }
};
