#pragma once

#include "entity/po/file_value.h"

#include <QString>

#include <cstdint>

// Typed words of one device on one day (`write_record`); `day` is the epoch seconds of
// 00:00 UTC of the local date. The `archive` column is read and set by the write-record queries.
struct WriteRecordPo
{
    std::int64_t id = 0;
    std::int64_t day = 0;
    QString deviceId;
    FileValue words;

    bool operator==(const WriteRecordPo &other) const = default;
};
