/*
 * Paints the saturation and value area for one hue and turns mouse positions into points on it.
 * The mouse handlers only report; the marker moves when setPosition is called with the new point,
 * which also repaints.
 */
#include "palette_picker.h"

#include "font_color_mix.h"
#include "picker_painting.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

PalettePicker::PalettePicker(std::function<void(QPointF)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged))
{
    setFixedHeight(160);
    setCursor(Qt::CrossCursor);
}

void PalettePicker::setPosition(QPointF position, double hue)
{
    _position = position;
    _hue = hue;
    update();
}

QPointF PalettePicker::markerCentre() const
{
    const double x = std::clamp(_position.x(), 0.0, 1.0);
    // Widget y grows downwards while value grows upwards, so it is flipped: value 0.8 at height
    // 160 puts the marker at y 32.
    const double y = 1 - std::clamp(_position.y(), 0.0, 1.0);
    return QPointF(width() * x, height() * y);
}

void PalettePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    QLinearGradient across(0, 0, width(), 0);
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, FontColorMix::fromHsv(_hue, 1, 1));
    painter.fillRect(rect(), across);
    // Black laid over the white-to-hue gradient scales it by the value: halfway down, the colours
    // have half their brightness.
    QLinearGradient down(0, 0, 0, height());
    down.setColorAt(0, Qt::transparent);
    down.setColorAt(1, Qt::black);
    painter.fillRect(rect(), down);
    // Lifted before the ring is drawn, so the rounded corners do not cut into a marker near them.
    painter.setClipping(false);
    PickerPainting::paintRing(painter, markerCentre(), 12);
}

void PalettePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        report(event->position());
}

void PalettePicker::mouseMoveEvent(QMouseEvent *event)
{
    // A move event has no button of its own, so the held ones are tested.
    if (event->buttons() & Qt::LeftButton)
        report(event->position());
}

void PalettePicker::report(QPointF local)
{
    // Also keeps the divisions below from running on an empty widget.
    if (width() <= 0 || height() <= 0 || !_onChanged)
        return;
    // A drag goes on outside the widget, where positions are negative or too large; clamping holds
    // the point at the edge.
    const double x = std::clamp(local.x() / width(), 0.0, 1.0);
    const double y = 1 - std::clamp(local.y() / height(), 0.0, 1.0);
    _onChanged(QPointF(x, y));
}
