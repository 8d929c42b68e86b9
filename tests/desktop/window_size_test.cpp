/*
 * Checks how the main window's size and limits travel between the key-value store, their text form
 * and a real widget, and how a saved size is placed on a screen. Tests built on WindowSizeTest get
 * a store opened in a temporary home, write raw values into it and then ask WindowSizes what it
 * makes of them. The formatting and placement tests need neither store nor home, as they pass
 * values straight in. The last test stores settings under the wrong type and expects plain
 * defaults back.
 */
#include "desktop/tool/window/window_size.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/app_themes.h"
#include "window/exit_confirm_dialog.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WindowSizeTest : public TempHomeTest
{
protected:
    // The order matters: the base class sets up the temporary home first, because home() is then
    // handed to the store. Waiting for preInit to finish lets the test bodies read and write
    // settings at once.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
    }
};

struct ParseCase
{
    const char *name;
    const char *stored; // nullptr: absent
    QSizeF expected;
};

class LoadSizeTest
    : public WindowSizeTest
    , public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(LoadSizeTest, UnreadableFallsBackToTheDefault)
{
    // A null pointer leaves the key unwritten, which is a different case from "Empty", where the
    // key exists and holds an empty text. Both must end at the default.
    if (GetParam().stored)
        waitFor(kv().setString(QStringLiteral("WindowSize"), QString::fromUtf8(GetParam().stored)));
    EXPECT_EQ(WindowSizes::loadWindowSize(), GetParam().expected);
}

// Two readable numbers are needed. "1200.5x800.25x9" gives 1200.5 by 800.25 and drops the third
// part, while "1200" has no height and "abcxdef" splits well but holds no numbers, so both fall
// back as a whole to 1036 by 729.
INSTANTIATE_TEST_SUITE_P(Texts, LoadSizeTest,
    ::testing::Values(ParseCase {"Missing", nullptr, {1036, 729}},
        ParseCase {"TwoNumbers", "1200.0x800.0", {1200, 800}},
        ParseCase {"ThirdPartIgnored", "1200.5x800.25x9", {1200.5, 800.25}},
        ParseCase {"OneNumber", "1200", {1036, 729}}, ParseCase {"NotNumbers", "abcxdef", {1036, 729}},
        ParseCase {"Empty", "", {1036, 729}}, ParseCase {"SeparatorOnly", "x", {1036, 729}}),
    testkit::CaseName());

struct FormatCase
{
    const char *name;
    QSizeF size;
    const char *text;
};

class FormatSizeTest : public ::testing::TestWithParam<FormatCase>
{
};

