/*
 * Plain value for one element card row, with its texts held as unparsed strings.
 */
#pragma once

#include <QString>

#include <cstdint>

// An element card of a book (`book_element`).
struct BookElementPo
{
    std::int64_t id = 0;
    std::int64_t bookId = 0;
    std::int64_t type = 0;
    std::int64_t sort = 0;
    QString icon;
    QString name;
    QString intro;
    QString group;
    QString label;
    QString relate;
    QString page;
    QString data;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    // Includes the id and both times, so equal content alone is not enough.
    bool operator==(const BookElementPo &other) const = default;
};
