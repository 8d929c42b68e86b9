/*
 * Treats every theme id other than "night" as day, so it switches to night.
 */
#include "write_switch_night.h"

#include "tool/theme/app_themes.h"

QCoro::Task<void> WriteSwitchNight::runDirect()
{
    const bool night = AppThemes::themeId() == QStringLiteral("night");
    AppThemes::setThemeMode(night ? QStringLiteral("day") : QStringLiteral("night"));
    co_return;
}
