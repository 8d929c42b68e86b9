/*
 * Draws a decoration in layers: the fill colour, then the fitted picture, then the veil. Setting a
 * background asks the shared picture store for the file, which starts a decode if needed; the
 * store's signal then updates the widget, and the next paint fits the picture and keeps the result
 * under its path and size. Until a fit exists, painting falls back to the plain fill.
 */
#include "desktop/page/home/write/background/write_background_painter.h"

#include "desktop/page/home/write/background/write_background_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// The part of the picture that covers the size, centred, scaled to it.
QPixmap coverFit(const QImage &image, QSize size, qreal ratio)
{
    // Worked out in device pixels so the picture stays sharp on scaled screens: 500x400 at ratio 2
    // gives 1000x800. A 3000x2000 picture then scales to 1200x800, and the crop below takes 100
    // pixels off the left and the right.
    const QSize target = (QSizeF(size) * ratio).toSize();
    const QSize scaled = image.size().scaled(target, Qt::KeepAspectRatioByExpanding);
    const QImage fitted = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .copy((scaled.width() - target.width()) / 2,
                                  (scaled.height() - target.height()) / 2, target.width(), target.height());
    QPixmap pixmap = QPixmap::fromImage(fitted);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

WriteBackgroundPainter::WriteBackgroundPainter(QWidget *widget)
    : _widget(widget)
{
    // The widget is the context, so the link ends with it; the lambda also uses this painter, so
    // the destructor must cut the link when the painter goes first.
    _decoded = QObject::connect(&WriteBackgroundPictures::instance(), &WriteBackgroundPictures::decoded,
        widget, [this](const QString &path) {
            if (path == _background.picture && _widget)
                _widget->update();
        });
}

WriteBackgroundPainter::~WriteBackgroundPainter()
{
    QObject::disconnect(_decoded);
}

void WriteBackgroundPainter::setBackground(const WriteBackground &background)
{
    if (background == _background)
        return;
    _background = background;
    if (_background.picture != _fittedPath) {
        _fitted = QPixmap();
        _fittedPath.clear();
    }
    if (_background.kind == WriteBackground::Kind::picture)
        WriteBackgroundPictures::instance().picture(_background.picture);
    if (_widget)
        _widget->update();
}

WriteBackground::Kind WriteBackgroundPainter::shownKind() const
{
    if (_background.kind != WriteBackground::Kind::picture)
        return _background.kind;
    // Asking the store can itself start a decode, when the picture has been pushed out of the
    // store. A fit already made counts as shown without asking.
    return _fitted.isNull() && !WriteBackgroundPictures::instance().picture(_background.picture)
        ? WriteBackground::Kind::plain
        : WriteBackground::Kind::picture;
}

QColor WriteBackgroundPainter::onUnder(const QColor &colour) const
{
    if (!_under.isValid() || colour.alpha() == 255)
        return colour;
    // The colour over the one under it ("source over"), as two fills would leave it.
    const float top = colour.alphaF();
    // With alpha 0.6 over an opaque colour, bottom is 0.4 and the sum 1, so the single fill comes
    // out opaque.
    const float bottom = _under.alphaF() * (1 - top);
    const float alpha = top + bottom;
    if (alpha <= 0)
        return Qt::transparent;
    const auto mix = [&](float over, float under) { return (over * top + under * bottom) / alpha; };
    return QColor::fromRgbF(mix(colour.redF(), _under.redF()), mix(colour.greenF(), _under.greenF()),
        mix(colour.blueF(), _under.blueF()), alpha);
}

void WriteBackgroundPainter::paint(QPainter &painter, const QRect &rect, qreal radius)
{
    painter.save();
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect), radius, radius);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    if (_background.kind != WriteBackground::Kind::picture) {
        painter.fillRect(rect, onUnder(_background.colour));
        painter.restore();
        return;
    }
    const qreal ratio = _widget ? _widget->devicePixelRatioF() : 1.0;
    if (_fittedPath != _background.picture || _fittedSize != rect.size()) {
        const std::optional<QImage> image = WriteBackgroundPictures::instance().picture(_background.picture);
        if (image && !rect.isEmpty()) {
            _fitted = coverFit(*image, rect.size(), ratio);
            _fittedPath = _background.picture;
            _fittedSize = rect.size();
        } else if (_fittedPath != _background.picture) {
            // Only a fit of a different picture is dropped; one of the same picture in an older
            // size stays until the store has the image again.
            _fitted = QPixmap();
        }
    }
    if (_fitted.isNull()) {
        // Missing, unreadable or still being decoded: the plain decoration.
        painter.fillRect(rect, onUnder(WriteBackground::of(QString(), true).colour));
        painter.restore();
        return;
    }
    painter.fillRect(rect, onUnder(_background.colour));
    painter.drawPixmap(rect.topLeft(), _fitted);
    if (_background.veil)
        painter.fillRect(rect, *_background.veil);
    painter.restore();
}
