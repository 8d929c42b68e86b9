#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>

// The drawing the colour pickers share.
namespace PickerPainting {

// The marker of the palette and the sliders' thumb: a 6-wide ring of 60 % grey under a 4-wide
// white ring.
void paintRing(QPainter &painter, QPointF centre, qreal radius);
// The opacity track: squares of half the height, alternately at the top and the bottom, in black at
// 12 % opacity, covered by a gradient from transparent to grey.
void paintAlphaTrack(QPainter &painter, const QRectF &rect);

} // namespace PickerPainting
