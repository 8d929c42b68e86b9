/*
 * Performs single HTTP exchanges for uploads and downloads and turns each into an Answer or an
 * exception. Both transfers build their request through the same address check, start it on the
 * one network manager, wait for the reply and let finish separate a broken connection, which
 * throws, from a server's answer, which is returned whatever its status. A download also streams
 * its body into a temporary file while a running digest follows it, and the file takes its final
 * name only after status, length and digest have been accepted.
 */
#include "module/sync/cloud/storage_http.h"

#include "tool/device/network_failure.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <lzma.h>

namespace {

constexpr qint64 errorBodyLimit = 64 * 1024;

bool isLoopback(const QString &host)
{
    // The name localhost is no address literal, so QHostAddress would be null for it and it has to
    // be matched as text first.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// An error of the connection (refused, closed, timed out, cancelled, TLS, proxy) rather than an
// answer of the server.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers its connection and proxy errors below 200 and its content and server errors
    // above, so a 404, reported as ContentNotFoundError (203), counts as an answer.
    return error != QNetworkReply::NoError && int(error) < 200;
}

struct ReplyDeleter
{
    // Deletion waits for the event loop, because the reply may still be delivering a signal when
    // its owner lets go.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

StorageHttp::Digests StorageHttp::Digests::fromHeaders(const HeaderOf &header, bool storeEtag)
{
    Digests named;
    bool number = false;
    // An absent or non-numeric header leaves number false, so no CRC is named, rather than a CRC
    // of 0.
    const quint64 crc = header("x-cos-hash-crc64ecma").trimmed().toULongLong(&number);
    if (number)
        named.crc64 = crc;
    const bool encrypted = !header("x-cos-server-side-encryption").trimmed().isEmpty()
        || !header("x-cos-server-side-encryption-customer-algorithm").trimmed().isEmpty();
    const bool etagIsDigest = storeEtag && !encrypted;
    QByteArray tag = header("ETag").trimmed();
    if (tag.size() >= 2 && tag.startsWith('"') && tag.endsWith('"'))
        tag = tag.mid(1, tag.size() - 2);
    const bool hex = tag.size() == 32
        && std::all_of(tag.cbegin(), tag.cend(), [](char c) { return std::isxdigit(uchar(c)) != 0; });
    if (etagIsDigest && hex)
        named.md5 = tag.toLower();
    return named;
}

void StorageHttp::BodyDigest::add(QByteArrayView bytes)
{
    // lzma_crc64 takes the previous value and continues from it, so chunks of any size give the
    // CRC of the whole body.
    _crc64 = lzma_crc64(reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()), _crc64);
    _md5.addData(bytes);
}

bool StorageHttp::BodyDigest::matches(const Digests &named) const
{
    if (named.crc64)
        return *named.crc64 == _crc64;
    // toHex writes lower-case digits, which is why fromHeaders lowers the tag before storing it.
    return !named.md5 || *named.md5 == _md5.result().toHex();
}

quint64 StorageHttp::crc64(QByteArrayView bytes)
{
    return lzma_crc64(reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()), 0);
}

StorageHttp::StorageHttp() = default;
StorageHttp::~StorageHttp() = default;

bool StorageHttp::isSecureOrLoopback(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host())));
}

QNetworkAccessManager &StorageHttp::manager()
{
    // Made on first use, so it belongs to the thread that transfers.
    if (!_manager) {
        _manager = std::make_unique<QNetworkAccessManager>();
        _manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *_manager;
}

QNetworkRequest StorageHttp::request(const QUrl &url, const Headers &headers) const
{
    if (!isSecureOrLoopback(url))
        throw AppException(QStringLiteral("存储地址必须使用HTTPS"));
    QNetworkRequest net(url);
    for (const auto &[name, value] : headers)
        net.setRawHeader(name, value);
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    net.setTransferTimeout(_timeoutMs);
    return net;
}

StorageHttp::Answer StorageHttp::finish(
    QNetworkReply &reply, const QByteArray &method, QByteArray errorBody) const
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Query and user info are cut from the logged address because signatures or passwords can sit
    // there; without a status the error text takes its place, and a missing length prints as 0.
    if (_debug && _debug()) {
        logInfo(QStringLiteral("%1 %2 -> %3 %4")
                    .arg(QString::fromLatin1(method),
                        reply.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo),
                        status.isValid() ? status.toString() : reply.errorString())
                    .arg(reply.header(QNetworkRequest::ContentLengthHeader).toLongLong()),
            true);
    }
    if (isTransportError(reply.error()) || !status.isValid()) {
        // The transfer's own time-out is the only abort that gets here (the others end the
        // transfer before it is finished).
        const QNetworkReply::NetworkError error = reply.error() == QNetworkReply::OperationCanceledError
            ? QNetworkReply::TimeoutError
            : reply.error();
        throw NetworkError(error, reply.errorString());
    }
    Answer answer;
    answer.status = status.toInt();
    answer.statusMessage = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Joins what the caller already collected with what is still unread in the reply; put passes
    // nothing, so its whole error text is read here.
    if (answer.status < 200 || answer.status > 299)
        answer.errorBody = std::move(errorBody) + reply.read(errorBodyLimit);
    return answer;
}

