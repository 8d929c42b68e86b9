#pragma once

#include <QMetaType>

#include <cstdint>

// What the whole-text search page searches: the book and the volume of the chapter open in the editor.
struct WriteGlobalSearchData
{
    std::int64_t bookId = 0;
    std::int64_t volumeId = 0;

    bool operator==(const WriteGlobalSearchData &) const = default;
};

Q_DECLARE_METATYPE(WriteGlobalSearchData)
