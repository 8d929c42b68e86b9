#pragma once

#include <QString>

#include <cstdint>

// A shelf group of books (`book_group`).
struct BookGroupPo
{
    std::int64_t id = 0;
    QString name;
    std::int64_t sort = 0;

    bool operator==(const BookGroupPo &other) const = default;
};
