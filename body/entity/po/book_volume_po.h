#pragma once

#include <QString>

#include <cstdint>

// A volume of a book (`book_volume`).
struct BookVolumePo
{
    std::int64_t id = 0;
    std::int64_t bookId = 0;
    QString name;
    QString intro;
    std::int64_t sort = 0;
    std::int64_t trashedAt = 0;

    bool operator==(const BookVolumePo &other) const = default;
};
