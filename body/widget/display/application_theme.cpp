/*
 * Hands the current theme's palette and body font to QApplication, once or again at each theme
 * switch through ThemeProvider.
 */
#include "widget/display/application_theme.h"

#include "tool/theme/app_themes.h"
#include "tool/theme/theme_palette.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

#include <QApplication>

namespace ApplicationTheme {

void apply()
{
    const ThemeRecord &theme = themes::current();
    QApplication::setPalette(themePalette(theme));
    QFont font = theme.text.generalBodyText1.font();
    font.setWeight(QFont::Normal);
    // Without a factor the theme's size stands; 14 pixels at 1.25 give 17.5, rounded to 18.
    if (const auto factor = AppThemes::getTextScaleFactor())
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * *factor)));
    QApplication::setFont(font);
}

void follow(QObject *owner)
{
    ThemeProvider::follow(owner, [] { apply(); });
}

} // namespace ApplicationTheme
