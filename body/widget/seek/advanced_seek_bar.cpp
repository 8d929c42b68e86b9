/*
 * Paints a slider and turns mouse drags into values held by a SeekController. A press is just
 * remembered; once the pointer has moved past the slop, moveTo() writes the fraction to the
 * controller, reports the percentage and repaints. A release goes through finish(), which reports
 * the controller's value without changing it. Painting reads the position back from the
 * controller, so the widget keeps no second copy of the value.
 */
#include "widget/seek/advanced_seek_bar.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Horizontal movement (logical pixels) that turns a press into a drag.
constexpr qreal kDragSlop = 2.0;

} // namespace

// _own is declared before _controller and so is initialised first; the fallback to _own.get()
// depends on that order. A controller passed in is not owned and has to outlive the bar.
AdvancedSeekBar::AdvancedSeekBar(Style style, SeekController *controller, std::function<void(int)> onProgress,
    std::function<void(int)> seekBarFinished, QWidget *parent)
    : QWidget(parent)
    , _style(std::move(style))
    , _own(controller ? nullptr : std::make_unique<SeekController>())
    , _controller(controller ? controller : _own.get())
    , _onProgress(std::move(onProgress))
    , _seekBarFinished(std::move(seekBarFinished))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void AdvancedSeekBar::setStyle(const Style &style)
{
    _style = style;
    // The size hints follow the thumb's diameter, so a new style can change the room the layout
    // should give.
    updateGeometry();
    update();
}

void AdvancedSeekBar::setCallbacks(
    std::function<void(int)> onProgress, std::function<void(int)> seekBarFinished)
{
    _onProgress = std::move(onProgress);
    _seekBarFinished = std::move(seekBarFinished);
}

qreal AdvancedSeekBar::barWidth() const
{
    // With the default thumb size of 16 the diameter is 17 and the bar 8.5 wide.
    return _style.barHeight > 0 ? _style.barHeight : thumbDiameter() / 2;
}

QSize AdvancedSeekBar::sizeHint() const
{
    return QSize(qCeil(thumbDiameter() * 4), qCeil(thumbDiameter() * 2));
}

QSize AdvancedSeekBar::minimumSizeHint() const
{
    return QSize(qCeil(thumbDiameter()), 0);
}

void AdvancedSeekBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal y = height() / 2.0;
    // The thumb's centre, not its edge, marks the value: a fraction of 0.25 on a 300 wide bar lies
    // at 75.
    const qreal x = _controller->fraction() * w;
    QPen bar(_style.barColor, barWidth(), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(bar);
    painter.drawLine(QPointF(0, y), QPointF(w, y));
    bar.setColor(_style.progressColor);
    painter.setPen(bar);
    painter.drawLine(QPointF(0, y), QPointF(x, y));
    const qreal radius = thumbDiameter() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(_style.thumbColor);
    painter.drawEllipse(QPointF(x, y), radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(0x1A000000), 1.2));
    painter.drawEllipse(QPointF(x, y), radius, radius);
}

void AdvancedSeekBar::moveTo(qreal x, SeekBarDragState state)
{
    const qreal w = width();
    // A drag can leave the widget while the mouse is held, so x is limited first: 250 on a 200
    // wide bar gives 1. A width of 0 gives 0 instead of a division by zero.
    _controller->setFraction(w > 0 ? qBound(0.0, x, w) / w : 0.0);
    _dragState = state;
    if (_onProgress)
        _onProgress(_controller->getProgress());
    update();
}

void AdvancedSeekBar::finish()
{
    // Set before the callback, so that a callback reading dragState() already sees the finished
    // state.
    _dragState = SeekBarDragState::finish;
    if (_seekBarFinished)
        _seekBarFinished(_controller->getProgress());
    update();
}

void AdvancedSeekBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _dragging = false;
    _pressX = event->position().x();
    event->accept();
}

void AdvancedSeekBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressed)
        return;
    const qreal x = event->position().x();
    if (!_dragging) {
        // Below 2 pixels the press still counts as a click and the value stays. The move that
        // crosses this distance puts the thumb under the pointer itself, not at an offset from
        // where it was pressed.
        if (qAbs(x - _pressX) < kDragSlop)
            return;
        _dragging = true;
        moveTo(x, SeekBarDragState::start);
        return;
    }
    moveTo(x, SeekBarDragState::progress);
}

void AdvancedSeekBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button in the middle of a drag leaves the drag running.
    if (!_pressed || event->button() != Qt::LeftButton)
        return;
    _pressed = false;
    _dragging = false;
    // The end of a drag and a press released without one both finish.
    finish();
}
