/*
 * Paints a horizontal track with a ring on it and turns left-button drags into values for a
 * callback. A drag does not store anything here: the receiver has to pass the value back through
 * setValue, which repaints without calling the callback, so the two cannot loop.
 */
#include "slider_picker.h"

#include "picker_painting.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainterPath>

#include <algorithm>

SliderPicker::SliderPicker(
    double max, QList<QColor> trackColors, std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _max(max)
    , _colors(std::move(trackColors))
    , _onChanged(std::move(onChanged))
{
    setFixedHeight(22);
}

SliderPicker::SliderPicker(
    double max, TrackPainter trackPainter, std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _max(max)
    , _painter(std::move(trackPainter))
    , _onChanged(std::move(onChanged))
{
    setFixedHeight(22);
}

void SliderPicker::setValue(double value)
{
    _value = value;
    update();
}

QRectF SliderPicker::trackRect() const
{
    return QRectF(0, height() / 2.0 - 8, width(), 16);
}

QPointF SliderPicker::thumbCentre() const
{
    // The centre runs from 8 to width - 8, which keeps the ring of radius 8 inside the widget.
    // With width 216, max 360 and value 180: 200 * 0.5 + 8 = 108.
    const double ratio = _max > 0 ? std::clamp(_value / _max, 0.0, 1.0) : 0.0;
    return QPointF((width() - 16) * ratio + 8, height() / 2.0);
}

void SliderPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    QPainterPath clip;
    clip.addRoundedRect(track, 20, 20);
    painter.save();
    painter.setClipPath(clip);
    if (_painter) {
        _painter(painter, track);
    } else if (!_colors.isEmpty()) {
        QLinearGradient gradient(track.topLeft(), track.topRight());
        // Stops are spread evenly, three colours at 0, 0.5 and 1; a single colour sits at 0, which
        // avoids dividing by zero.
        for (int i = 0; i < _colors.size(); ++i)
            gradient.setColorAt(_colors.size() == 1 ? 0 : double(i) / (_colors.size() - 1), _colors.at(i));
        painter.fillRect(track, gradient);
    }
    // Drops the track's clip, so the ring is not cut by it.
    painter.restore();
    PickerPainting::paintRing(painter, thumbCentre(), 8);
}

void SliderPicker::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || width() <= 0 || !_onChanged)
        return;
    const double ratio = event->position().x() / width();
    _onChanged(std::clamp(ratio * _max, 0.0, _max));
}
