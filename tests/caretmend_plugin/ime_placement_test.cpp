/*
 * Runs placeImeWindows and windowsVersionText without Windows, by passing in replacements for the
 * system calls. RecordingIme logs the calls it receives as text, in order, and keeps the values
 * handed over, so a test can compare the sequence and the final placement separately. The version
 * tests pass a lambda that plays the system's answer to "is this release reached".
 */
#include "caretmend_plugin/src/windows/ime_placement.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace caretmend;

namespace {

// Stands in for the Windows functions and records what reaches them.
struct RecordingIme
{
    using Window = int;

    // The tests pass window 3, so the log tells the handles apart: 7 can only come from rootWindow
    // and 42 only from getContext.
    int root = 7;
    int context = 42;
    std::vector<std::string> calls;
    ImePoint caret;
    CompositionPlacement composition;
    CandidatePlacement candidate;
    int releasedWindow = 0;
    int releasedContext = 0;

    int rootWindow(int window)
    {
        calls.push_back("GetAncestor " + std::to_string(window));
        return root;
    }
    int getContext(int window)
    {
        calls.push_back("ImmGetContext " + std::to_string(window));
        return context;
    }
    void setCaretPos(const ImePoint &point)
    {
        calls.push_back("SetCaretPos");
        caret = point;
    }
    void setCompositionWindow(int ctx, const CompositionPlacement &placement)
    {
        calls.push_back("ImmSetCompositionWindow " + std::to_string(ctx));
        composition = placement;
    }
    void setCandidateWindow(int ctx, const CandidatePlacement &placement)
    {
        calls.push_back("ImmSetCandidateWindow " + std::to_string(ctx));
        candidate = placement;
    }
    void releaseContext(int window, int ctx)
    {
        calls.push_back("ImmReleaseContext " + std::to_string(window) + " " + std::to_string(ctx));
    }
};

// The context is taken from the root window 7, not from window 3, and is given back last with the
// same window and context.
const std::vector<std::string> kFullSequence = {"GetAncestor 3", "ImmGetContext 7", "SetCaretPos",
    "ImmSetCompositionWindow 42", "ImmSetCandidateWindow 42", "ImmReleaseContext 7 42"};

} // namespace

TEST(ImePlacement, CaretAndWindowsGoToTheBottomLeftCornerAndCandidatesAvoidTheRectangle)
{
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // Values reach Windows unchanged: reversed and negative rectangles included.
    const CaretRect cases[] = {
        {100, 200, 140, 230},
        {140, 230, 100, 200},
        {-5, -10, -1, -2},
        {low, high, high, low},
    };
    for (const CaretRect &rect : cases) {
        RecordingIme ime;
        placeImeWindows(ime, 3, rect);
        SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.top));
        EXPECT_EQ(ime.calls, kFullSequence);
        // For {100, 200, 140, 230} the anchor is (100, 230). The reversed {140, 230, 100, 200}
        // gives (140, 200), so sorting the edges would fail here.
        const ImePoint anchor {rect.left, rect.bottom};
        EXPECT_EQ(ime.caret, anchor);
        EXPECT_EQ(ime.composition, (CompositionPlacement {0x0002, anchor}));
        EXPECT_EQ(ime.candidate, (CandidatePlacement {0, 0x0080, anchor, rect}));
    }
}

TEST(ImePlacement, WithoutAnInputMethodContextNothingMoves)
{
    RecordingIme ime;
    ime.context = 0;
    placeImeWindows(ime, 3, CaretRect {100, 200, 140, 230});
    // Without a context the sequence ends at the query: the caret stays put too, and there is
    // nothing to release.
    EXPECT_EQ(ime.calls, (std::vector<std::string> {"GetAncestor 3", "ImmGetContext 7"}));
}

TEST(ImePlacement, VersionTextNamesTheNewestReachedRelease)
{
    struct Case
    {
        unsigned major;
        unsigned minor;
        const char *text;
    };
    const Case cases[] = {
        {10, 0, "Windows 10+"},
        {11, 0, "Windows 10+"},
        {6, 3, "Windows 8"},
        {6, 2, "Windows 8"},
        {6, 1, "Windows 7"},
        {6, 0, "Windows "},
        {5, 1, "Windows "},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<unsigned, unsigned>> asked;
        const auto text = windowsVersionText([&](unsigned major, unsigned minor) {
            asked.emplace_back(major, minor);
            // The major number decides first: 11.0 reaches 10.0 whatever its minor, while 6.1
            // misses 6.2 on the minor.
            return c.major > major || (c.major == major && c.minor >= minor);
        });
        EXPECT_EQ(text, c.text) << c.major << "." << c.minor;
        // The newest release has to be asked for first, since 10.0 also reaches 6.1 and would
        // otherwise be named "Windows 7".
        EXPECT_EQ(asked.front(), (std::pair<unsigned, unsigned> {10, 0}));
    }
    // With no release reached only the prefix is left: seven letters and the trailing space.
    EXPECT_EQ(std::string(windowsVersionText([](unsigned, unsigned) { return false; })).size(), 8u);
}
