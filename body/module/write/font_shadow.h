#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

// The editor's text shadow, stored as "mode:opacity:blur:dx:dy" (1:0.3:6.0:1.0:1.0).
struct FontShadow
{
    // Colour of the shadow: 1 the content colour, 2 the theme's primary colour, 3 black, else white.
    int mode = 1;
    double opacity = 0.3;
    double blur = 6;
    double dx = 1;
    double dy = 1;

    // What the editor draws.
    struct Shadow
    {
        QColor color;
        double blurRadius = 0;
        QPointF offset;
    };

    // Fewer than five parts or a part that is not a number reads as the default shadow.
    static FontShadow fromString(const QString &text);
    QString toString() const;
    Shadow getShadow(const QColor &contentColor) const;

    bool operator==(const FontShadow &) const = default;
};
