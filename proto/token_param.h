#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The storage zone a temporary credential is asked for.
struct TokenParam
{
    QString zone;

    nlohmann::ordered_json toJson() const { return {{"zone", zone.toStdString()}}; }
    static TokenParam fromJson(const nlohmann::ordered_json &json)
    {
        return {QString::fromStdString(json.value("zone", std::string()))};
    }
};
