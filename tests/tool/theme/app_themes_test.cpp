
/*
 * Checks how the theme setting becomes the current theme and how colours, text styles and image
 * paths follow from it. The choice is kept in the settings store under `theme_id`; AppThemes
 * resolves it, asking a brightness source when it is "system", and ThemeProvider holds the
 * resulting theme and signals changes. The getters in `themes` read that current theme at the
 * moment they are called. Provider, store and brightness source are shared by the whole process,
 * so the fixture sets them up before each test and puts the day theme back afterwards.
 */
#include "app/signal_log.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Each test opens the settings store in its own folder and starts in the day theme.
class ThemeTest : public TempHomeTest
{
protected:
    // The settings store is opened before any theme call, since reading the theme goes through it.
    // Changing the theme on the provider does not write `theme_id`, so a test still begins without
    // that key.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        // Reads `_dark` at each call and not once here, so a test can flip the platform's
        // brightness by assigning the member.
        AppThemes::setBrightnessSource([this] { return _dark; });
        ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
    }
    void TearDown() override
    {
        // The source installed by SetUp points into this fixture, which is about to be destroyed,
        // so one that captures nothing takes its place.
        AppThemes::setBrightnessSource([] { return false; });
        ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
        // Settings writes started by the test finish here, and the watchers that delivered them
        // (deleted later) go too, so nothing is still in flight when the process exits.
        waitFor(kv().waitForWrites());
        // Deferred deletions normally wait for an event loop to run; sending them here carries
        // them out at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool _dark = false;
};

// Reading has a side effect: with no stored choice, themeId() answers "day" and also stores it.
TEST_F(ThemeTest, FirstReadWritesDay)
{
    EXPECT_FALSE(kv().containsKey(QStringLiteral("theme_id")));
    EXPECT_EQ(AppThemes::themeId(), QStringLiteral("day"));
    EXPECT_EQ(kv().getString(QStringLiteral("theme_id")), QStringLiteral("day"));
    EXPECT_FALSE(AppThemes::isFollowSystem());
}

struct SystemCase
{
    const char *name;
    bool dark;
    // The theme for the starting brightness; after the flip the test expects the other one.
    const char *expected;
};

class FollowSystemTest
    : public ThemeTest
    , public ::testing::WithParamInterface<SystemCase>
{
};

// Two ids are in play. The store keeps the choice "system", while themeId() and the provider
// report what it resolves to, so with a dark platform they say "night".
TEST_P(FollowSystemTest, SystemResolvesByBrightness)
{
    _dark = GetParam().dark;
    AppThemes::setThemeMode(QStringLiteral("system"));
    EXPECT_TRUE(AppThemes::isFollowSystem());
    EXPECT_EQ(AppThemes::themeId(), QString::fromLatin1(GetParam().expected));
    EXPECT_EQ(ThemeProvider::instance()->currentId(), QString::fromLatin1(GetParam().expected));
    EXPECT_EQ(kv().getString(QStringLiteral("theme_id")), QStringLiteral("system"));

    // The platform flips: the next check follows it.
    _dark = !_dark;
    // Changing the source's answer notifies nobody; the theme follows only when this check is
    // made.
    AppThemes::applySystemBrightness();
    EXPECT_EQ(ThemeProvider::instance()->currentId(), QString::fromLatin1(GetParam().dark ? "day" : "night"));
}

INSTANTIATE_TEST_SUITE_P(Brightness, FollowSystemTest,
    ::testing::Values(SystemCase {"DarkSystem", true, "night"}, SystemCase {"LightSystem", false, "day"}),
    testkit::CaseName());

