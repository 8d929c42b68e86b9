/*
 * Talks WebDAV to one share through Qt's network access manager, as coroutines on the caller's
 * event loop. An operation builds its request from a path below the share's root, sends it, and
 * passes the reply with a Budget to exchange(), where limits, transport errors and statuses are
 * judged and failures become a WebdavException. The operations differ mainly in method, redirect
 * policy and the statuses they take as done. Listings go on to parseListing(), which turns the
 * server's hrefs back into root-relative paths, the form the other operations accept.
 */
#include "module/write/snapshot/webdav_client.h"

#include "tool/device/bounded_reply.h"
#include "tool/device/network_failure.h"
#include "util/safe_save.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

// Qt aborts a transfer after 30 seconds in which no bytes move. This is separate from the budget's
// limit, which bounds the whole exchange.
constexpr int transferTimeoutMs = 30000;

// Asks for just the three properties parseListing() reads; a new field in WebdavEntry needs its
// property named here too.
const QByteArray propfindBody
    = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getcontentlength/>"
                        "<d:getlastmodified/></d:prop></d:propfind>");

struct ReplyDeleter
{
    // Deferred deletion, because the coroutine that owns the reply may be resumed from one of the
    // reply's own signals.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// "Tue, 15 Dec 2026 06:39:53 GMT" (RFC 1123), as WebDAV servers give getlastmodified.
std::optional<QDateTime> httpDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The C locale is needed for the English day and month names, whatever language the program
    // runs in.
    QDateTime time = QLocale::c().toDateTime(trimmed, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!time.isValid())
        return std::nullopt;
    // The quoted GMT in the pattern is plain text to Qt, so the parsed time counts as local.
    // Setting the spec relabels it without shifting: 06:39:53 stays 06:39:53, now in UTC.
    time.setTimeSpec(Qt::UTC);
    return time;
}

// "1 GB", "16 MB", "64 KB".
QString sizeText(qint64 bytes)
{
    // Gigabytes are used for whole ones alone: 2^30 bytes give "1 GB", one and a half times that
    // gives "1536 MB". The smaller units round down, with 1 KB as the least shown.
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    if (bytes >= (qint64(1) << 20))
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    return QStringLiteral("%1 KB").arg(std::max<qint64>(1, bytes >> 10));
}

QString joinPath(const QString &base, const QString &path)
{
    // Leaves exactly one slash at the joint: "/dav/" and "a" give "/dav/a", an empty base and "/a"
    // give "/a".
    QString left = base;
    while (left.endsWith(QLatin1Char('/')))
        left.chop(1);
    return path.startsWith(QLatin1Char('/')) ? left + path : left + QLatin1Char('/') + path;
}

} // namespace

// The Basic header is built once, from the UTF-8 bytes of name and password: "a" and "b" give the
// Base64 of "a:b", "YTpi". Replies are not deleted by the manager, since ReplyPtr owns them.
WebdavClient::WebdavClient(QString address, QString username, QString password, Limits limits)
    : _base(baseUrl(address))
    , _limits(limits)
    , _authorization("Basic " + (username + QLatin1Char(':') + password).toUtf8().toBase64())
    , _network(std::make_unique<QNetworkAccessManager>())
{
    // Credentials go with every request; Qt's own cache of them stays empty.
    _network->setAutoDeleteReplies(false);
}

WebdavClient::~WebdavClient() = default;

QUrl WebdavClient::baseUrl(const QString &address)
{
    QString text = address.trimmed();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::TolerantMode);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    // Login data typed into the address is dropped here; requests carry what the constructor was
    // given, in their header.
    url.setUserInfo(QString());
    return url;
}

QUrl WebdavClient::urlOf(const QString &path) const
{
    // setPath() takes decoded text and encodes it itself, so a "%", "#" or "?" in a file name
    // stays part of the path. Paths must not be percent-encoded beforehand.
    QUrl url = _base;
    url.setPath(joinPath(_base.path(), path));
    return url;
}

