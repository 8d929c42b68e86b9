#pragma once

#include "util/app_exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The HTTP client of the engine's transfers, on the worker thread: uploads from a device and
// downloads streamed into a file. HTTPS only, plain HTTP only to a loopback host; redirects are not
// followed. A transfer that sees no byte for 15 s ends. In debug mode each exchange is one info
// line of method, address, status and length: no header goes to the log (credentials and
// signatures travel in headers).
class StorageHttp
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // (bytes done, total) of one transfer; total is -1 while unknown.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    struct Answer
    {
        int status = 0;
        QString statusMessage;
        QByteArray errorBody; // the body of an answer other than 2xx, at most 64 KiB
    };

    // A download longer than its limit.
    class TooLong : public AppException
    {
    public:
        TooLong()
            : AppException(QStringLiteral("数据长度超出预期"))
        { }
    };

    // A download whose bytes do not match the checksums its answer names.
    class DigestMismatch : public AppException
    {
    public:
        explicit DigestMismatch(QString message = QStringLiteral("数据校验失败"))
            : AppException(std::move(message))
        { }
    };

    // The checksums an answer names for its object: the object store's "x-cos-hash-crc64ecma"
    // (CRC-64/ECMA-182, in decimal) and, where the ETag is known to be one, the MD5 the ETag holds
    // (32 hexadecimal digits, quoted or not). The CRC decides when it is named. The ETag of an
    // object uploaded in parts ("<hex>-<parts>") or kept encrypted by the store (an answer naming
    // "x-cos-server-side-encryption" or a customer key) is no MD5 of its bytes: then only the CRC,
    // or else the length, checks the download.
    struct Digests
    {
        std::optional<quint64> crc64;
        // Lower-case hexadecimal.
        std::optional<QByteArray> md5;

        using HeaderOf = std::function<QByteArray(const QByteArray &name)>;

        bool isEmpty() const { return !crc64 && !md5; }
        // `storeEtag`: the answer comes from the object store, whose ETag of a plain object is its MD5.
        static Digests fromHeaders(const HeaderOf &header, bool storeEtag);
    };

    // The running checksums of a body as it arrives.
    class BodyDigest
    {
    public:
        void add(QByteArrayView bytes);
        // True when the body has the CRC named, or, when none is, the MD5 named (and when neither is).
        bool matches(const Digests &named) const;

    private:
        quint64 _crc64 = 0;
        QCryptographicHash _md5 {QCryptographicHash::Md5};
    };

    // What a download is checked against besides its length: nothing, the store's checksum and an
    // ETag taken as the MD5 (an object of the store), or the store's checksum only (an address of
    // any server, whose ETag may be anything).
    enum class Check { length, storeDigests, storeChecksum };

    // A download whose bytes fail their check is tried this many times in all.
    static constexpr int digestAttempts = 3;

    // CRC-64/ECMA-182 as the object store computes it.
    static quint64 crc64(QByteArrayView bytes);

    StorageHttp();
    ~StorageHttp();
    StorageHttp(const StorageHttp &) = delete;
    StorageHttp &operator=(const StorageHttp &) = delete;

    void setDebug(std::function<bool()> debug) { _debug = std::move(debug); }
    void setTimeoutMs(int timeoutMs) { _timeoutMs = timeoutMs; }

    static bool isSecureOrLoopback(const QUrl &url);

    // PUTs the bytes; `owner` (the mapped file they may point into) lives until the network layer
    // lets the request go. A failure of the connection throws NetworkError (the author's text; the
    // network's own words are kept for the log).
    QCoro::Task<Answer> put(
        QUrl url, Headers headers, QByteArray body, Progress progress, std::unique_ptr<QObject> owner = {});
    // GETs into `path` through a temporary file that becomes `path` only on status 200 and when the
    // body passes `check` (else DigestMismatch); an answer longer than maxBytes (when >= 0) is cut
    // off and throws TooLong.
    QCoro::Task<Answer> getToFile(QUrl url, Headers headers, QString path, qint64 maxBytes, Progress progress,
        Check check = Check::length);

private:
    QNetworkAccessManager &manager();
    QNetworkRequest request(const QUrl &url, const Headers &headers) const;
    Answer finish(QNetworkReply &reply, const QByteArray &method, QByteArray errorBody) const;

    std::unique_ptr<QNetworkAccessManager> _manager;
    std::function<bool()> _debug;
    int _timeoutMs = 15000;
};
