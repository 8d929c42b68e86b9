/*
 * Paints a rounded box over its layered shadow and supplies the ready-made values for dialogs and
 * cards.
 */
#include "widget/scaffold/box_decoration.h"

#include "tool/theme/themes.h"

#include <QPainter>
#include <QPainterPath>

void BoxDecoration::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shadowColor.alpha() > 0 && shadowBlur > 0) {
        // A soft shadow approximated by a few widening, fading rounded boxes.
        const int steps = 6;
        for (int i = steps; i >= 1; --i) {
            // Runs from the widest box inwards: with blur 40 the boxes grow by 20 at i = 6 and by
            // about 3.3 at i = 1, so their overlap darkens towards the panel.
            const qreal spread = shadowBlur / 2 * i / steps;
            QColor c = shadowColor;
            // With normal blending, six layers of a sixth of the alpha never add up to more than
            // the shadow colour's own alpha.
            c.setAlphaF(shadowColor.alphaF() / steps);
            QPainterPath path;
            path.addRoundedRect(rect.translated(shadowOffset).adjusted(-spread, -spread, spread, spread),
                radius + spread, radius + spread);
            painter.fillPath(path, c);
        }
    }
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
    painter.restore();
}

BoxDecoration dialogDecoration(std::optional<QColor> color, std::optional<qreal> radius)
{
    // The values follow the member order of BoxDecoration.
    return {color.value_or(themes::colorBackground()), radius.value_or(6), QColor::fromRgba(0x33000000),
        QPointF(0, 8), 40};
}

BoxDecoration cardShadow(std::optional<qreal> radius)
{
    return {themes::colorBackground(), radius.value_or(12), QColor::fromRgba(0x141D1F4B), QPointF(0, 4), 12};
}
