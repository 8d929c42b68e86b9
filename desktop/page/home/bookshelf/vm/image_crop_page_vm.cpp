/*
 * Loads a picture, then cuts a part out of it and saves that as a JPEG. Decoding and encoding run
 * as background jobs that work on copies, while the members change only after the wait, once the
 * page is known to exist. ready() starts the loading; cropImage() works only on a loaded picture,
 * one crop at a time, and answers the written path or nothing. Errors thrown in a job come back as
 * messages for the user.
 */
#include "image_crop_page_vm.h"

#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"
#include "util/safe_save.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>

namespace {

// The picture, checked before it is decoded whole.
QImage readPicture(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw AppException(QStringLiteral("图片不存在"));
    if (info.size() > ImageCropPageVm::maxFileBytes)
        throw AppException(QStringLiteral("图片过大，请选择20MB以内的图片"));
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the crop rectangle refers to the picture as
    // it is seen upright.
    reader.setAutoTransform(true);
    // The size comes from the reader without decoding the pixels, so an oversized picture is
    // refused before its memory is taken. Some formats do not tell it and give an invalid size;
    // those are measured after decoding, further down.
    const QSize size = reader.size();
    if (!reader.canRead())
        throw AppException(QStringLiteral("无法识别的图片格式"));
    if (size.isValid()
        && (size.width() > ImageCropPageVm::maxSide || size.height() > ImageCropPageVm::maxSide))
        throw AppException(QStringLiteral("图片尺寸过大，请选择边长8000像素以内的图片"));
    QImage image = reader.read();
    if (image.isNull())
        throw AppException(QStringLiteral("无法识别的图片格式"));
    if (image.width() > ImageCropPageVm::maxSide || image.height() > ImageCropPageVm::maxSide)
        throw AppException(QStringLiteral("图片尺寸过大，请选择边长8000像素以内的图片"));
    return image;
}

// Encodes the part as JPEG and writes it whole; an earlier file of the name is replaced.
QString writeCrop(QImage image, QRect part, ImageCropPageVm::Compression compression, QString path)
{
    // JPEG has no transparency, so the part is brought to plain 8-bit RGB before encoding.
    const QImage cropped = image.copy(part).convertToFormat(QImage::Format_RGB888);
    // Encoded in memory first: a failing encoder throws before anything is written to the path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(compression.quality);
    if (!writer.write(cropped))
        throw AppException(QStringLiteral("图片压缩失败"));
    const QString failure = SafeSave::write(path, bytes);
    // A non-empty text means failure; its detail goes to the log and the user gets the general
    // message.
    if (!failure.isEmpty()) {
        CommonLog::logError(QStringLiteral("ImageCropPageVm.write:") + failure);
        throw AppException(QStringLiteral("图片保存失败"));
    }
    return path;
}

} // namespace

ImageCropPageVm::ImageCropPageVm(ImageCropPageData data, const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _data(std::move(data))
    , _clock(clock ? clock : AppClock::system())
{ }

ImageCropPageVm::Compression ImageCropPageVm::compressionFor(bool compressByVip, std::int64_t vipLevel)
{
    // Without the membership rule the level is ignored. With it, levels 2 and 3 get 100 and any
    // other level, such as 0 or 1, gets 10.
    if (!compressByVip)
        return {80, -1};
    if (vipLevel == 2 || vipLevel == 3)
        return {100, 0};
    return {10, 9};
}

void ImageCropPageVm::ready()
{
    BaseViewModel::ready();
    detachLogged(parseImageData(), QStringLiteral("ImageCropPageVm.parseImageData"));
}

QCoro::Task<> ImageCropPageVm::parseImageData()
{
    QPointer<ImageCropPageVm> self(this);
    // The job gets a copy of the path, so it touches no member if the page is deleted meanwhile.
    const QString source = _data.source;
    std::exception_ptr error;
    QImage image;
    try {
        auto job = [source] { return readPicture(source); };
        QImage decoded = co_await runInBackground(std::move(job));
        image = std::move(decoded);
    } catch (...) {
        error = std::current_exception();
    }
    // Nothing of this object may be used after the wait before this check; the decoded picture is
    // simply dropped with the coroutine.
    if (!self)
        co_return;
    if (error) {
        _loadMessage = errorText(error);
        CommonLog::logError(QStringLiteral("ImageCropPageVm.parseImageData:") + *_loadMessage);
    } else {
        _image = std::move(image);
        // An empty message marks a loaded picture, while a failure leaves its text there.
        _loadMessage = QString();
    }
    emit changed();
}

QCoro::Task<std::optional<QString>> ImageCropPageVm::cropImage(QRect part, std::int64_t vipLevel)
{
    if (_working || _image.isNull())
        co_return std::nullopt;
    // Limits the part to the picture, because QImage::copy() would fill the area outside it with
    // blank pixels. In a 100 x 100 picture, a 50 x 50 part at (80, 80) shrinks to 20 x 20; one
    // wholly outside is empty and gives no result.
    const QRect clipped = part.intersected(_image.rect());
    if (clipped.isEmpty())
        co_return std::nullopt;
    // Set before the wait, so a second call made during it returns at the top; changed() lets the
    // page show the busy state.
    _working = true;
    emit changed();
    QPointer<ImageCropPageVm> self(this);
    const QString folder = _data.outputDir.isEmpty() ? storage().cacheDir() : _data.outputDir;
    // The name is the time in whole seconds: 1700000000123 ms gives img_1700000000.jpg.
    const QString path = QDir(folder).filePath(QStringLiteral("img_%1.jpg").arg(_clock->nowMs() / 1000));
    const Compression compression = compressionFor(_data.compressByVip, vipLevel);
    // QImage shares its pixels, so this copy is cheap and keeps them alive for the job even if the
    // page goes away.
    const QImage image = _image;
    std::exception_ptr error;
    QString written;
    try {
        auto job
            = [image, clipped, compression, path] { return writeCrop(image, clipped, compression, path); };
        QString done = co_await runInBackground(std::move(job));
        written = done;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    // Cleared after success and failure alike and before the error is shown, so the crop can be
    // tried again.
    _working = false;
    emit changed();
    if (error) {
        showFail(errorText(error));
        co_return std::nullopt;
    }
    co_return written;
}
