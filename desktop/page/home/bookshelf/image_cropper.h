#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>

// The picture fitted into the view with a crop frame the user drags to move and resizes by its
// corner handle or the wheel; the frame keeps the given width : height (free without one) and
// starts at 80 % of the picture, centred. A circle frame is drawn round.
class ImageCropper : public QWidget
{
    Q_OBJECT

public:
    ImageCropper(QImage image, std::optional<QSize> aspectRatio, bool circle, QWidget *parent = nullptr);

    // The frame in picture pixels.
    QRect cropRect() const { return _frame.toAlignedRect().intersected(_image.rect()); }
    // Moves or resizes the frame (picture pixels); it is kept inside the picture and to its ratio.
    void setFrame(QRectF frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Where the picture lies in the view, and the factor from picture to view.
    QRectF pictureRect() const;
    qreal scale() const;
    QRectF frameInView() const;
    QRectF handleInView() const;

    QImage _image;
    std::optional<qreal> _ratio;
    bool _circle;
    QRectF _frame;
    enum class Drag { none, move, resize } _drag = Drag::none;
    QPointF _dragFrom;
    QRectF _frameFrom;
};
