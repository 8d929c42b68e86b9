/*
 * Turns one credential string into signed uploads and downloads against an object store. The
 * constructor splits and checks the fields and fixes the base address; each transfer then builds
 * the object's URL, signs its headers and hands both to the HTTP layer. An answer of 300 or above
 * becomes a ServiceError carrying the store's own text where it can be read. The HTTP layer is
 * held by reference and must outlive the client.
 */
#include "module/sync/cloud/cos_client.h"

#include "util/store_error_text.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr qint64 signatureSeconds = 3600;

AppException invalidCredential()
{
    return AppException(QStringLiteral("存储凭证无效"));
}

bool isPlainKey(const QString &key)
{
    // Two dots are refused anywhere, so "a..b" fails as well as "../b". An empty key passes here,
    // which lets a credential have an empty prefix; objectUrl refuses it separately.
    if (key.startsWith(QLatin1Char('/')) || key.contains(QLatin1String("..")) || key.size() > 1024)
        return false;
    for (const QChar c : key) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\') || c == QLatin1Char('?')
            || c == QLatin1Char('#') || c.isSpace())
            return false;
    }
    return true;
}

QUrl endpointUrl(const QString &endpoint, const QString &bucket, const QString &region)
{
    // An endpoint given as a bare host gets the HTTPS scheme; one with a scheme keeps it and must
    // pass the check below.
    const QString text = endpoint.isEmpty()
        ? QStringLiteral("https://%1.cos.%2.myqcloud.com").arg(bucket, region)
        : (endpoint.contains(QLatin1String("://")) ? endpoint : QStringLiteral("https://") + endpoint);
    QUrl url(text, QUrl::StrictMode);
    const bool bare = url.path().isEmpty() || url.path() == QLatin1String("/");
    if (!bare || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()
        || !StorageHttp::isSecureOrLoopback(url))
        throw AppException(QStringLiteral("存储地址必须使用HTTPS"));
    // A lone "/" is dropped so that the base has no path and objectUrl can set the whole one.
    url.setPath(QString());
    return url;
}

// An answer of 300 and above as the store's error.
void failOnRefusal(const StorageHttp::Answer &answer)
{
    if (answer.status < 300)
        return;
    // The text comes from the error body first, then the status message, and last the bare number,
    // such as "HTTP 503".
    QString text = StoreErrorText::of(answer.errorBody);
    if (text.isEmpty())
        text = answer.statusMessage.isEmpty() ? QStringLiteral("HTTP %1").arg(answer.status)
                                              : answer.statusMessage;
    throw CosClient::ServiceError(answer.status, text);
}

} // namespace

CosClient::CosClient(const QString &credential, StorageHttp &http, std::function<qint64()> nowSeconds)
    : _http(http)
    , _now(std::move(nowSeconds))
{
    const QStringList fields = credential.split(QLatin1Char(' '));
    // Empty parts are kept by the split, so a doubled space shifts the fields and is caught by the
    // checks below. A trailing space after the prefix gives an empty seventh field, which selects
    // the standard host.
    if (fields.size() < 6 || fields.size() > 7)
        throw invalidCredential();
    for (int i = 0; i < 5; ++i) {
        if (fields[i].isEmpty())
            throw invalidCredential();
    }
    // Region and bucket become parts of the host name, so only lower-case letters, digits and
    // inner or trailing hyphens are let through, 63 characters at most.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9][a-z0-9-]{0,62}$"));
    if (!name.match(fields[3]).hasMatch() || !name.match(fields[4]).hasMatch() || !isPlainKey(fields[5]))
        throw invalidCredential();
    _secretId = fields[0];
    _secretKey = fields[1];
    _token = fields[2].toUtf8();
    _region = fields[3];
    _bucket = fields[4];
    _keyPrefix = fields[5];
    _base = endpointUrl(fields.size() == 7 ? fields[6] : QString(), _bucket, _region);
}

QUrl CosClient::objectUrl(const QString &key) const
{
    if (key.isEmpty() || !isPlainKey(key))
        throw AppException(QStringLiteral("对象名称无效"));
    QUrl url = _base;
    // Decoded mode takes a percent sign in the key as a literal character instead of the start of
    // an escape.
    url.setPath(QLatin1Char('/') + key, QUrl::DecodedMode);
    return url;
}

StorageHttp::Headers CosClient::signedHeaders(
    const QByteArray &method, const QUrl &url, StorageHttp::Headers headers) const
{
    QByteArray host = QUrl::toAce(url.host());
    // The signed Host has to equal the one sent, so the port appears only when it is not the
    // scheme's own: 443 is left out for HTTPS, while 9000 gives "host:9000".
    const int standardPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() >= 0 && url.port() != standardPort)
        host += ':' + QByteArray::number(url.port());
    headers.prepend({"Host", host});
    const qint64 now = _now ? _now() : QDateTime::currentSecsSinceEpoch();
    const CosSigner signer(_secretId, _secretKey);
    // The order matters: the signature covers Host and the caller's headers, while Authorization
    // and the token are appended afterwards and stay outside the signed list.
    const QByteArray authorization = signer.authorization(
        method, url.path(QUrl::FullyDecoded), {}, headers, now, now + signatureSeconds);
    headers.append({"Authorization", authorization});
    headers.append({"x-cos-security-token", _token});
    return headers;
}

QCoro::Task<int> CosClient::putObject(
    QString key, QString path, StorageHttp::Headers extra, StorageHttp::Progress progress)
{
    const QUrl url = objectUrl(key);
    // The file is mapped, not read: the network layer sends straight from the page cache.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取文件：") + file->errorString());
    const qint64 length = file->size();
    // An empty file cannot be mapped, so it is sent as an empty body; a null mapping is an error
    // only when there are bytes to send.
    const uchar *mapped = length > 0 ? file->map(0, length) : nullptr;
    if (length > 0 && !mapped)
        throw AppException(QStringLiteral("无法读取文件：") + file->errorString());
    // This array only points into the mapping. The file object is therefore passed along with the
    // request, because closing it would unmap the bytes still being sent.
    const QByteArray body
        = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), length) : QByteArray();
    const QByteArray md5 = QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64();
    StorageHttp::Headers headers {{"Content-Length", QByteArray::number(length)}, {"Content-MD5", md5},
        {"Content-Type", "application/octet-stream"}, {"x-cos-storage-class", "STANDARD"}};
    // Added before signing, so the extra headers are covered by the signature.
    headers.append(extra);
    auto putting
        = _http.put(url, signedHeaders("PUT", url, headers), body, std::move(progress), std::move(file));
    // No member of the client is used after this wait.
    const StorageHttp::Answer answer = co_await std::move(putting);
    failOnRefusal(answer);
    co_return answer.status;
}

QCoro::Task<int> CosClient::getObject(
    QString key, QString path, qint64 maxBytes, StorageHttp::Progress progress)
{
    const QUrl url = objectUrl(key);
    auto getting = _http.getToFile(url, signedHeaders("GET", url, {}), std::move(path), maxBytes,
        std::move(progress), StorageHttp::Check::storeDigests);
    const StorageHttp::Answer answer = co_await std::move(getting);
    failOnRefusal(answer);
    co_return answer.status;
}
