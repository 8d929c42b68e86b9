#pragma once

#include "entity/record/write_stat_day.h"

#include <QStringList>

// Today's statistics merged over the devices that wrote today; built for display, never stored.
class WriteStatToday : public WriteStatDay
{
public:
    QStringList deviceIds;

    WriteStatToday() = default;
    static WriteStatToday noWrite(const QDateTime &day);
    // As for a day, with the file's device as the one device merged so far.
    static WriteStatToday fromWriteWordsInfo(const WriteWordsInfo &info);

    qsizetype deviceCnt() const { return deviceIds.size(); }

    // Appends the other's device ids, then merges as a day.
    WriteStatToday &merge(const WriteStatToday &other);
};
