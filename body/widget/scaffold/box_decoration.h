#pragma once

#include <QColor>
#include <QPointF>

#include <optional>

class QPainter;
class QRectF;

// A filled rounded box with one shadow, as panels and cards draw it.
struct BoxDecoration
{
    QColor color;
    qreal radius = 0;
    QColor shadowColor;
    QPointF shadowOffset;
    qreal shadowBlur = 0;

    void paint(QPainter &painter, const QRectF &rect) const;
};

// Dialog panels: background colour (theme background when none), radius 6 when none, shadow 0x33000000
// offset (0, 8) blur 40.
BoxDecoration dialogDecoration(
    std::optional<QColor> color = std::nullopt, std::optional<qreal> radius = std::nullopt);
// Cards: theme background, radius 12 when none, shadow 0x141D1F4B offset (0, 4) blur 12.
BoxDecoration cardShadow(std::optional<qreal> radius = std::nullopt);
