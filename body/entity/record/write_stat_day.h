#pragma once

#include "entity/record/ordered_int_map.h"
#include "entity/record/write_words_info.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// One day of writing of one account, stored in the account's statistics box under the day key.
// `day` and the four times carry the local wall-clock time on the UTC clock.
class WriteStatDay
{
public:
    static constexpr int typeId = 1;

    QDateTime day;
    qint64 word = 0;
    qint64 time = 0;
    qint64 lazy = 0;
    qint64 lazyDuration = 0;
    OrderedIntMap frequents;
    std::optional<QDateTime> enterTime;
    std::optional<QDateTime> beginTime;
    std::optional<QDateTime> finishTime;
    std::optional<QDateTime> leaveTime;

    WriteStatDay() = default;
    virtual ~WriteStatDay() = default;
    WriteStatDay(const WriteStatDay &) = default;
    WriteStatDay &operator=(const WriteStatDay &) = default;

    // A day without writing.
    static WriteStatDay noWrite(const QDateTime &day);
    // The totals of one analysed typing-record file; the day key becomes a UTC date-time.
    static WriteStatDay fromWriteWordsInfo(const WriteWordsInfo &info);

    // Adds another device's record of the same day into this one.
    WriteStatDay &merge(const WriteStatDay &other);

    // Body of the writing-statistics report.
    nlohmann::ordered_json toMap() const;

    virtual QString toString() const;

    bool operator==(const WriteStatDay &other) const;
};
