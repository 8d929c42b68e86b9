/*
 * Keeps decoded pictures by path and hands them out without blocking: a first request returns
 * nothing and starts a decode on a pool thread, and the signal at its end tells painters to ask
 * again. The bookkeeping has no lock, so calls must stay on one thread.
 */
#include "desktop/page/home/write/background/write_background_pictures.h"

#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"

#include <QImageReader>
#include <QPointer>

WriteBackgroundPictures &WriteBackgroundPictures::instance()
{
    static GlobalSlate::Lazy<WriteBackgroundPictures> pictures("WriteBackgroundPictures");
    return pictures.get();
}

std::optional<QImage> WriteBackgroundPictures::picture(const QString &path)
{
    if (path.isEmpty() || _failed.contains(path))
        return std::nullopt;
    const auto found = _images.constFind(path);
    if (found != _images.constEnd()) {
        // Moves the path to the recent end, so the first entry is the one unused for longest.
        _recent.removeOne(path);
        _recent.append(path);
        return *found;
    }
    if (!_decoding.contains(path)) {
        // Marked before the start, so repeated paints do not begin a second decode.
        _decoding.insert(path);
        detachLogged(decode(path), QStringLiteral("WriteBackgroundPictures.decode"));
    }
    return std::nullopt;
}

void WriteBackgroundPictures::forget(const QString &path)
{
    _images.remove(path);
    _recent.removeOne(path);
    _failed.remove(path);
}

QCoro::Task<> WriteBackgroundPictures::decode(QString path)
{
    auto reading = [path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Scaled by the reader during decoding: 6000x4000 comes out as 3840x2560, and smaller
        // pictures are not enlarged.
        if (size.isValid() && qMax(size.width(), size.height()) > maxSide)
            reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull())
            return std::pair<QImage, QString>(QImage(), reader.errorString());
        return std::pair<QImage, QString>(
            image.convertToFormat(QImage::Format_ARGB32_Premultiplied), QString());
    };
    // The set may have been dropped (and made afresh) while the file was decoded.
    const QPointer<WriteBackgroundPictures> alive(this);
    const std::pair<QImage, QString> result = co_await runInBackground(std::move(reading));
    if (!alive)
        co_return;
    _decoding.remove(path);
    ++_decodeCount;
    if (result.first.isNull()) {
        CommonLog::logWarn(QStringLiteral("WriteBackgroundPictures: no picture in ") + path
            + QStringLiteral(": ") + result.second);
        _failed.insert(path);
    } else {
        _images.insert(path, result.first);
        // A path must appear once in the list, or trimming could drop a picture that was just
        // stored.
        _recent.removeOne(path);
        _recent.append(path);
        while (_recent.size() > kept)
            _images.remove(_recent.takeFirst());
    }
    emit decoded(path);
}
