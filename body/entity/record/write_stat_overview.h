#pragma once

#include "entity/record/ordered_int_map.h"
#include "entity/record/write_stat_day.h"

#include <QDateTime>
#include <QString>

#include <optional>

// An account's writing totals over all stored days, kept under the key "overview" of its box.
class WriteStatOverview
{
public:
    static constexpr int typeId = 2;

    qint64 maxWord = 0;
    qint64 maxTime = 0;
    qint64 totalWord = 0;
    qint64 totalTime = 0;
    qint64 totalLazy = 0;
    qint64 totalLazyTime = 0;
    std::optional<QDateTime> beginTime;
    std::optional<QDateTime> finishTime;
    OrderedIntMap frequents;
    qint64 dayCount = 0;
    // Filled by the reader at display time; never stored.
    qint64 bookCount = 0;

    static WriteStatOverview newInstance() { return {}; }
    WriteStatOverview clone() const { return *this; }

    // Adds one day's record to the totals.
    void appendDay(const WriteStatDay &day);

    QString toString() const;

    bool operator==(const WriteStatOverview &other) const = default;
};
