/*
 * Plain value for one book row; a default one is live and in no group.
 */
#pragma once

#include "entity/po/file_value.h"

#include <QString>

#include <cstdint>

// A book (`book`); `groupId` 0 = no group, `trashedAt` 0 = live.
struct BookPo
{
    std::int64_t id = 0;
    std::int64_t groupId = 0;
    std::int64_t writeChapterId = 0;
    QString name;
    FileValue cover;
    QString intro;
    QString quickInput;
    std::int64_t fee = 0;
    std::int64_t sort = 0;
    std::int64_t trashedAt = 0;
    std::int64_t createdAt = 0;

    // The cover is compared by its path, not by the file's content.
    bool operator==(const BookPo &other) const = default;
};
