/*
 * Downloads pictures from the network and decodes them from bytes or files within the given
 * limits. The byte count is checked before decoding, and the dimensions are checked from the
 * header before the pixels are read. A download beyond its limits is logged and throws Refused,
 * while the decoders log and return a null image.
 */
#include "tool/image/outside_picture.h"

#include "tool/device/bounded_reply.h"
#include "tool/log/common_log.h"
#include "tool/log/log_excerpt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>
#include <optional>

namespace {

// A connection that sends nothing for this long fails, whatever the fetch may still take.
constexpr int silentMs = 30000;

QNetworkAccessManager *pictureNetwork()
{
    // One for the process, made on its first picture and kept: it holds no state between requests.
    static QNetworkAccessManager *manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

struct ReplyDeleter
{
    // Deletion waits for the event loop, since a reply must not be deleted while it is still
    // emitting a signal.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

QString megabytes(qint64 bytes)
{
    // Whole units of 1048576 bytes, rounded down but at least 1: 500000 gives "1 MB" and 10485760
    // gives "10 MB".
    return QStringLiteral("%1 MB").arg(qMax<qint64>(1, bytes >> 20));
}

// The picture from the reader, or a null image when it is beyond the limits (logged) or not a picture.
QImage readWithin(QImageReader &reader, const OutsidePicture::Scale &scale, const QString &from,
    const OutsidePicture::Limits &limits)
{
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid()) {
        // The product is taken in 64 bits: 50000 × 50000 is 2500000000, more than an int holds.
        if (original.width() > limits.side || original.height() > limits.side
            || qint64(original.width()) * original.height() > limits.pixels) {
            OutsidePicture::logRefused(
                from, QStringLiteral("图片尺寸过大（%1×%2）").arg(original.width()).arg(original.height()));
            return {};
        }
        // The scale function is optional and can only shrink: for a picture 4000 wide, a result
        // 800 wide is used and one 5000 wide is ignored. With a scaled size set, the reader
        // returns the smaller picture directly.
        const QSize scaled = scale ? scale(original) : QSize();
        if (scaled.isValid() && scaled.width() < original.width())
            reader.setScaledSize(scaled);
    }
    // A picture whose file does not tell its size is held by the readers' allocation limit.
    QImage image = reader.read();
    // Only damaged data is logged here; other failures, such as an unsupported format, return the
    // null image silently.
    if (image.isNull() && reader.error() == QImageReader::InvalidDataError)
        OutsidePicture::logRefused(
            from, QStringLiteral("图片无法读取（") + reader.errorString() + QLatin1Char(')'));
    return image;
}

} // namespace

void OutsidePicture::logRefused(const QString &from, const QString &why)
{
    CommonLog::logWarn(
        QStringLiteral("OutsidePicture:") + why + QStringLiteral("，未显示：") + logExcerpt(from, 200));
}

// The parameters are taken by value because the coroutine still uses them after it has been
// suspended.
QCoro::Task<QByteArray> OutsidePicture::fetch(QString url, Limits limits)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    // Other schemes, such as file or data, are refused before any request is made.
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw Refused(QStringLiteral("不是网络图片地址"));
    QNetworkRequest request(address);
    // Follows redirects, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This timeout starts over whenever data arrives, so a slow but steady download is bounded by
    // the budget's time instead.
    request.setTransferTimeout(silentMs);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(pictureNetwork()->get(request));
    ReplyBudget budget;
    budget.bytes = limits.bytes;
    budget.baseMs = limits.fetchMs;
    QByteArray bytes;
    std::optional<ReplyCut::Why> cut;
    try {
        auto waiting = BoundedReply::wait(reply.get(), budget);
        bytes = co_await std::move(waiting);
    } catch (const ReplyCut &error) {
        cut = error.why();
    }
    // Looked at before reply->error(), so a crossed limit is reported as such, whatever error the
    // reply holds.
    if (cut) {
        const QString why = *cut == ReplyCut::Why::tooLarge
            ? QStringLiteral("图片超过") + megabytes(limits.bytes)
            : QStringLiteral("图片下载超时");
        logRefused(url, why);
        throw Refused(why);
    }
    // An ordinary network failure carries Qt's own text and is not logged here.
    if (reply->error() != QNetworkReply::NoError)
        throw AppException(reply->errorString());
    co_return bytes;
}

QImage OutsidePicture::decode(
    const QByteArray &bytes, const Scale &scale, const QString &from, const Limits &limits)
{
    if (bytes.size() > limits.bytes) {
        logRefused(from, QStringLiteral("图片超过") + megabytes(limits.bytes));
        return {};
    }
    // Declared before the reader, which only points to it, so the buffer is destroyed last.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readWithin(reader, scale, from, limits);
}

QImage OutsidePicture::decodeFile(const QString &path, const Scale &scale, const Limits &limits)
{
    const QFileInfo info(path);
    // The size comes from the file system, before the file is opened. A missing file counts as 0
    // bytes, passes this check and ends as a null image from the reader.
    if (info.size() > limits.bytes) {
        logRefused(path, QStringLiteral("图片超过") + megabytes(limits.bytes));
        return {};
    }
    QImageReader reader(path);
    return readWithin(reader, scale, path, limits);
}
