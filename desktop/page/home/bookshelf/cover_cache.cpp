/*
 * Serves cover pixmaps by size and path. A miss returns a null pixmap at once and starts a
 * background decode, and coverReady then tells listeners to ask again. Finished covers stay in the
 * hash for the life of the cache.
 */
#include "cover_cache.h"

#include "tool/image/outside_picture.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/helper/book_helper.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The picture scaled to cover the size and cropped to it; a null image when it cannot be read.
QImage decodeCover(const QString &path, QSize size)
{
    // A cover comes from another device or the service as often as from here.
    const auto scale = [size](QSize source) { return source.scaled(size, Qt::KeepAspectRatioByExpanding); };
    QImage image = OutsidePicture::decodeFile(path, scale);
    if (image.isNull())
        return image;
    if (image.size() != size)
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Keeps the middle of the picture: a 300 x 400 source for a 100 x 100 cover is scaled to 100 x
    // 133 and cut from (0, 16).
    const QPoint offset((image.width() - size.width()) / 2, (image.height() - size.height()) / 2);
    return image.copy(QRect(offset, size));
}

} // namespace

CoverCache::CoverCache(QObject *parent)
    : QObject(parent)
{ }

QString CoverCache::defaultCoverPath()
{
    return QStringLiteral(":/") + BookHelper::defaultCover;
}

QPixmap CoverCache::cover(const QString &file, QSize size)
{
    const QString path = file.isEmpty() ? defaultCoverPath() : file;
    const QString key = QStringLiteral("%1x%2:").arg(size.width()).arg(size.height()) + path;
    const auto found = _covers.constFind(key);
    if (found != _covers.constEnd())
        return *found;
    // Repeated paints may ask for the same cover while it decodes; the set keeps that to one job
    // per key.
    if (!_loading.contains(key)) {
        _loading.insert(key);
        detachLogged(load(key, path, size), QStringLiteral("CoverCache.load"));
    }
    return {};
}

QCoro::Task<> CoverCache::load(QString key, QString path, QSize size)
{
    // The cache may be destroyed during the decode, so the job captures only values, and members
    // are touched after this pointer has been checked.
    QPointer<CoverCache> self(this);
    auto job = [path, size] {
        QImage image = decodeCover(path, size);
        if (image.isNull())
            image = decodeCover(defaultCoverPath(), size);
        return image;
    };
    QImage image = co_await runInBackground(std::move(job));
    if (!self)
        co_return;
    _loading.remove(key);
    // A fallback picture is stored under the failed file's own key, so that file is not decoded
    // again at this size. The QPixmap is made here and not in the job, because pixmaps belong to
    // the GUI thread.
    _covers.insert(key, QPixmap::fromImage(image));
    emit coverReady();
}

void CoverCache::paint(QPainter &painter, const QRectF &box, const QString &file, qreal radius)
{
    // The box is in logical units: at a ratio of 1.5 a 100 x 140 box asks for 150 x 210 pixels,
    // which are drawn back into the logical box.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    const QPixmap picture = cover(file, pixels);
    if (picture.isNull()) {
        painter.fillPath(clip, themes::colorDivider());
        return;
    }
    painter.save();
    painter.setClipPath(clip);
    painter.drawPixmap(box, picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.restore();
}
