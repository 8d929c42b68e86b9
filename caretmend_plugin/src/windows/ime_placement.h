#pragma once

// The Windows steps of the plug-in, written against a stand-in for the Windows functions so that
// their order and values can be checked on any platform. windows_caret_backend.cpp binds them to the
// real functions.

#include "caretmend_plugin/src/caret_rect.h"

#include <cstdint>
#include <string>

namespace caretmend {

inline constexpr std::uint32_t kCompositionPointStyle = 0x0002; // CFS_POINT
inline constexpr std::uint32_t kCandidateExcludeStyle = 0x0080; // CFS_EXCLUDE

struct ImePoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const ImePoint &) const = default;
};

// The fields of COMPOSITIONFORM the plug-in sets.
struct CompositionPlacement
{
    std::uint32_t style = 0;
    ImePoint point;

    bool operator==(const CompositionPlacement &) const = default;
};

// The fields of CANDIDATEFORM the plug-in sets.
struct CandidatePlacement
{
    std::uint32_t index = 0;
    std::uint32_t style = 0;
    ImePoint point;
    CaretRect area;

    bool operator==(const CandidatePlacement &) const = default;
};

// Moves the system caret and the input-method windows of `window`'s top-level window: the caret and
// the composition window to the rectangle's bottom-left corner, the candidate window there too but
// outside the rectangle. Without an input-method context nothing moves. `Ime` provides Window,
// rootWindow, getContext, setCaretPos, setCompositionWindow, setCandidateWindow and releaseContext.
template<typename Ime> void placeImeWindows(Ime &ime, typename Ime::Window window, const CaretRect &rect)
{
    const auto root = ime.rootWindow(window);
    const auto context = ime.getContext(root);
    if (!context)
        return;
    const ImePoint anchor {rect.left, rect.bottom};
    ime.setCaretPos(anchor);
    ime.setCompositionWindow(context, CompositionPlacement {kCompositionPointStyle, anchor});
    ime.setCandidateWindow(context, CandidatePlacement {0, kCandidateExcludeStyle, anchor, rect});
    ime.releaseContext(root, context);
}

// "Windows " followed by "10+", "8", "7" or nothing, the first of 10.0, 6.2 and 6.1 that
// `atLeast(major, minor)` accepts.
template<typename AtLeast> std::string windowsVersionText(AtLeast &&atLeast)
{
    std::string text = "Windows ";
    if (atLeast(10u, 0u))
        text += "10+";
    else if (atLeast(6u, 2u))
        text += "8";
    else if (atLeast(6u, 1u))
        text += "7";
    return text;
}

} // namespace caretmend
