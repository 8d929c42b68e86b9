#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include <optional>

// A text style of the theme: family list, size, weight, colour and optional line height factor.
struct TextStyle
{
    QStringList families;
    qreal size = 14;
    int weight = 700;
    QColor color;
    std::optional<qreal> height;

    TextStyle copyWith(std::optional<qreal> newSize = std::nullopt,
        std::optional<QColor> newColor = std::nullopt, std::optional<int> newWeight = std::nullopt,
        std::optional<qreal> newHeight = std::nullopt) const
    {
        TextStyle style = *this;
        if (newSize)
            style.size = *newSize;
        if (newColor)
            style.color = *newColor;
        if (newWeight)
            style.weight = *newWeight;
        if (newHeight)
            style.height = newHeight;
        return style;
    }

    // A font of the style's families, pixel size and weight.
    QFont font() const
    {
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(qMax(1, qRound(size)));
        font.setWeight(static_cast<QFont::Weight>(weight));
        return font;
    }
};
