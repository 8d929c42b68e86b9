/*
 * Shows a picture from a disk file, an app resource or the network, fitted to a box, clipped to
 * its shape and dimmed by the theme's veil. The constructor fixes the decode size from the box and
 * the screen ratio; decode() then fills _image, and setState() repaints and reports the outcome.
 * Network pictures are first looked up in a cache shared between views; on a miss load() fetches
 * the bytes in a coroutine, decodes them and stores the result.
 */
#include "widget/display/app_image.h"

#include "tool/image/outside_picture.h"
#include "tool/screen/screens.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "util/global_slate.h"

#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

// Loaded network pictures by address and decode size.
QCache<QString, QImage> &memory()
{
    // Costs are given in bytes on insertion, so this limit is 64 MiB of decoded pixels.
    static QCache<QString, QImage> cache(64 * 1024 * 1024);
    static const GlobalSlate::Member joined("AppImage.memory", [] { cache.clear(); });
    return cache;
}

QString assetPath(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":/") + name;
}

// An open side appears as -1, as in "address@200x-1". Views that decode at different sizes keep
// separate entries.
QString memoryKey(const QString &url, QSize size)
{
    return url + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

} // namespace

// The product is cut to whole pixels: 100.5 at a ratio of 1.5 gives 150. Missing, infinite, zero
// and negative extents give none, which the constructor stores as -1.
std::optional<int> AppImage::decodeExtent(std::optional<double> extent, double devicePixelRatio)
{
    if (!extent || !std::isfinite(*extent) || *extent <= 0)
        return std::nullopt;
    return int(*extent * devicePixelRatio);
}

AppImage::AppImage(Box box, std::function<void(State)> loadStateChanged, QWidget *parent)
    : QWidget(parent)
    , _box(box)
    , _loadStateChanged(std::move(loadStateChanged))
{
    const double ratio = Screens::dpi();
    _decode
        = QSize(decodeExtent(box.width, ratio).value_or(-1), decodeExtent(box.height, ratio).value_or(-1));
    if (box.width && box.height)
        setFixedSize(qCeil(*box.width), qCeil(*box.height));
    else if (box.width)
        setFixedWidth(qCeil(*box.width));
    else if (box.height)
        setFixedHeight(qCeil(*box.height));
}

// The file is opened only to see whether it can be read; decoding goes by the path. The state is
// settled before the view is returned, so a later connection to stateChanged misses it, while
// loadStateChanged hears it.
AppImage *AppImage::file(
    const QString &path, Box box, std::function<void(State)> loadStateChanged, QWidget *parent)
{
    auto *view = new AppImage(box, std::move(loadStateChanged), parent);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        view->setState(State::failed);
    else
        view->decode(QByteArray(), path, path);
    return view;
}

AppImage *AppImage::asset(const QString &name, Box box, QWidget *parent)
{
    auto *view = new AppImage(box, {}, parent);
    const QString path = assetPath(name);
    view->decode(QByteArray(), path, path);
    return view;
}

AppImage *AppImage::themedAsset(const QString &name, Box box, QWidget *parent)
{
    auto *view = new AppImage(box, {}, parent);
    // The asset is looked up inside the callback, so each run decodes the picture belonging to the
    // theme in force at that moment.
    ThemeProvider::follow(view, [view, name] {
        const QString path = assetPath(themes::assetImage(name));
        view->decode(QByteArray(), path, path);
    });
    return view;
}

QCoro::Task<> AppImage::warmUpReaders(QString name)
{
    auto job = [path = assetPath(name)] {
        QImageReader reader(path);
        // Reading the header picks the format's plug-in and loads it; the plug-ins stay loaded.
        reader.size();
    };
    co_await runInBackground(std::move(job));
}

AppImage *AppImage::network(const QString &url, Box box, QWidget *parent)
{
    auto *view = new AppImage(box, {}, parent);
    view->fetch(url);
    return view;
}

void AppImage::fetch(const QString &url)
{
    // A hit is completed at once, without a request and before network() returns.
    if (const QImage *kept = memory().object(memoryKey(url, _decode))) {
        _image = *kept;
        setState(State::completed);
        return;
    }
    detachLogged(load(this, url), QStringLiteral("AppImage.fetch"));
}

