#pragma once

#include "util/app_enums.h"

#include <QMetaType>

#include <cstdint>

// What the writing page is opened on: a book and how its article is shown.
struct WriteParam
{
    std::int64_t bookId = 0;
    DisplayMode displayMode = DisplayMode::tab;
};

// Opening a book at a chapter; chapter -1 lets the writing page choose one.
struct WriteChapterParam : WriteParam
{
    std::int64_t volumeId = 0;
    std::int64_t chapterId = -1;

    bool operator==(const WriteChapterParam &other) const
    {
        return bookId == other.bookId && displayMode == other.displayMode && volumeId == other.volumeId
            && chapterId == other.chapterId;
    }
};

Q_DECLARE_METATYPE(WriteChapterParam)
