/*
 * Plain value for one outline row, with numbers starting at 0 and texts empty.
 */
#pragma once

#include <QString>

#include <cstdint>

// An outline of a book (`book_outline`).
struct BookOutlinePo
{
    std::int64_t id = 0;
    std::int64_t bookId = 0;
    std::int64_t bindId = 0;
    std::int64_t type = 0;
    std::int64_t sort = 0;
    QString title;
    QString content;
    std::int64_t wordCount = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    // Compares every field, so a differing updatedAt makes two outlines unequal.
    bool operator==(const BookOutlinePo &other) const = default;
};
