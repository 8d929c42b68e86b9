/*
 * Plain value for one chapter row, compared field by field.
 */
#pragma once

#include "entity/po/file_value.h"

#include <QString>

#include <cstdint>

// A chapter (`book_chapter`); `inputCursor` -1 = no caret to restore.
struct BookChapterPo
{
    std::int64_t id = 0;
    std::int64_t bookId = 0;
    std::int64_t volumeId = 0;
    QString title;
    QString content;
    std::int64_t wordCount = 0;
    // Starts at 0, not -1, so a record without a caret has to be given -1 explicitly.
    std::int64_t inputCursor = 0;
    FileValue history;
    std::int64_t sort = 0;
    std::int64_t trashedAt = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    bool operator==(const BookChapterPo &other) const = default;
};
