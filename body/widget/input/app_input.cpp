/*
 * Dresses the shared input frame in the theme's overline style and restyles it at each theme
 * change.
 */
#include "widget/input/app_input.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

AppInput::AppInput(Options options, AppFocusNode *focusNode, QWidget *parent)
    : InputFrame(std::move(options), focusNode, parent)
{
    setCursor(Qt::IBeamCursor);
    applyTheme();
    // With this as context, the connection ends with the widget.
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { applyTheme(); });
}

void AppInput::applyTheme()
{
    const TextStyle style = themes::overline();
    QColor hint = themes::colorText();
    hint.setAlphaF(0.13);
    styleField(style.font(), style.color, hint);
}