// With the manual policy a 3xx comes back as the finished reply, and exchange() turns it into a
// failure. The same-origin policy keeps the Authorization header from following a redirect to
// another server.
QNetworkRequest WebdavClient::request(const QString &path, bool follow) const
{
    QNetworkRequest request(urlOf(path));
    request.setRawHeader("Authorization", _authorization);
    request.setTransferTimeout(transferTimeoutMs);
    // A redirected write would be sent again as a read (Qt turns it into a GET), which then seems to
    // have succeeded: writes never follow one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        follow ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// For requests whose body is read. No rate is set, so the time does not grow with the bytes
// received.
WebdavClient::Budget WebdavClient::answer() const
{
    Budget budget;
    budget.reply.bytes = _limits.answerBytes;
    budget.reply.baseMs = _limits.answerMs;
    return budget;
}

// For requests where the status is all that matters; the body gets the small limit.
WebdavClient::Budget WebdavClient::brief(QList<int> accepted) const
{
    Budget budget;
    budget.reply.bytes = _limits.briefBytes;
    budget.reply.baseMs = _limits.answerMs;
    budget.accepted = std::move(accepted);
    return budget;
}

// `reply` stays the caller's and must live until this task ends. The checks run in a fixed order:
// a cut-off answer, accepted statuses, errors, redirects, then the statuses that count as done.
QCoro::Task<std::pair<int, QByteArray>> WebdavClient::exchange(QNetworkReply *reply, Budget budget)
{
    // Kept for the message, because the reply budget is moved into the wait below.
    const qint64 limit = budget.reply.bytes;
    QByteArray body;
    std::optional<ReplyCut::Why> cut;
    try {
        auto waiting = BoundedReply::wait(reply, std::move(budget.reply));
        body = co_await std::move(waiting);
    } catch (const ReplyCut &error) {
        cut = error.why();
    }
    if (cut == ReplyCut::Why::tooLarge)
        throw WebdavException(QStringLiteral("WebDAV响应数据过大（超过%1）").arg(sizeText(limit)), false, 0);
    if (cut == ReplyCut::Why::tooSlow)
        throw WebdavException(QStringLiteral("WebDAV响应超时"), false, 0);
    if (cut)
        throw WebdavException(QStringLiteral("WebDAV文件接收中断"), false, 0);
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    // Must come before the error check: Qt reports 404 and 405 as network errors, so removing an
    // absent file or making an existing folder would otherwise raise.
    if (budget.accepted.contains(status))
        co_return std::pair {status, QByteArray()};
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        // The author reads the shared table's words; the library's stay for the log.
        const QNetworkReply::NetworkError error = reply->error();
        const QString message = status > 0
            ? QStringLiteral("WebDAV") + NetworkFailure::text(NetworkFailure::Kind::answer)
                + QStringLiteral("（HTTP %1）").arg(status)
            : QStringLiteral("WebDAV连接失败：") + NetworkFailure::text(error);
        // Blames the address only when no status came; a server that answered was evidently
        // reached.
        const bool badAddress = status == 0
            && (!reply->url().isValid() || error == QNetworkReply::HostNotFoundError
                || error == QNetworkReply::ProtocolUnknownError
                || error == QNetworkReply::ProtocolInvalidOperationError);
        throw WebdavException(
            message, status > 0, status, badAddress, NetworkFailure::detail(reply->errorString()));
    }
    if (status >= 300)
        throw WebdavException(
            QStringLiteral("WebDAV服务器把请求转到了别处（HTTP %1），请求未完成").arg(status), true, status);
    // At most 299 gets this far, so an empty list means 200 to 299. With a list, other 2xx fail as
    // well: a 202 to an upload raises, as that file is not confirmed stored. A reply without any
    // status (0) fails too.
    const bool done = budget.success.isEmpty() ? status >= 200 : budget.success.contains(status);
    if (!done)
        throw WebdavException(QStringLiteral("WebDAV服务器未确认完成（HTTP %1）").arg(status), true, status);
    co_return std::pair {status, std::move(body)};
}

QList<WebdavEntry> WebdavClient::parseListing(const QByteArray &xml, const QString &basePath)
{
    const QString dav = QStringLiteral("DAV:");
    // "/dav/" and "/dav" must give the same root, since its length is cut off each href below.
    QString root = basePath;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QList<WebdavEntry> entries;
    QXmlStreamReader reader(xml);
    std::optional<WebdavEntry> entry;
    bool hrefValid = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Compares the namespace, not the prefix, which servers choose freely ("d:", "D:" or
        // none).
        if (reader.isStartElement() && reader.namespaceUri() == dav) {
            const auto name = reader.name();
            if (name == QLatin1String("response")) {
                entry.emplace();
                hrefValid = false;
            } else if (!entry) {
                continue;
            } else if (name == QLatin1String("href")) {
                // An href may be a full URL or a bare path; taking its path treats both alike and
                // decodes it once.
                const QUrl href(reader.readElementText().trimmed());
                QString path = href.path(QUrl::FullyDecoded);
                // The slash after the root matters: with root "/dav", "/davx/a" must not match.
                hrefValid = href.isValid() && path.startsWith(root + QLatin1Char('/'));
                if (!hrefValid)
                    continue;
                path = path.mid(root.size());
                // With root "/dav", "/dav/a%20b/" becomes "/a b", a folder named "a b". The root's
                // own "/dav/" stays "/" with an empty name.
                if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
                    path.chop(1);
                    entry->isFolder = true;
                }
                entry->path = path;
                entry->name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            } else if (name == QLatin1String("getcontentlength")) {
                entry->size = reader.readElementText().trimmed().toLongLong();
            } else if (name == QLatin1String("getlastmodified")) {
                entry->modified = httpDate(reader.readElementText());
            } else if (name == QLatin1String("collection")) {
                entry->isFolder = true;
            }
        } else if (reader.isEndElement() && reader.namespaceUri() == dav
            && reader.name() == QLatin1String("response")) {
            // Added at the closing tag, when the properties that follow the href have been read as
            // well.
            if (entry && hrefValid)
                entries.append(*entry);
            entry.reset();
        }
    }
    // A listing that breaks off is refused whole, so callers do not take a part of it for the full
    // folder.
    if (reader.hasError())
        throw AppException(QStringLiteral("WebDAV目录内容无法解析：") + reader.errorString());
    return entries;
}

