#pragma once

#include "tool/theme/text_style.h"

#include <QColor>
#include <QLabel>

// Gives a label the font of the text style and the colour (the theme getters are read by the caller).
inline void styleLabel(QLabel *label, const TextStyle &text, const QColor &color)
{
    if (!label)
        return;
    label->setFont(text.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
