/*
 * Uploads one object with a signed PUT. putObject first turns the endpoint into a checked base
 * address and adds bucket and key to it, then hashes the body, signs the headers through
 * ObjectStoreSigner and sends the request. A 2xx status ends the task quietly; other outcomes
 * become exceptions carrying a common message prefix. The task uses the client's target, options
 * and network manager while it runs, so the client must outlive it.
 */
#include "module/resource/object_store_client.h"

#include "data/api/api_http_client.h"
#include "module/resource/object_store_signer.h"
#include "tool/device/network_failure.h"
#include "util/app_exception.h"
#include "util/store_error_text.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <memory>

namespace {

const QString kFailed = QStringLiteral("文件上传失败：");

} // namespace

ObjectStoreClient::ObjectStoreClient(ObjectStoreTarget target, Options options, QObject *parent)
    : QObject(parent)
    , _target(std::move(target))
    , _options(std::move(options))
    , _manager(new QNetworkAccessManager(this))
{ }

QUrl ObjectStoreClient::baseUrl(const QString &endpoint)
{
    const QString text = endpoint.trimmed();
    QUrl url = text.contains(QLatin1String("://"))
        ? QUrl(text, QUrl::StrictMode)
        : QUrl(QStringLiteral("https://") + text, QUrl::StrictMode);
    // A lone "/" counts as no path. Any other path is refused, as are user info, a query and a
    // fragment, because objectUrl sets the whole path itself.
    const bool plainAddress = url.path().isEmpty() || url.path() == QLatin1String("/");
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !plainAddress || url.hasQuery()
        || url.hasFragment())
        throw AppException(kFailed + QStringLiteral("存储地址无效"));
    if (!ApiHttpClient::isSecureOrLoopback(url))
        throw AppException(kFailed + QStringLiteral("存储地址必须使用HTTPS"));
    url.setPath(QString());
    return url;
}

QUrl ObjectStoreClient::objectUrl(const QUrl &base, const QString &bucket, const QString &key)
{
    // One character, 1 to 61 more, and a last one: names of 3 to 63 characters that neither start
    // nor end with a dot or hyphen. Two dots in a row pass the pattern and are caught separately.
    static const QRegularExpression bucketName(QStringLiteral("^[a-z0-9][a-z0-9.-]{1,61}[a-z0-9]$"));
    if (!bucketName.match(bucket).hasMatch() || bucket.contains(QLatin1String("..")))
        throw AppException(kFailed + QStringLiteral("存储桶名称无效"));
    bool plainKey = !key.isEmpty() && key.size() <= 1024 && !key.startsWith(QLatin1Char('/'));
    // Empty and dot segments are refused because URL handling may fold them, and the address would
    // then differ from the signed path: "a/b.png" passes, "a//b" and "a/../b" do not.
    for (const QString &segment : key.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            plainKey = false;
    }
    for (const QChar c : key) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\'))
            plainKey = false;
    }
    if (!plainKey)
        throw AppException(kFailed + QStringLiteral("对象名称无效"));
    QUrl url = base;
    // DecodedMode takes a percent sign in the key literally, so "a%20b" stays that name and is not
    // read as "a b".
    url.setPath(QLatin1Char('/') + bucket + QLatin1Char('/') + key, QUrl::DecodedMode);
    return url;
}

QCoro::Task<> ObjectStoreClient::putObject(QString key, QByteArray bytes, QString contentType)
{
    const QUrl base = baseUrl(_target.endpoint);
    const QUrl url = objectUrl(base, _target.bucket, key);
    // Taken once and used for both the x-amz-date header and the signature; two readings of the
    // clock could differ by a second and the store would refuse the request.
    const QDateTime now = _options.now ? _options.now() : QDateTime::currentDateTimeUtc();

    // The host is signed as it is sent, so the port is left out when it is the scheme's own: https
    // with 443 gives "host", with 9000 "host:9000". A port below 0 means that none was given.
    const bool defaultPort
        = url.port() < 0 || url.port() == (url.scheme() == QLatin1String("https") ? 443 : 80);
    QByteArray host = QUrl::toAce(url.host());
    // A colon inside the host marks an IPv6 address, which needs brackets in the header: "::1"
    // becomes "[::1]".
    if (url.host().contains(QLatin1Char(':')))
        host = '[' + url.host().toLatin1() + ']';
    if (!defaultPort)
        host += ':' + QByteArray::number(url.port());
    const QByteArray payloadHash = ObjectStoreSigner::sha256Hex(bytes);
    const QByteArray stamp = ObjectStoreSigner::amzDate(now);
    const ObjectStoreSigner::Headers headers
        = {{"host", host}, {"x-amz-content-sha256", payloadHash}, {"x-amz-date", stamp}};
    const ObjectStoreSigner signer(_target.secretId, _target.secretKey, _target.region);
    const QByteArray path
        = ObjectStoreSigner::encodePath(QLatin1Char('/') + _target.bucket + QLatin1Char('/') + key);

    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setRawHeader(
        "Authorization", signer.authorization("PUT", path, QByteArray(), headers, payloadHash, now));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    // The signature covers this host and path and would not fit another address, so a 3xx reply
    // ends below as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (_options.transferTimeoutMs > 0)
        request.setTransferTimeout(_options.transferTimeoutMs);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        _manager->put(request, bytes), [](QNetworkReply *r) { r->deleteLater(); });
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived (no connection, a timeout), so the network error is
    // reported instead of a store message.
    if (!status.isValid())
        throw NetworkError(reply->error(), reply->errorString(), kFailed);
    const int code = status.toInt();
    if (code >= 200 && code < 300)
        co_return;
    // At most 64 KiB of the error body is looked at; if no text comes out of it, the status stands
    // in, such as "HTTP 403".
    QString message = StoreErrorText::of(reply->read(64 * 1024));
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(code);
    throw AppException(kFailed + message);
}
