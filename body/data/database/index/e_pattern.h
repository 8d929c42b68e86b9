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
        return QStringLiteral("EPattern{bid: %1, pattern: %2, changed: %3}")
            .arg(bid)
            .arg(pattern)
            .arg(changed);
    }
};