// Starting from day, toggleDay() changes nothing and the count stays 0. The first toggleNight()
// makes it 1 and the second, already at night, leaves it there.
TEST_F(ThemeTest, TogglesOnlyActFromTheOtherTheme)
{
    SignalLog<> changes(ThemeProvider::instance(), &ThemeProvider::themeChanged);
    AppThemes::toggleDay();
    EXPECT_EQ(changes.count(), 0);
    AppThemes::toggleNight();
    EXPECT_TRUE(AppThemes::isNight());
    AppThemes::toggleNight();
    EXPECT_EQ(changes.count(), 1);
    AppThemes::toggleDay();
    EXPECT_TRUE(AppThemes::isDay());
    // A fixed choice is not overridden by the platform.
    _dark = true;
    AppThemes::setThemeMode(QStringLiteral("day"));
    AppThemes::applySystemBrightness();
    EXPECT_TRUE(AppThemes::isDay());
}

// An empty optional means that no scale is chosen, and it is stored by removing the key. Setting
// 1.25 and then clearing it signals one change each, which gives the two counted at the end.
TEST_F(ThemeTest, TextScaleFactorNullRemovesTheKey)
{
    EXPECT_FALSE(AppThemes::getTextScaleFactor().has_value());
    SignalLog<> changes(ThemeProvider::instance(), &ThemeProvider::themeChanged);
    AppThemes::setTextScaleFactor(1.25);
    EXPECT_DOUBLE_EQ(*AppThemes::getTextScaleFactor(), 1.25);
    AppThemes::setTextScaleFactor(std::nullopt);
    EXPECT_FALSE(kv().containsKey(QStringLiteral("textScaleFactor")));
    EXPECT_FALSE(AppThemes::getTextScaleFactor().has_value());
    EXPECT_EQ(changes.count(), 2);
}

// Palette slots by getter: day and night values.
struct SlotCase
{
    const char *name;
    // A plain function pointer, so the table's lambdas must not capture anything.
    QColor (*getter)();
    // Written as alpha, red, green, blue: 0x0D242A39 is the colour 242A39 with an alpha of 13 out
    // of 255.
    QRgb day;
    QRgb night;
};

class PaletteTest
    : public ThemeTest
    , public ::testing::WithParamInterface<SlotCase>
{
};

// The same getter is called before and after the change of theme, so one that kept its first
// answer would fail the second check.
TEST_P(PaletteTest, GetterReadsTheCurrentTheme)
{
    const auto &c = GetParam();
    EXPECT_EQ(c.getter().rgba(), c.day) << c.name;
    ThemeProvider::instance()->changeTheme(QStringLiteral("night"));
    EXPECT_EQ(c.getter().rgba(), c.night) << c.name;
}

// The lambdas give each getter the same signature without arguments; colorBackground, for one, can
// also be called with a flag.
INSTANTIATE_TEST_SUITE_P(Slots, PaletteTest,
    ::testing::Values(SlotCase {"colorLight", [] { return themes::colorLight(); }, 0xFFFFFFFF, 0xFFC2C2C2},
        SlotCase {"colorIconActivate", [] { return themes::colorIconActivate(); }, 0xFF242A39, 0xFFC2C2C2},
        SlotCase {"colorIconSilence", [] { return themes::colorIconSilence(); }, 0x0D242A39, 0x0DC2C2C2},
        SlotCase {"colorBtnInactivate", [] { return themes::colorBtnInactivate(); }, 0xFFD4DAE0, 0xFF1A1B1D},
        SlotCase {"colorError", [] { return themes::colorError(); }, 0xFFFF7951, 0xFFBD5D40},
        SlotCase {"colorDialogDivider", [] { return themes::colorDialogDivider(); }, 0xFFE6E8EC, 0xFF040404},
        SlotCase {
            "colorSwitchInactive", [] { return themes::colorSwitchInactive(); }, 0xFFECEFF1, 0xFF2A2B2C},
        SlotCase {
            "colorCustomShortcutBg", [] { return themes::colorCustomShortcutBg(); }, 0xFFF2F5F7, 0xFF090909},
        SlotCase {"colorPrimary", [] { return themes::colorPrimary(); }, 0xFF45D193, 0xFF309166},
        SlotCase {"colorBackground", [] { return themes::colorBackground(); }, 0xFFFFFFFF, 0xFF151617},
        SlotCase {"colorBackground2", [] { return themes::colorBackground2(); }, 0xFFFAFBFC, 0xFF090909},
        SlotCase {
            "colorDialogBackground", [] { return themes::colorDialogBackground(); }, 0xFFEDEEF1, 0xFF070707},
        SlotCase {"colorTextDisable", [] { return themes::colorTextDisable(); }, 0xFFC2CBD4, 0xFF3A3A3C},
        SlotCase {"colorText", [] { return themes::colorText(); }, 0xFF242A39, 0xFFC2C2C2}),
    testkit::CaseName());

