/*
 * Holds stateless drawing helpers that work on the caller's painter and restore its state before
 * they return.
 */
#include "picker_painting.h"

#include <QLinearGradient>

namespace PickerPainting {

void paintRing(QPainter &painter, QPointF centre, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QColor grey(Qt::gray);
    grey.setAlphaF(0.6f);
    // Both strokes share one radius, so the wider grey shows as a rim of 1 on either side of the
    // white: at radius 12, grey covers 9 to 15 and white 10 to 14.
    painter.setPen(QPen(grey, 6));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void paintAlphaTrack(QPainter &painter, const QRectF &rect)
{
    painter.save();
    const qreal side = rect.height() / 2;
    // With no height the step would be 0 and the loop would never end.
    if (side > 0) {
        int step = 0;
        for (qreal x = 0; x < rect.width(); x += side, ++step) {
            const qreal y = step % 2 == 0 ? 0 : side;
            painter.fillRect(
                QRectF(rect.left() + x, rect.top() + y, side, side), QColor::fromRgba(0x1F000000));
        }
    }
    QLinearGradient cover(rect.topLeft(), rect.topRight());
    cover.setColorAt(0, Qt::transparent);
    cover.setColorAt(1, Qt::gray);
    painter.fillRect(rect, cover);
    painter.restore();
}

} // namespace PickerPainting
