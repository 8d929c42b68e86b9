/*
 * Carries one theme's font family and colours as plain values. build() in theme_modes.cpp fills
 * the colours by position from a table, so one added here stays an invalid QColor until that table
 * and its pointer list include it.
 */
#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The program's own colour set of one theme, in field order.
struct AppThemeData
{
    std::optional<QString> fontFamily;
    QColor colorLight;
    QColor colorIconActivate;
    QColor colorIconInactivate;
    QColor colorIconSelect;
    QColor colorIconSilence;
    QColor colorBtnActivate;
    QColor colorBtnInactivate;
    QColor colorBtnSelect;
    QColor colorWarn;
    QColor colorError;
    QColor colorDivider;
    QColor colorDialogDivider;
    QColor colorDialogBtn;
    QColor colorDialogText;
    QColor colorSwitchInactive;
    QColor colorCalenderBlue;
    QColor colorCalenderBtn;
    QColor colorCustomShortcutBg;
    QColor colorMarkGreen;
    QColor colorMarkBlue;
    QColor colorMarkOrange;
    QColor colorMarkYellow;
};
