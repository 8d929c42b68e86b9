#pragma once

#include "entity/record/ordered_int_map.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One typing-record file read into a day's totals: net words, writing and idle seconds, the number
// of idle spells, the count of each hour of the day (in the order first met) and the day's first
// and last moments. Times are the local wall-clock time on the UTC clock; `day` is the day key
// (seconds of 00:00 of the local date read as UTC). Two infos are equal when their day is.
struct WriteWordsInfo
{
    int version = 0;
    QString deviceId;
    qint64 day = 0;
    qint64 words = 0;
    qint64 duration = 0;
    qint64 lazy = 0;
    qint64 lazyDuration = 0;
    OrderedIntMap frequents;
    std::optional<QDateTime> enterTime;
    std::optional<QDateTime> beginTime;
    std::optional<QDateTime> finishTime;
    std::optional<QDateTime> leaveTime;

    bool operator==(const WriteWordsInfo &other) const { return day == other.day; }
};
