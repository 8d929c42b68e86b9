#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct ThemeRecord;

// The theme selection and its persistence (setting `theme_id`: "day", "night" or "system") and the
// application text scale (setting `textScaleFactor`).
class AppThemes
{
public:
    // The stored choice ("day" written when missing), with "system" resolved by the platform brightness.
    static QString themeId();
    static bool isFollowSystem();
    static bool isSystemBrightnessDark();
    static bool isDay();
    static bool isNight();
    static void toggleDay();
    static void toggleNight();
    static void setThemeMode(const QString &mode);
    // Follows the platform brightness when the choice is "system"; run on a later turn after a rebuild.
    static void applySystemBrightness();

    // Rebuilds both records (a changed application font takes effect) and hands them to the provider.
    static void updateTheme();
    static const ThemeRecord &day();
    static const ThemeRecord &night();

    static std::optional<double> getTextScaleFactor();
    static void setTextScaleFactor(std::optional<double> factor);

    // The application font family (none: the platform's default) and the fallback families.
    static std::optional<QString> appFontFamily();
    static QStringList fallbackFamilies();
    static void setAppFontFamilySource(std::function<std::optional<QString>()> source);
    // Where the platform brightness is read; the default reads the platform's palette, kept by
    // rememberPlatformPalette before the program first sets its own palette on the application.
    static void setBrightnessSource(std::function<bool()> isDark);
    static void rememberPlatformPalette();
};
