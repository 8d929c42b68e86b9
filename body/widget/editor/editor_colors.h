#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include <optional>

// The colours the editor draws with; set from the current theme in one call.
struct EditorColors
{
    // A shadow under the text: its colour, how far it spreads and where it falls.
    struct TextShadow
    {
        QColor color;
        qreal blurRadius = 0;
        QPointF offset;

        bool operator==(const TextShadow &) const = default;
    };

    QColor text = QColor::fromRgba(0xFF242A39);
    QColor hint = QColor::fromRgba(0x26242A39);
    QColor cursor = QColor::fromRgba(0xFF45D193);
    QColor selection = QColor::fromRgba(0x4A45D193);
    // Markup colours green, blue, orange, yellow.
    QList<QColor> markup {QColor::fromRgba(0xFF45D193), QColor::fromRgba(0xFF007AFD),
        QColor::fromRgba(0xFFFF7951), QColor::fromRgba(0xFFFFB400)};
    QColor gridLine = QColor::fromRgba(0x30242A39);
    QColor background = QColor(Qt::transparent);
    std::optional<TextShadow> shadow;

    bool operator==(const EditorColors &) const = default;

    // The colours of the current theme: its text colour, its hint (the text colour, faint), its caret,
    // selection and markup colours.
    static EditorColors ofTheme();
};