QCoro::Task<StorageHttp::Answer> StorageHttp::put(
    QUrl url, Headers headers, QByteArray body, Progress progress, std::unique_ptr<QObject> owner)
{
    QNetworkRequest net = request(url, headers);
    const qint64 length = body.size();
    net.setHeader(QNetworkRequest::ContentLengthHeader, length);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager().put(net, body));
    // As a child of the reply the owner is destroyed with it, after the deferred deletion, so
    // memory the body points into outlasts the request.
    if (owner)
        owner.release()->setParent(reply.get());
    if (progress) {
        // The network layer ends with a (0, 0) report, which is no progress.
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
            [progress, length](qint64 sent, qint64 total) {
                // An empty body has a real total of 0, so its reports are let through; for a body
                // of 10 bytes a (0, 0) report is dropped.
                if (total > 0 || length == 0)
                    progress(sent, total);
            });
    }
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    co_return finish(*reply, "PUT", QByteArray());
}

QCoro::Task<StorageHttp::Answer> StorageHttp::getToFile(
    QUrl url, Headers headers, QString path, qint64 maxBytes, Progress progress, Check check)
{
    const QNetworkRequest net = request(url, headers);
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("无法写入文件：") + file->errorString());
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager().get(net));
    QNetworkReply *raw = reply.get();
    // The body of a 200 goes to the file as it arrives; any other answer's body is kept (capped)
    // for its error text.
    auto state = std::make_shared<std::pair<qint64, QByteArray>>(0, QByteArray());
    // The flags, like the file, the state and the digest, are shared with the handlers, which live
    // as long as the reply and can outlast this coroutine's frame, since the reply's deletion is
    // deferred.
    auto overflow = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    auto digest = std::make_shared<BodyDigest>();
    QObject::connect(
        raw, &QNetworkReply::readyRead, raw, [raw, file, state, maxBytes, overflow, writeFailed, digest] {
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray chunk = raw->readAll();
            if (status != 200) {
                if (state->second.size() < errorBodyLimit)
                    state->second += chunk.left(errorBodyLimit - state->second.size());
                return;
            }
            // Counted before writing: with a limit of 100 and 60 bytes in, a chunk of 50 makes
            // 110, so the transfer is aborted and that chunk reaches neither digest nor file.
            state->first += chunk.size();
            if (maxBytes >= 0 && state->first > maxBytes) {
                *overflow = true;
                raw->abort();
                return;
            }
            digest->add(chunk);
            if (file->write(chunk) != chunk.size()) {
                *writeFailed = true;
                raw->abort();
            }
        });
    if (progress) {
        QObject::connect(
            raw, &QNetworkReply::downloadProgress, raw, [raw, progress](qint64 received, qint64 total) {
                if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                    progress(received, total);
            });
    }
    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    // The flags are read before finish is called, because their abort leaves
    // OperationCanceledError on the reply, which finish would report as a time-out.
    if (*overflow) {
        file->cancelWriting();
        throw TooLong();
    }
    if (*writeFailed) {
        file->cancelWriting();
        throw AppException(QStringLiteral("无法写入文件：") + file->errorString());
    }
    Answer answer;
    try {
        answer = finish(*raw, "GET", state->second);
    } catch (...) {
        file->cancelWriting();
        throw;
    }
    if (answer.status != 200) {
        file->cancelWriting();
        co_return answer;
    }
    // Bytes that the readyRead handler has not taken are drained here under the same limit;
    // state->first does not include them.
    const QByteArray rest = raw->readAll();
    if (maxBytes >= 0 && state->first + rest.size() > maxBytes) {
        file->cancelWriting();
        throw TooLong();
    }
    if (!rest.isEmpty() && file->write(rest) != rest.size()) {
        file->cancelWriting();
        throw AppException(QStringLiteral("无法写入文件：") + file->errorString());
    }
    digest->add(rest);
    if (check != Check::length) {
        const Digests named = Digests::fromHeaders(
            [raw](const QByteArray &name) { return raw->rawHeader(name); }, check == Check::storeDigests);
        // Compared before commit, so a body that fails leaves an existing file at path as it was.
        if (!digest->matches(named)) {
            file->cancelWriting();
            throw DigestMismatch();
        }
    }
    if (!file->commit())
        throw AppException(QStringLiteral("无法写入文件：") + file->errorString());
    co_return answer;
}
