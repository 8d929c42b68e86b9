#pragma once

#include "tool/theme/theme_record.h"

#include <QColor>
#include <QString>

#include <optional>

// Getters of the current theme: colours, text styles and theme pictures. Plain reads of the record
// the theme provider holds as current.
namespace themes {

const ThemeRecord &current();
// The toolkit data of the current theme, or of the day theme when `day` is true.
const ToolkitThemeData &themeData(bool day = false);
const AppThemeData &appThemeData();
QString currentId();

QColor colorPrimary();
QColor colorBackground(bool day = false);
QColor colorBackground2();
QColor colorDialogBackground();
QColor colorTextDisable();
QColor colorText();
QColor colorHover();

QColor colorLight();
QColor colorIconActivate();
QColor colorIconInactivate();
QColor colorIconSelect();
QColor colorIconSilence();
QColor colorBtnActivate();
QColor colorBtnInactivate();
QColor colorBtnSelect();
QColor colorWarn();
QColor colorError();
QColor colorDivider();
QColor colorDialogDivider();
QColor colorDialogBtn();
QColor colorDialogText();
QColor colorSwitchInactive();
QColor colorCalenderBlue();
QColor colorCalenderBtn();
QColor colorCustomShortcutBg();

const TextStyle &headline1();
const TextStyle &headline2();
const TextStyle &headline3();
const TextStyle &headline4();
const TextStyle &headline5();
const TextStyle &headline6();
const TextStyle &subtitle1();
const TextStyle &subtitle2();
const TextStyle &bodyText1();
const TextStyle &caption();
const TextStyle &button();
const TextStyle &overline();

// Asset paths ("assets/images/...").
QString pngImage(const QString &name);
QString jpgImage(const QString &name);
// Theme-dependent artwork: name + "_" + theme id + "." + suffix.
QString image(const QString &name, const QString &suffix = QStringLiteral("webp"));
QString assetImage(const QString &name);

// Night: the colour at opacity 0.65 over the background; day: unchanged.
QColor colorLayer(const QColor &color);
// The veil that night pictures get (none by day).
std::optional<QColor> imageVeil();

} // namespace themes
