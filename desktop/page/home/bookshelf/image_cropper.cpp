/*
 * Lets the user place a crop frame on a picture by dragging it, pulling its corner handle or
 * turning the wheel. The frame is kept in image pixels, so resizing the widget changes only how it
 * is drawn; pictureRect() and scale() map between the two. Every change of the frame goes through
 * setFrame(), which applies the limits and asks for a repaint.
 */
#include "image_cropper.h"

#include "tool/theme/themes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {

constexpr qreal handleSize = 14;
constexpr qreal minFrame = 16;

} // namespace

ImageCropper::ImageCropper(QImage image, std::optional<QSize> aspectRatio, bool circle, QWidget *parent)
    : QWidget(parent)
    , _image(std::move(image))
    , _circle(circle)
{
    if (aspectRatio && aspectRatio->width() > 0 && aspectRatio->height() > 0)
        _ratio = qreal(aspectRatio->width()) / aspectRatio->height();
    QSizeF size = QSizeF(_image.size()) * 0.8;
    // The first frame fits in 80% of the picture: for 1000 x 500 and a ratio of 1:1 the limit is
    // 800 x 400, so the frame is 400 x 400 at (300, 50).
    if (_ratio)
        size = QSizeF(*_ratio, 1).scaled(size, Qt::KeepAspectRatio);
    setFrame(QRectF(QPointF(_image.width() - size.width(), _image.height() - size.height()) / 2, size));
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
}

void ImageCropper::setFrame(QRectF frame)
{
    const QSizeF bounds = _image.size();
    QSizeF size = frame.size().boundedTo(bounds);
    size = size.expandedTo(QSizeF(qMin(minFrame, bounds.width()), qMin(minFrame, bounds.height())));
    // The ratio is fitted inside the limited size, so this step can only shrink a side and the
    // frame still fits the picture: 300 x 200 at 1:1 becomes 200 x 200.
    if (_ratio)
        size = QSizeF(*_ratio, 1).scaled(size, Qt::KeepAspectRatio);
    QPointF at = frame.topLeft();
    // The position is limited after the size is final, so the upper limit is not below 0 and a
    // frame pushed past an edge stops there at full size.
    at.setX(qBound<qreal>(0, at.x(), bounds.width() - size.width()));
    at.setY(qBound<qreal>(0, at.y(), bounds.height() - size.height()));
    _frame = QRectF(at, size);
    update();
}

QRectF ImageCropper::pictureRect() const
{
    // A 1000 x 500 picture in a 300 x 296 widget is drawn 300 x 150 at (0, 73), which makes the
    // scale 0.3.
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF(width() - fitted.width(), height() - fitted.height()) / 2, fitted);
}

qreal ImageCropper::scale() const
{
    return _image.width() > 0 ? pictureRect().width() / _image.width() : 1;
}

QRectF ImageCropper::frameInView() const
{
    const QRectF picture = pictureRect();
    const qreal factor = scale();
    return QRectF(picture.topLeft() + _frame.topLeft() * factor, _frame.size() * factor);
}

QRectF ImageCropper::handleInView() const
{
    const QRectF frame = frameInView();
    return QRectF(frame.bottomRight() - QPointF(handleSize, handleSize), QSizeF(handleSize, handleSize));
}

void ImageCropper::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), themes::colorDialogBackground());
    painter.drawImage(pictureRect(), _image);
    const QRectF frame = frameInView();
    QPainterPath outside;
    outside.addRect(pictureRect());
    QPainterPath inside;
    if (_circle)
        inside.addEllipse(frame);
    else
        inside.addRect(frame);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 120));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inside);
    painter.fillRect(handleInView(), Qt::white);
}

void ImageCropper::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // The handle lies over the frame's corner, so it is tested first; otherwise a press on it
    // would start a move.
    if (handleInView().contains(at))
        _drag = Drag::resize;
    else if (frameInView().contains(at))
        _drag = Drag::move;
    else
        _drag = Drag::none;
    _dragFrom = at;
    _frameFrom = _frame;
}

void ImageCropper::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (_drag == Drag::none) {
        setCursor(handleInView().contains(at) ? Qt::SizeFDiagCursor
                : frameInView().contains(at)  ? Qt::SizeAllCursor
                                              : Qt::ArrowCursor);
        return;
    }
    // Converts widget distance to image pixels: at a scale of 0.3, a drag of 30 moves the frame by
    // 100.
    const QPointF delta = (at - _dragFrom) / scale();
    // Each step is worked out from the frame at the press, not from the last step, so limits met
    // on the way do not add up and dragging back restores the frame.
    if (_drag == Drag::move)
        setFrame(_frameFrom.translated(delta));
    else
        setFrame(QRectF(_frameFrom.topLeft(), _frameFrom.size() + QSizeF(delta.x(), delta.y())));
}

void ImageCropper::mouseReleaseEvent(QMouseEvent *)
{
    _drag = Drag::none;
}

void ImageCropper::wheelEvent(QWheelEvent *event)
{
    const qreal factor = event->angleDelta().y() > 0 ? 1.05 : 0.95;
    const QPointF centre = _frame.center();
    const QSizeF size = _frame.size() * factor;
    // Scales about the frame's centre; near an edge setFrame() shifts the result back into the
    // picture.
    setFrame(QRectF(centre - QPointF(size.width(), size.height()) / 2, size));
}