// Both parameters are held by value because the view and the caller's string may be gone when the
// wait ends; self is then null and the bytes are dropped.
QCoro::Task<> AppImage::load(QPointer<AppImage> self, QString url)
{
    QByteArray bytes;
    bool fetched = false;
    try {
        auto fetching = OutsidePicture::fetch(url);
        bytes = co_await std::move(fetching);
        fetched = true;
    } catch (const AppException &) {
        // A refused picture is logged where it is refused; a failed request leaves the box empty.
    }
    if (!self)
        co_return;
    if (!fetched) {
        self->setState(State::failed);
        co_return;
    }
    self->decode(bytes, QString(), url);
    // Only decoded pictures are kept, so a failed one is requested again by the next view. QCache
    // owns the copy and discards an object costing more than its limit; capping the cost lets a
    // larger picture stay, at the price of pushing out the others.
    if (self->_state == State::completed)
        memory().insert(memoryKey(url, self->_decode), new QImage(self->_image),
            int(qMin<qint64>(self->_image.sizeInBytes(), 64 * 1024 * 1024)));
}

QSize AppImage::scaledFor(QSize original) const
{
    if (_decode.width() <= 0 && _decode.height() <= 0)
        return {};
    // With both sides given the picture covers the box: 400 by 200 for 100 by 100 becomes 200 by
    // 100.
    if (_decode.width() > 0 && _decode.height() > 0)
        return original.scaled(_decode, Qt::KeepAspectRatioByExpanding);
    // With one side given the other follows the proportions: 400 by 200 at width 100 becomes 100
    // by 50. The inner qMax prevents division by zero, and the outer one keeps a very flat picture
    // at least one pixel high.
    if (_decode.width() > 0)
        return QSize(
            _decode.width(), qMax(1, original.height() * _decode.width() / qMax(1, original.width())));
    return QSize(qMax(1, original.width() * _decode.height() / qMax(1, original.height())), _decode.height());
}

// An empty path means the bytes are decoded; otherwise the file is read and the bytes are ignored.
// A null image counts as failed.
void AppImage::decode(const QByteArray &bytes, const QString &path, const QString &from)
{
    const auto scale = [this](QSize original) { return scaledFor(original); };
    _image = path.isEmpty() ? OutsidePicture::decode(bytes, scale, from)
                            : OutsidePicture::decodeFile(path, scale);
    setState(_image.isNull() ? State::failed : State::completed);
}

// The state is stored before anyone is told, so listeners read the new value. The callback runs
// ahead of the signal and must not delete the view, which is still needed to emit it.
void AppImage::setState(State state)
{
    _state = state;
    update();
    if (_loadStateChanged)
        _loadStateChanged(state);
    emit stateChanged(state);
}

QSize AppImage::sizeHint() const
{
    return QSize(_box.width ? qCeil(*_box.width) : 48, _box.height ? qCeil(*_box.height) : 48);
}

void AppImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (_box.shape == ImageShape::circle)
        clip.addEllipse(QRectF(rect()));
    else
        clip.addRoundedRect(QRectF(rect()), _box.borderRadius, _box.borderRadius);
    painter.setClipPath(clip);
    const std::optional<QColor> veil = themes::imageVeil();
    if (!_image.isNull()) {
        // The picture is centred and may extend past the widget: 400 by 200 expanded over 100 by
        // 100 is drawn 200 wide from x = -50, and the clip cuts the rest.
        const QSize scaled = _image.size().scaled(size(), _box.fit);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        if (veil && _image.hasAlphaChannel()) {
            // A drawing with clear parts is dimmed where it draws only: the clear parts stay clear.
            QImage veiled = _image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter dim(&veiled);
            // SourceAtop keeps the alpha of the image underneath, so the veil colours only pixels
            // that are already drawn.
            dim.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            dim.fillRect(veiled.rect(), *veil);
            // Painting on the copy has to end before the copy is itself drawn.
            dim.end();
            painter.drawImage(target, veiled);
            // Leaving here skips the veil over the whole shape below, which would tint the clear
            // parts.
            return;
        }
        painter.drawImage(target, _image);
    }
    // The theme's image layer: pictures are dimmed at night.
    if (veil)
        painter.fillPath(clip, *veil);
}
