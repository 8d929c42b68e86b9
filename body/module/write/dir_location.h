#pragma once

#include <QString>

#include <optional>

// A folder chosen by the user or by default, with the text shown for it. Stored as the JSON object
// {"dirPath": …, "display": …}.
struct DirLocation
{
    QString dirPath;
    QString display;

    QString toJson() const;
    // None for a text that is not such an object (both keys texts, the path not empty).
    static std::optional<DirLocation> fromJson(const QString &json);

    bool operator==(const DirLocation &) const = default;
};
