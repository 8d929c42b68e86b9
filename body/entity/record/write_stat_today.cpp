/*
 * Builds a day's statistics for one device or for none, and merges further devices into it.
 */
#include "entity/record/write_stat_today.h"

WriteStatToday WriteStatToday::noWrite(const QDateTime &day)
{
    WriteStatToday stat;
    stat.day = day;
    return stat;
}

WriteStatToday WriteStatToday::fromWriteWordsInfo(const WriteWordsInfo &info)
{
    WriteStatToday stat;
    // Assigns the base part only; the device list is set separately below.
    static_cast<WriteStatDay &>(stat) = WriteStatDay::fromWriteWordsInfo(info);
    stat.deviceIds = {info.deviceId};
    return stat;
}

WriteStatToday &WriteStatToday::merge(const WriteStatToday &other)
{
    // Ids are not checked for duplicates, so merging one device twice counts it twice.
    deviceIds += other.deviceIds;
    WriteStatDay::merge(other);
    return *this;
}
