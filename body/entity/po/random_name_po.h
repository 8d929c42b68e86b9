#pragma once

#include <QString>

#include <optional>

// One row of the random-name table: a whole name or one part of a name of some kind.
class RandomNamePo
{
public:
    std::optional<qint64> id;
    qint64 type = 0;
    qint64 location = 0;
    qint64 category = -1;
    qint64 condition = -1;
    QString content;
    qint64 length = 0;

    // "RandomNamePo{type: 1, location: 2, category: 1, condition: 1, content: 伟}"
    QString toString() const
    {
        return QStringLiteral(
            "RandomNamePo{type: %1, location: %2, category: %3, condition: %4, content: %5}")
            .arg(type)
            .arg(location)
            .arg(category)
            .arg(condition)
            .arg(content);
    }

    bool operator==(const RandomNamePo &other) const = default;
};
