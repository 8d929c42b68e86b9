#pragma once

#include "util/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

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

    StorageHttp();
    ~StorageHttp();
    StorageHttp(const StorageHttp &) = delete;
    StorageHttp &operator=(const StorageHttp &) = delete;

    void setDebug(std::function<bool()> debug) { _debug = std::move(debug); }
    void setTimeoutMs(int timeoutMs) { _timeoutMs = timeoutMs; }

    static bool isSecureOrLoopback(const QUrl &url);

    // PUTs the bytes; `owner` (the mapped file they may point into) lives until the network layer
    // lets the request go. A failure of the connection throws AppException with the network's text.
    QCoro::Task<Answer> put(
        QUrl url, Headers headers, QByteArray body, Progress progress, std::unique_ptr<QObject> owner = {});
    // GETs into `path` through a temporary file that becomes `path` only on status 200; an answer
    // longer than maxBytes (when >= 0) is cut off and throws TooLong.
    QCoro::Task<Answer> getToFile(
        QUrl url, Headers headers, QString path, qint64 maxBytes, Progress progress);

private:
    QNetworkAccessManager &manager();
    QNetworkRequest request(const QUrl &url, const Headers &headers) const;
    Answer finish(QNetworkReply &reply, const QByteArray &method, QByteArray errorBody) const;

    std::unique_ptr<QNetworkAccessManager> _manager;
    std::function<bool()> _debug;
    int _timeoutMs = 15000;
};
