#pragma once

#include "tool/device/bounded_reply.h"
#include "util/app_exception.h"
#include "util/bsdiff/bsdiff.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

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
// as too large or too slow counts as none); `status` is that status (0 without one; a redirect or a
// status that does not say the work was done keeps its own); `badAddress` that
// no request could be made of the address (no such host, a scheme that is not HTTP); the message is
// the transport's own text, or ours for a cut-off answer.
class WebdavException : public AppException
{
public:
    // `detail`: the network library's own words about the failure, for the log only.
    WebdavException(QString message, bool answered, int status, bool badAddress = false, QString detail = {})
        : AppException(std::move(message))
        , _answered(answered)
        , _status(status)
        , _badAddress(badAddress)
        , _detail(std::move(detail))
    { }
    bool answered() const { return _answered; }
    int status() const { return _status; }
    bool badAddress() const { return _badAddress; }
    const QString &detail() const { return _detail; }
    // The message and, when there are any, the library's words: what the log keeps.
    QString logText() const
    {
        return _detail.isEmpty() ? message()
                                 : message() + QStringLiteral("（") + _detail + QStringLiteral("）");
    }

private:
    bool _answered;
    int _status;
    bool _badAddress;
    QString _detail;
};

// How far one exchange with the share may grow, whatever the server sends. An answer (a listing, a
// folder made, a file removed) may hold `answerBytes` and take `answerMs` from the request on; the
// answer to a file sent holds at most `briefBytes` (its body is not used). A file fetched may hold
// `fileBytes` (as much as a snapshot may inflate to); a file's transfer, either way, earns a second
// beyond `answerMs` for every `fileRate` bytes it moved, so that a slow link finishes while a trickle
// is cut after about `answerMs`.
struct WebdavLimits
{
    qint64 answerBytes = qint64(16) << 20;
    int answerMs = 60000;
    qint64 briefBytes = qint64(64) << 10;
    qint64 fileBytes = bsdiffMaxSize;
    qint64 fileRate = qint64(256) << 10;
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
    // Creates the target's folders when missing, then sends the file; done only when the server
    // answers 200, 201 or 204 to the file itself (a redirect fails: nothing was stored).
    QCoro::Task<void> upload(QString localFile, QString remotePath);
    // Streams the remote file into `localFile`, which is replaced only when the whole file came
    // within the limits; otherwise nothing of it is left.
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
    // What one exchange may take (the size of its answer and its time), and what counts as done.
    struct Budget
    {
        ReplyBudget reply;
        // The statuses that count as done; empty: any 2xx.
        QList<int> success;
        // Statuses that are no failure though not done either (404 for DELETE, 405 for MKCOL on an
        // existing folder).
        QList<int> accepted;
    };
    Budget answer() const;
    Budget brief(QList<int> accepted = {}) const;
    // Waits for the reply within the budget and answers its status and body (empty when streamed to
    // the sink). An answer too large or too slow is cut off; a transport error, a status of 400 and
    // above, a redirect and a status the budget does not count as done raise a WebdavException.
    QCoro::Task<std::pair<int, QByteArray>> exchange(QNetworkReply *reply, Budget budget);
    // The request, not following redirects unless `follow` (reads only, on the same server).
    QNetworkRequest request(const QString &path, bool follow) const;

    QUrl _base;
    Limits _limits;
    QByteArray _authorization;
    std::unique_ptr<QNetworkAccessManager> _network;
};
