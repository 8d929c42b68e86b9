#pragma once

#include "util/app_enums.h"

#include <QMetaType>

#include <cstdint>

// What the writing page opens: the book, and how the article is shown. Loading a session writes the
// stored ids back into its request.
struct WriteParam
{
    std::int64_t bookId = 0;
    DisplayMode displayMode = DisplayMode::tab;

    bool operator==(const WriteParam &) const = default;
};

// A chapter to open; a chapter id of 0 or less is a new chapter that its first save creates.
struct WriteChapterParam : WriteParam
{
    // 0 when the book has no volume.
    std::int64_t volumeId = 0;
    std::int64_t chapterId = 0;
    // The author has just made the chapter: it opens ready to be named and written.
    bool created = false;

    bool operator==(const WriteChapterParam &) const = default;
};

// An outline to open.
struct WriteOutlineParam : WriteParam
{
    std::int64_t outlineId = 0;

    bool operator==(const WriteOutlineParam &) const = default;
};

// Route data of the writing page.
Q_DECLARE_METATYPE(WriteChapterParam)
