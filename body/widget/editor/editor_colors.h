#pragma once

#include <QColor>
#include <QList>

// The colours the editor draws with; set from the current theme in one call.
struct EditorColors
{
    QColor text = QColor(0xFF242A39);
    QColor hint = QColor(0x26242A39);
    QColor cursor = QColor(0xFF45D193);
    QColor selection = QColor(0x4A45D193);
    // Markup colours green, blue, orange, yellow.
    QList<QColor> markup {QColor(0xFF45D193), QColor(0xFF007AFD), QColor(0xFFFF7951), QColor(0xFFFFB400)};
    QColor gridLine = QColor(0x30242A39);
    QColor background = QColor(Qt::transparent);

    static EditorColors night()
    {
        EditorColors c;
        c.text = QColor(0xFFD0D3DA);
        c.hint = QColor(0x40D0D3DA);
        c.markup = {QColor(0xFF309166), QColor(0xFF0361C6), QColor(0xFFBD5D40), QColor(0xFFBD880A)};
        return c;
    }
};