QCoro::Task<QList<WebdavEntry>> WebdavClient::list(QString folder)
{
    QNetworkRequest req
        = request(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), true);
    // Depth 1 returns the folder's own entry along with its children; the loop below takes it out
    // again.
    req.setRawHeader("Depth", "1");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=utf-8"));
    ReplyPtr reply(_network->sendCustomRequest(req, "PROPFIND", propfindBody));
    auto listing = exchange(reply.get(), answer());
    const std::pair<int, QByteArray> answered = co_await std::move(listing);
    QList<WebdavEntry> all = parseListing(answered.second, _base.path());
    // Brought to the form parseListing() gives, "/a" without a closing slash, or the comparison
    // would miss the folder's own entry.
    QString self = folder;
    while (self.size() > 1 && self.endsWith(QLatin1Char('/')))
        self.chop(1);
    if (!self.startsWith(QLatin1Char('/')))
        self.prepend(QLatin1Char('/'));
    QList<WebdavEntry> inside;
    for (const WebdavEntry &entry : all) {
        if (entry.path != self && !(self == QStringLiteral("/") && entry.path.isEmpty()))
            inside.append(entry);
    }
    co_return inside;
}

// Depth 0 asks about the root alone. The answer is not parsed: reaching a success status shows
// that address and login work.
QCoro::Task<void> WebdavClient::ping()
{
    QNetworkRequest req = request(QStringLiteral("/"), true);
    req.setRawHeader("Depth", "0");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=utf-8"));
    ReplyPtr reply(_network->sendCustomRequest(req, "PROPFIND", propfindBody));
    auto answering = exchange(reply.get(), answer());
    co_await std::move(answering);
}

QCoro::Task<void> WebdavClient::makeFolder(QString folder)
{
    // Each missing level in turn; 405 answers a folder that is already there.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // MKCOL makes one level and needs its parent to exist, so "/a/b" sends "/a/" first and then
    // "/a/b/".
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        ReplyPtr reply(_network->sendCustomRequest(request(path + QLatin1Char('/'), false), "MKCOL"));
        auto creating = exchange(reply.get(), brief({405}));
        co_await std::move(creating);
    }
}

QCoro::Task<void> WebdavClient::upload(QString localFile, QString remotePath)
{
    // "/a/b.bak" gives "/a"; "/b.bak" gives an empty folder, and nothing needs making.
    const QString folder = remotePath.left(remotePath.lastIndexOf(QLatin1Char('/')));
    if (!folder.isEmpty()) {
        auto making = makeFolder(folder);
        co_await std::move(making);
    }
    // Qt reads the file while it sends, so it has to stay open until the exchange is over.
    auto file = std::make_unique<QFile>(localFile);
    if (!file->open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取文件：") + QFileInfo(localFile).fileName());
    QNetworkRequest req = request(remotePath, false);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    req.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    ReplyPtr reply(_network->put(req, file.get()));
    Budget budget = brief();
    // With the default limits, 100 MB moved earn 400 seconds beyond the first 60.
    budget.reply.rate = _limits.fileRate;
    budget.success = {200, 201, 204};
    auto sending = exchange(reply.get(), std::move(budget));
    co_await std::move(sending);
}

QCoro::Task<void> WebdavClient::download(QString remotePath, QString localFile)
{
    // Writes go to a temporary file beside the target; an existing `localFile` stays untouched
    // until the commit at the end.
    QSaveFile target(localFile);
    if (!target.open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("无法写入文件：") + QFileInfo(localFile).fileName());
    ReplyPtr reply(_network->get(request(remotePath, true)));
    bool writeFailed = false;
    Budget budget;
    budget.reply.bytes = _limits.fileBytes;
    budget.reply.baseMs = _limits.answerMs;
    budget.reply.rate = _limits.fileRate;
    // Just 200: a partial answer (206) must not replace the file. The status is judged before the
    // commit, so a body that came with another status is not kept.
    budget.success = {200};
    // Refers to locals of this coroutine, which outlive the exchange awaited below. A short write
    // returns false and sets the flag that tells a disk failure from a network one.
    budget.reply.sink = [&target, &writeFailed](const QByteArray &chunk) {
        writeFailed = target.write(chunk) != chunk.size();
        return !writeFailed;
    };
    // Whatever ends the transfer early, the temporary file goes with `target`.
    try {
        auto receiving = exchange(reply.get(), std::move(budget));
        co_await std::move(receiving);
    } catch (const WebdavException &) {
        // After a failed write the transport's exception is only a consequence; it is dropped, and
        // the file error below is thrown instead.
        if (!writeFailed)
            throw;
    }
    if (writeFailed || !SafeSave::commit(target).isEmpty())
        throw AppException(QStringLiteral("无法写入文件：") + QFileInfo(localFile).fileName());
}

QCoro::Task<void> WebdavClient::remove(QString remotePath)
{
    ReplyPtr reply(_network->deleteResource(request(remotePath, false)));
    auto removing = exchange(reply.get(), brief({404}));
    co_await std::move(removing);
}
