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

    // A row of the content, its length taken from it.
    static RandomNamePo of(qint64 type, qint64 location, qint64 category, qint64 condition, QString content)
    {
        RandomNamePo po;
        po.type = type;
        po.location = location;
        po.category = category;
        po.condition = condition;
        po.length = content.size();
        po.content = std::move(content);
        return po;
    }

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
