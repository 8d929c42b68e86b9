#pragma once

#include "module/write/write_param.h"

#include <variant>

// The state of the writing page that the toolbar icons draw: the request of the article shown (none,
// a chapter or an outline) and the page's flags.
struct WriteData
{
    using Param = std::variant<std::monostate, WriteChapterParam, WriteOutlineParam>;

    Param param;
    bool canUndo = false;
    bool canRedo = false;
    bool searchMode = false;
    bool correctMode = false;
    bool contentsVisible = true;
    bool quickInputVisible = false;

    const WriteChapterParam *chapterParam() const { return std::get_if<WriteChapterParam>(&param); }
    const WriteOutlineParam *outlineParam() const { return std::get_if<WriteOutlineParam>(&param); }

    bool operator==(const WriteData &) const = default;
};
