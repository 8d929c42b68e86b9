#pragma once

#include <cstdint>

namespace caretmend {

// The rectangle the editor sends: physical pixels relative to the top-left corner of the program's
// view; right and bottom are the edges. Kept exactly as received (no reordering, no clamping).
struct CaretRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const CaretRect &) const = default;
};

} // namespace caretmend
