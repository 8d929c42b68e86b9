#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// A temporary storage credential: fields separated by single spaces. It is a secret: never logged.
struct TokenResult
{
    QString credential;

    nlohmann::ordered_json toJson() const { return {{"credential", credential.toStdString()}}; }
    // Missing or not a text: an empty credential, refused by whoever builds a client from it.
    static TokenResult fromJson(const nlohmann::ordered_json &json)
    {
        const auto it = json.is_object() ? json.find("credential") : json.end();
        if (!json.is_object() || it == json.end() || !it->is_string())
            return {};
        return {QString::fromStdString(it->get<std::string>())};
    }
};
