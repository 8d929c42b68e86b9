#include "widget/display/outline_frame.h"

#include <QPainter>

#include <utility>

OutlineFrame::OutlineFrame(std::function<QColor()> colour, qreal radius, QWidget *parent)
    : QFrame(parent)
    , _colour(std::move(colour))
    , _radius(radius)
{ }

void OutlineFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_colour(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, so the one-pixel line covers whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}
