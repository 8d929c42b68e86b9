/*
 * Fixes the input frame's height, sets its cursors, forwards Enter and keeps the theme's style
 * applied.
 */
#include "widget/input/input_box.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

InputBox::InputBox(BoxOptions options, QWidget *parent)
    : InputFrame(std::move(options.input), nullptr, parent)
    , _fontSize(options.fontSize)
{
    setFixedHeight(40);
    // options.input has been moved from, so the enabled state is read through the base class.
    if (isInputEnabled())
        setCursor(Qt::IBeamCursor);
    else
        field()->setCursor(Qt::ArrowCursor);
    // Only options.input was moved, so this member is still intact.
    if (options.onEditingComplete)
        connect(field(), &QLineEdit::returnPressed, this, std::move(options.onEditingComplete));
    applyTheme();
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { applyTheme(); });
}

void InputBox::applyTheme()
{
    const TextStyle style = themes::headline6().copyWith(_fontSize);
    QColor hint = themes::colorText();
    hint.setAlphaF(0.13);
    styleField(style.font(), style.color, hint);
}