// Checks both directions, so what is saved reads back as the same size. A whole number keeps one
// decimal (1036 becomes "1036.0"), but a number in exponent form gets none (1e-7 becomes "1e-07").
TEST_P(FormatSizeTest, ShortestFormWithPointZero)
{
    EXPECT_EQ(WindowSizes::format(GetParam().size), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(WindowSizes::parse(QString::fromLatin1(GetParam().text)), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormatSizeTest,
    ::testing::Values(FormatCase {"Whole", {1036, 729}, "1036.0x729.0"},
        FormatCase {"Fractions", {1036.5, 729.25}, "1036.5x729.25"},
        FormatCase {"TinyValues", {0.1, 1e-7}, "0.1x1e-07"}),
    testkit::CaseName());

TEST_F(WindowSizeTest, SavingRaisesToTheMinimum)
{
    // Width and height are raised separately: with the default minimum of 1036 by 729 the width
    // 900 becomes 1036, while the height 800 is already enough and stays.
    WindowSizes::saveWindowSize({900, 800});
    EXPECT_EQ(
        kv().getString(QStringLiteral("WindowSize")), std::optional<QString>(QStringLiteral("1036.0x800.0")));
    // Storing false does not remove the limit but lowers it to 200 by 200, so 150 by 400 below is
    // saved as 200 by 400.
    waitFor(kv().setBool(QStringLiteral("WindowMinimum"), false));
    EXPECT_EQ(WindowSizes::getMinimumSize(), QSizeF(200, 200));
    WindowSizes::saveWindowSize({150, 400});
    EXPECT_EQ(
        kv().getString(QStringLiteral("WindowSize")), std::optional<QString>(QStringLiteral("200.0x400.0")));
}

struct WindowLimitCase
{
    const char *name;
    QSize current;
    QSize after;
};

class LimitTest
    : public WindowSizeTest
    , public ::testing::WithParamInterface<WindowLimitCase>
{
};

TEST_P(LimitTest, SwitchingTheLimitOnRestoresSmallWindows)
{
    QWidget window;
    // The limit goes off first because a QWidget does not resize below its minimum size. Otherwise
    // the small sizes of the table could not be set up.
    waitFor(WindowSizes::limitMinimumSize(&window, false));
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    EXPECT_EQ(kv().getBool(QStringLiteral("WindowMinimum")), std::optional<bool>(false));
    window.resize(GetParam().current);
    waitFor(WindowSizes::limitMinimumSize(&window, true));
    // Switching the limit on removes the key instead of storing true, so an absent key means that
    // the limit applies.
    EXPECT_FALSE(kv().containsKey(QStringLiteral("WindowMinimum")));
    EXPECT_EQ(window.minimumSize(), QSize(1036, 729));
    // Unlike saving, this does not raise the sides separately. If one side is too small, both go
    // to the minimum: 1200 by 700 becomes 1036 by 729, losing width as well.
    EXPECT_EQ(window.size(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LimitTest,
    ::testing::Values(WindowLimitCase {"NarrowerThanMinimum", {900, 800}, {1036, 729}},
        WindowLimitCase {"LargeEnough", {1200, 800}, {1200, 800}},
        WindowLimitCase {"LowerThanMinimum", {1200, 700}, {1036, 729}}),
    testkit::CaseName());

struct PlaceCase
{
    const char *name;
    QSizeF saved;
    QRect available;
    QRect expected;
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase>
{
};

// The frameless window is moved and closed by its own caption, so the whole window must open on the
// screen: not below the minimum, unless the screen itself is smaller.
TEST_P(PlaceTest, OpensOnTheScreenAndNotBelowTheMinimumUnlessTheScreenIsSmaller)
{
    EXPECT_EQ(
        WindowSizes::place(GetParam().saved, QSize(1036, 729), GetParam().available), GetParam().expected);
}

// Centring uses the screen's own origin: x is (1280 - 1036) / 2 = 122 on the first screen and 1920
// + (1280 - 1200) / 2 = 1960 on the second. An odd rest is rounded down, so (1024 - 729) / 2 gives
// 147. The value 1e12 does not fit an int, so it has to be limited before it is turned into whole
// pixels.
INSTANTIATE_TEST_SUITE_P(Screens, PlaceTest,
    ::testing::Values(
        PlaceCase {"CentredOnFirstScreen", {1036, 729}, {0, 0, 1280, 1024}, {122, 147, 1036, 729}},
        PlaceCase {"CentredOnSecondScreen", {1200, 800}, {1920, 0, 1280, 1024}, {1960, 112, 1200, 800}},
        // saved on a larger screen, or an absurd stored value
        PlaceCase {"LargerThanScreen", {2560, 1440}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        PlaceCase {"AbsurdValue", {1e12, 1e12}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        // below the minimum
        PlaceCase {"BelowMinimum", {300, 200}, {0, 0, 1280, 1024}, {122, 147, 1036, 729}},
        // a screen smaller than the minimum: the window fits it, caption buttons included
        PlaceCase {"ScreenSmallerThanMinimum", {1036, 729}, {0, 24, 1024, 576}, {0, 24, 1024, 576}},
        PlaceCase {"ScreenLowerThanMinimum", {1036, 729}, {0, 0, 1280, 600}, {122, 0, 1036, 600}}),
    testkit::CaseName());

} // namespace

// Settings the frame reads to start and to close, stored with another type (edited by hand, left
// by another version): each reads as its default instead of failing start-up or the close button.
TEST_F(WindowSizeTest, WrongTypedFrameSettingsReadAsTheirDefaults)
{
    struct Case
    {
        const char *name;
        std::function<void()> store;
        std::function<void()> check;
    } cases[] = {
        {"ExitConfirm as text",
            [] { waitFor(kv().setString(QStringLiteral("ExitConfirm"), QStringLiteral("false"))); },
            [] { EXPECT_TRUE(ExitConfirmDialog::exitConfirm()); }},
        {"WindowSize as a number", [] { waitFor(kv().setInt(QStringLiteral("WindowSize"), 1200)); },
            [] { EXPECT_EQ(WindowSizes::loadWindowSize(), QSizeF(1036, 729)); }},
        {"WindowMinimum as text",
            [] { waitFor(kv().setString(QStringLiteral("WindowMinimum"), QStringLiteral("no"))); },
            [] { EXPECT_EQ(WindowSizes::getMinimumSize(), QSizeF(1036, 729)); }},
        {"WindowMaximize as text",
            [] { waitFor(kv().setString(QStringLiteral("WindowMaximize"), QStringLiteral("true"))); },
            [] { EXPECT_FALSE(WindowSizes::loadMaximized()); }},
        {"theme_id as a number", [] { waitFor(kv().setInt(QStringLiteral("theme_id"), 2)); },
            [] {
                // The stored number 2 must not be taken for a theme: the id falls back to "day",
                // and following the system stays off.
                EXPECT_EQ(AppThemes::themeId(), QStringLiteral("day"));
                EXPECT_FALSE(AppThemes::isFollowSystem());
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the wrongly typed value of the case before would still be stored and could
        // decide the result of the next one.
        waitFor(kv().clearAll());
        c.store();
        // An exception is reported as a failure of this one case, named by the trace, and the loop
        // goes on to the rest.
        EXPECT_NO_THROW(c.check());
    }
}
