#pragma once

#include <QMetaType>

#include <cstdint>

// What the outline editor opens: an outline of a book (id 0: a new one), and its type (-1 while it is
// read from the stored row).
struct EditOutlinePageData
{
    std::int64_t bookId = 0;
    std::int64_t outlineId = 0;
    std::int64_t type = -1;
};

Q_DECLARE_METATYPE(EditOutlinePageData)