TEST_F(ThemeTest, MarkupColoursAndTextStyles)
{
    const auto &day = AppThemes::day();
    const auto &night = AppThemes::night();
    EXPECT_EQ(day.app.colorMarkBlue.rgba(), 0xFF007AFDu);
    EXPECT_EQ(night.app.colorMarkYellow.rgba(), 0xFFBD880Au);
    EXPECT_EQ(day.text.headline1.size, 19);
    EXPECT_EQ(day.text.overline.size, 13);
    // The text colour 242A39 at alpha 0x80, 128 of 255 or about half. The night subtitle below
    // uses 0x4D, 77 of 255 or about 30 percent.
    EXPECT_EQ(day.text.subtitle2.color.rgba(), 0x80242A39u);
    EXPECT_EQ(night.text.subtitle1.color.rgba(), 0x4DC2C2C2u);
    EXPECT_EQ(night.text.button.color.rgba(), 0xFFC2C2C2u);
    EXPECT_EQ(day.text.caption.color.rgba(), 0xFF45D193u);
    EXPECT_EQ(day.text.generalBodyText1.size, 15);
    EXPECT_EQ(day.text.headline6.weight, 700);
    EXPECT_EQ(day.text.headline1.families.last(), QStringLiteral("editor"));
    // Day getters on request, whatever is current.
    ThemeProvider::instance()->changeTheme(QStringLiteral("night"));
    EXPECT_EQ(themes::colorBackground(true).rgba(), 0xFFFFFFFFu);
}

TEST_F(ThemeTest, ImagesAndLayers)
{
    EXPECT_EQ(themes::pngImage(QStringLiteral("qr")), QStringLiteral("assets/images/qr.png"));
    // The current theme's id becomes part of the file name here, unlike in pngImage() above, which
    // gives the same path in either theme.
    EXPECT_EQ(themes::assetImage(QStringLiteral("bg")), QStringLiteral("assets/images/bg_day.png"));
    // In the day theme the colour comes back unchanged and there is no veil; both take effect only
    // at night.
    EXPECT_EQ(themes::colorLayer(QColor(Qt::black)), QColor(Qt::black));
    EXPECT_FALSE(themes::imageVeil().has_value());
    ThemeProvider::instance()->changeTheme(QStringLiteral("night"));
    EXPECT_EQ(themes::image(QStringLiteral("bg")), QStringLiteral("assets/images/bg_night.webp"));
    // Black at 0.65 over 0xFF151617.
    const QColor layered = themes::colorLayer(QColor(Qt::black));
    // Black adds nothing, so 0.35 of the background is left in each channel: 21 gives 7.35 and
    // rounds to 7, 22 gives 7.7 and rounds to 8, 23 gives 8.05 and rounds to 8.
    EXPECT_EQ(layered.red(), qRound(0x15 * 0.35));
    EXPECT_EQ(layered.green(), qRound(0x16 * 0.35));
    EXPECT_EQ(layered.blue(), qRound(0x17 * 0.35));
    // Black with an alpha of 0x6D, 109 of 255, so roughly 43 percent.
    EXPECT_EQ(themes::imageVeil()->rgba(), 0x6D000000u);
}

// An id that names no theme is accepted without an error, and the getters then answer with the day
// colours.
TEST_F(ThemeTest, UnknownIdFallsBackToDay)
{
    ThemeProvider::instance()->changeTheme(QStringLiteral("sepia"));
    EXPECT_EQ(themes::colorBackground().rgba(), 0xFFFFFFFFu);
}

} // namespace
