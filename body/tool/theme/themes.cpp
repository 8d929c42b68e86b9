/*
 * Turns the current theme record into single colours, text styles and picture paths. Theme reads
 * go through current(), except that a `day` argument of true takes the fixed day theme instead;
 * the getters then pick one field from the record's data, app or text part. Nothing is cached
 * here, and colours come back by value, so a colour kept across a theme change stays the old one.
 * The picture helpers only build path strings and do not check that a file exists.
 */
#include "tool/theme/themes.h"

#include "tool/theme/app_themes.h"
#include "tool/theme/theme_provider.h"

namespace themes {

const ThemeRecord &current()
{
    return ThemeProvider::instance()->current();
}

// Only this function and colorBackground() can look past the current theme; appThemeData() has no
// day switch, so the app colours follow the current theme.
const ToolkitThemeData &themeData(bool day)
{
    return day ? AppThemes::day().data : current().data;
}

const AppThemeData &appThemeData()
{
    return current().app;
}

// The id becomes part of the file names in image() and is compared with "night" in colorLayer()
// and imageVeil(), so renaming an id affects all three.
QString currentId()
{
    return current().id;
}

QColor colorPrimary()
{
    return current().data.primary;
}
QColor colorBackground(bool day)
{
    return themeData(day).background;
}
QColor colorBackground2()
{
    return current().data.background2;
}
QColor colorDialogBackground()
{
    return current().data.dialogBackground;
}
QColor colorTextDisable()
{
    return current().data.disabled;
}
// Shares the colour of headline1, so changing that style changes the general text colour too.
QColor colorText()
{
    return current().text.headline1.color;
}
QColor colorHover()
{
    return current().data.hoverColor;
}

QColor colorLight()
{
    return appThemeData().colorLight;
}
QColor colorIconActivate()
{
    return appThemeData().colorIconActivate;
}
QColor colorIconInactivate()
{
    return appThemeData().colorIconInactivate;
}
QColor colorIconSelect()
{
    return appThemeData().colorIconSelect;
}
QColor colorIconSilence()
{
    return appThemeData().colorIconSilence;
}
QColor colorBtnActivate()
{
    return appThemeData().colorBtnActivate;
}
QColor colorBtnInactivate()
{
    return appThemeData().colorBtnInactivate;
}
QColor colorBtnSelect()
{
    return appThemeData().colorBtnSelect;
}
QColor colorWarn()
{
    return appThemeData().colorWarn;
}
QColor colorError()
{
    return appThemeData().colorError;
}
QColor colorDivider()
{
    return appThemeData().colorDivider;
}
QColor colorDialogDivider()
{
    return appThemeData().colorDialogDivider;
}
QColor colorDialogBtn()
{
    return appThemeData().colorDialogBtn;
}
QColor colorDialogText()
{
    return appThemeData().colorDialogText;
}
QColor colorSwitchInactive()
{
    return appThemeData().colorSwitchInactive;
}
QColor colorCalenderBlue()
{
    return appThemeData().colorCalenderBlue;
}
QColor colorCalenderBtn()
{
    return appThemeData().colorCalenderBtn;
}
QColor colorCustomShortcutBg()
{
    return appThemeData().colorCustomShortcutBg;
}

const TextStyle &headline1()
{
    return current().text.headline1;
}
const TextStyle &headline2()
{
    return current().text.headline2;
}
const TextStyle &headline3()
{
    return current().text.headline3;
}
const TextStyle &headline4()
{
    return current().text.headline4;
}
const TextStyle &headline5()
{
    return current().text.headline5;
}
const TextStyle &headline6()
{
    return current().text.headline6;
}
const TextStyle &subtitle1()
{
    return current().text.subtitle1;
}
const TextStyle &subtitle2()
{
    return current().text.subtitle2;
}
const TextStyle &bodyText1()
{
    return current().text.bodyText1;
}
const TextStyle &caption()
{
    return current().text.caption;
}
const TextStyle &button()
{
    return current().text.button;
}
const TextStyle &overline()
{
    return current().text.overline;
}

QString pngImage(const QString &name)
{
    return QStringLiteral("assets/images/") + name + QStringLiteral(".png");
}

QString jpgImage(const QString &name)
{
    return QStringLiteral("assets/images/") + name + QStringLiteral(".jpg");
}

// With the id "night", image("cover", "webp") gives "assets/images/cover_night.webp", so themed
// artwork needs one file for each theme id.
QString image(const QString &name, const QString &suffix)
{
    return QStringLiteral("assets/images/") + name + QLatin1Char('_') + currentId() + QLatin1Char('.')
        + suffix;
}

// Keeps the theme id in the name, whereas pngImage() leaves it out.
QString assetImage(const QString &name)
{
    return image(name, QStringLiteral("png"));
}

QColor colorLayer(const QColor &color)
{
    if (currentId() != QLatin1String("night"))
        return color;
    const QColor below = colorBackground();
    // The colour's own alpha scales the 0.65: an alpha of 0.5 gives a weight of 0.325.
    const qreal a = 0.65 * color.alphaF();
    auto mix = [a](qreal top, qreal bottom) { return top * a + bottom * (1 - a); };
    // A channel of 1.0 over 0.2 at weight 0.65 becomes 0.65 + 0.07 = 0.72. The result is opaque
    // because the background is already mixed in.
    return QColor::fromRgbF(mix(color.redF(), below.redF()), mix(color.greenF(), below.greenF()),
        mix(color.blueF(), below.blueF()), 1.0);
}

std::optional<QColor> imageVeil()
{
    // fromRgba() keeps the alpha byte at the top of the value: black at 0x6D, which is 109 of 255
    // or about 43 % opacity.
    if (currentId() == QLatin1String("night"))
        return QColor::fromRgba(0x6D000000);
    return std::nullopt;
}

} // namespace themes
