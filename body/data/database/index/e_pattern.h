#pragma once

#include <QString>

// The prepared element-name pattern of one book; the book id is the object id.
class EPattern
{
public:
    qint64 bid = 0;
    qint64 changed = 0;
    QString pattern;

    bool operator==(const EPattern &other) const { return bid == other.bid; }
    QString toString() const
    {
        // Joined, not substituted: a "%1" in the pattern stays as it is.
        return QStringLiteral("EPattern{bid: ") + QString::number(bid) + QStringLiteral(", pattern: ")
            + pattern + QStringLiteral(", changed: ") + QString::number(changed) + QLatin1Char('}');
    }
};
