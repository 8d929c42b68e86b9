/*
 * Connects the stored theme choice, the platform brightness and the two cached theme records to
 * ThemeProvider, which holds the theme on screen. setThemeMode() stores a choice and then
 * switches, while the toggles switch the shown theme and leave the setting alone. The state sits
 * in function-local statics reached through references; apart from the platform palette, each
 * registers a lambda with GlobalSlate that restores its starting value.
 */
#include "tool/theme/app_themes.h"

#include "tool/storage/local_value_storage.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/theme_record.h"
#include "util/global_slate.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

const QString kThemeId = QStringLiteral("theme_id");
const QString kTextScale = QStringLiteral("textScaleFactor");

std::optional<QString> bundledFont()
{
    return QStringLiteral("LXGW WenKai");
}

std::function<std::optional<QString>()> &fontSource()
{
    static std::function<std::optional<QString>()> source = bundledFont;
    static const GlobalSlate::Member joined("AppThemes.fontSource", [] { source = bundledFont; });
    return source;
}

// The platform's palette as it was before the program put its own theme on the application; read
// once per process, as it cannot be read again after that.
std::optional<QPalette> &platformPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

bool platformIsDark()
{
    // Without a remembered palette this reads the application's present one, which may already be
    // the program's own theme. Lightness runs from 0 to 255: a window of #202020 (32) counts as
    // dark, #F0F0F0 (240) as light.
    const QColor window = platformPalette().value_or(QGuiApplication::palette()).color(QPalette::Window);
    return window.lightness() < 128;
}

std::function<bool()> &brightnessSource()
{
    static std::function<bool()> source = platformIsDark;
    static const GlobalSlate::Member joined("AppThemes.brightnessSource", [] { source = platformIsDark; });
    return source;
}

std::optional<ThemeRecord> &dayRecord()
{
    static std::optional<ThemeRecord> record;
    static const GlobalSlate::Member joined("AppThemes.day", [] { record.reset(); });
    return record;
}

std::optional<ThemeRecord> &nightRecord()
{
    static std::optional<ThemeRecord> record;
    static const GlobalSlate::Member joined("AppThemes.night", [] { record.reset(); });
    return record;
}

void switchTo(const QString &id)
{
    ThemeProvider::instance()->changeTheme(id);
}

} // namespace

QString AppThemes::themeId()
{
    if (!kv().containsKey(kThemeId))
        kv().setString(kThemeId, QStringLiteral("day"));
    const QString id = kv().readString(kThemeId, QStringLiteral("day"));
    // "system" is resolved here because ThemeProvider starts with records for "day" and "night"
    // alone and would show "day" for it.
    if (id == QLatin1String("system"))
        return isSystemBrightnessDark() ? QStringLiteral("night") : QStringLiteral("day");
    return id;
}

bool AppThemes::isFollowSystem()
{
    return kv().readString(kThemeId, QStringLiteral("day")) == QLatin1String("system");
}

bool AppThemes::isSystemBrightnessDark()
{
    return brightnessSource()();
}

bool AppThemes::isDay()
{
    // Asks for the theme on screen, not the setting: with "system" stored on a dark platform this
    // is false.
    return ThemeProvider::instance()->currentId() == QLatin1String("day");
}

bool AppThemes::isNight()
{
    return ThemeProvider::instance()->currentId() == QLatin1String("night");
}

void AppThemes::toggleDay()
{
    if (isNight())
        switchTo(QStringLiteral("day"));
}

void AppThemes::toggleNight()
{
    if (isDay())
        switchTo(QStringLiteral("night"));
}

void AppThemes::setThemeMode(const QString &mode)
{
    // Stored first, because themeId() reads the setting back and resolves "system".
    kv().setString(kThemeId, mode);
    switchTo(themeId());
}

void AppThemes::applySystemBrightness()
{
    if (!isFollowSystem())
        return;
    if (isSystemBrightnessDark())
        toggleNight();
    else
        toggleDay();
}

void AppThemes::updateTheme()
{
    // Both caches are filled before instance() is reached: if this call creates the provider, its
    // constructor reads them through day() and night().
    dayRecord() = themeDay();
    nightRecord() = themeNight();
    ThemeProvider::instance()->update({*dayRecord(), *nightRecord()});
}

const ThemeRecord &AppThemes::day()
{
    // Built on first use and then kept, so a new font source shows only after updateTheme().
    if (!dayRecord())
        dayRecord() = themeDay();
    return *dayRecord();
}

const ThemeRecord &AppThemes::night()
{
    if (!nightRecord())
        nightRecord() = themeNight();
    return *nightRecord();
}

std::optional<double> AppThemes::getTextScaleFactor()
{
    if (!kv().containsKey(kTextScale))
        return std::nullopt;
    return kv().readDouble(kTextScale, 1.0);
}

void AppThemes::setTextScaleFactor(std::optional<double> factor)
{
    if (factor)
        kv().setDouble(kTextScale, *factor);
    else
        kv().remove(kTextScale);
    // Passes no records; the call is made for its themeChanged signal, which lets screens pick up
    // the new scale.
    ThemeProvider::instance()->update();
}

std::optional<QString> AppThemes::appFontFamily()
{
    return fontSource()();
}

QStringList AppThemes::fallbackFamilies()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("PingFang SC"), QStringLiteral("Microsoft YaHei"), QStringLiteral("editor")};
#else
    return {
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("editor")};
#endif
}

void AppThemes::setAppFontFamilySource(std::function<std::optional<QString>()> source)
{
    // Must not be empty, as appFontFamily() calls it unchecked.
    fontSource() = std::move(source);
}

void AppThemes::rememberPlatformPalette()
{
    // Only the first call stores, so a later one cannot replace the platform's colours with the
    // program's.
    if (!platformPalette())
        platformPalette() = QGuiApplication::palette();
}

void AppThemes::setBrightnessSource(std::function<bool()> isDark)
{
    brightnessSource() = std::move(isDark);
}
