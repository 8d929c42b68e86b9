#pragma once

#include <QLabel>

// A text of the proof-reading panel in the given pixel size.
inline QLabel *correctLabel(QWidget *parent, int pixels)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}
