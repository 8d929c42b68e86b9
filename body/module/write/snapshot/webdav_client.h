#pragma once

#include "util/app_exception.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkReply;

// One entry of a folder listing.
struct WebdavEntry
{
    QString name; // the last part of the path, decoded
    QString path; // from the share's root, beginning with "/"
    qint64 size = 0;
    std::optional<QDateTime> modified;
    bool isFolder = false;
};

// A failed WebDAV request. `answered` tells whether the server sent a status at all (an answer cut off
// as too large or too slow counts as none); `status` is that status (0 without one); `badAddress` that
// no request could be made of the address (no such host, a scheme that is not HTTP); the message is
// the transport's own text, or ours for a cut-off answer.
class WebdavException : public AppException
{
public:
    WebdavException(QString message, bool answered, int status, bool badAddress = false)
        : AppException(std::move(message))
        , _answered(answered)
        , _status(status)
        , _badAddress(badAddress)
    { }
    bool answered() const { return _answered; }
    int status() const { return _status; }
    bool badAddress() const { return _badAddress; }

private:
    bool _answered;
    int _status;
    bool _badAddress;
};

// What an answer other than a file's bytes (a listing, a folder made, a file removed) may take: its
// size, and its whole time from the request on, however slowly its bytes come. File transfers have
// only the transport's time-out for a silent connection.
struct WebdavLimits
{
    qint64 answerBytes = qint64(16) << 20;
    int answerMs = 60000;
};

// A WebDAV share reached with basic authentication. Paths are given from the share's root ("/a/b");
// the address the user typed is the root. All operations run on the caller's event loop.
class WebdavClient
{
public:
    using Limits = WebdavLimits;

    WebdavClient(QString address, QString username, QString password, Limits limits = {});
    ~WebdavClient();
    WebdavClient(const WebdavClient &) = delete;
    WebdavClient &operator=(const WebdavClient &) = delete;

    // The entries inside the folder (the folder itself left out).
    QCoro::Task<QList<WebdavEntry>> list(QString folder);
    // Asks the root for its properties.
    QCoro::Task<void> ping();
    // Creates the target's folders when missing, then sends the file.
    QCoro::Task<void> upload(QString localFile, QString remotePath);
    // Writes the remote file into `localFile`; the file is replaced only when complete.
    QCoro::Task<void> download(QString remotePath, QString localFile);
    // Removes the path with everything under it; an absent path counts as removed.
    QCoro::Task<void> remove(QString remotePath);
    // Creates the folder and each missing folder above it.
    QCoro::Task<void> makeFolder(QString folder);

    // The address as a base URL ("https://host/dav"; "http://" added when no scheme is given).
    static QUrl baseUrl(const QString &address);
    // Parses a PROPFIND answer; `basePath` is the root's path. Entries whose href does not parse or lies
    // outside the root are left out.
    static QList<WebdavEntry> parseListing(const QByteArray &xml, const QString &basePath);

private:
    QUrl urlOf(const QString &path) const;
    QNetworkRequest request(const QString &path) const;
    // Waits for the reply and raises a WebdavException for a transport error or a status of 400 and
    // above; `accepted` statuses (404 for DELETE, 405 for MKCOL on an existing folder) are not failures.
    static QCoro::Task<int> finish(QNetworkReply *reply, QList<int> accepted = {});
    // The same for an answer held to the limits: one too large or too slow is cut off and fails.
    QCoro::Task<int> finishLimited(QNetworkReply *reply, QList<int> accepted = {});

    QUrl _base;
    Limits _limits;
    QByteArray _authorization;
    std::unique_ptr<QNetworkAccessManager> _network;
};
