#pragma once

#include "tool/theme/app_theme_data.h"
#include "tool/theme/text_style.h"

#include <QColor>
#include <QString>

// The toolkit-level values of one theme.
struct ToolkitThemeData
{
    QColor primary;
    QColor background;
    QColor background2;
    QColor dialogBackground;
    QColor disabled;
    QColor cursor;
    QColor selection;
    QColor selectionHandle;
    QColor iconColor;
    QColor hintColor;
    QColor hoverColor;
    bool dark = false;
};

// The primary text styles of one theme.
struct ThemeTextStyles
{
    TextStyle headline1, headline2, headline3, headline4, headline5, headline6;
    TextStyle subtitle1, subtitle2;
    TextStyle bodyText1;
    TextStyle bodyText2;
    TextStyle caption, button, overline;
    // The general style behind bodyText1 for controls without an explicit style.
    TextStyle generalBodyText1;
    TextStyle hint;
};

// One named theme: "day" or "night".
struct ThemeRecord
{
    QString id;
    ToolkitThemeData data;
    ThemeTextStyles text;
    AppThemeData app;
};

// Builders of the two themes; the application font family is read when they run.
ThemeRecord themeDay();
ThemeRecord themeNight();
