#include "module/write/snapshot/webdav_client.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

constexpr int transferTimeoutMs = 30000;

const QByteArray propfindBody
    = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getcontentlength/>"
                        "<d:getlastmodified/></d:prop></d:propfind>");

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// "Tue, 15 Dec 2026 06:39:53 GMT" (RFC 1123), as WebDAV servers give getlastmodified.
std::optional<QDateTime> httpDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDateTime time = QLocale::c().toDateTime(trimmed, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!time.isValid())
        return std::nullopt;
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString joinPath(const QString &base, const QString &path)
{
    QString left = base;
    while (left.endsWith(QLatin1Char('/')))
        left.chop(1);
    return path.startsWith(QLatin1Char('/')) ? left + path : left + QLatin1Char('/') + path;
}

} // namespace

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
    url.setUserInfo(QString());
    return url;
}

QUrl WebdavClient::urlOf(const QString &path) const
{
    QUrl url = _base;
    url.setPath(joinPath(_base.path(), path));
    return url;
}

QNetworkRequest WebdavClient::request(const QString &path) const
{
    QNetworkRequest request(urlOf(path));
    request.setRawHeader("Authorization", _authorization);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QCoro::Task<int> WebdavClient::finish(QNetworkReply *reply, QList<int> accepted)
{
    if (!reply->isFinished()) {
        auto waiting = qCoro(reply).waitForFinished();
        co_await std::move(waiting);
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    if (accepted.contains(status))
        co_return status;
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        QString message = reply->errorString();
        if (message.isEmpty())
            message = QStringLiteral("HTTP %1").arg(status);
        const QNetworkReply::NetworkError error = reply->error();
        const bool badAddress = status == 0
            && (!reply->url().isValid() || error == QNetworkReply::HostNotFoundError
                || error == QNetworkReply::ProtocolUnknownError
                || error == QNetworkReply::ProtocolInvalidOperationError);
        throw WebdavException(message, status > 0, status, badAddress);
    }
    co_return status;
}

QCoro::Task<int> WebdavClient::finishLimited(QNetworkReply *reply, QList<int> accepted)
{
    enum class Stop { none, tooLarge, tooSlow } stop = Stop::none;
    const qint64 limit = _limits.answerBytes;
    QTimer deadline;
    deadline.setSingleShot(true);
    const auto cutOff = [&stop, reply](Stop why) {
        if (stop == Stop::none)
            stop = why;
        reply->abort();
    };
    // Connected to the timer, so that nothing reaches this frame once it is gone.
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] { cutOff(Stop::tooSlow); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &deadline, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            cutOff(Stop::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &deadline, [&](qint64 received, qint64) {
        if (received > limit)
            cutOff(Stop::tooLarge);
    });
    if (!reply->isFinished()) {
        deadline.start(_limits.answerMs);
        auto waiting = qCoro(reply).waitForFinished();
        co_await std::move(waiting);
    }
    switch (stop) {
    case Stop::tooLarge:
        throw WebdavException(
            QStringLiteral("WebDAV响应数据过大（超过%1 MB）").arg(std::max<qint64>(1, limit >> 20)), false,
            0);
    case Stop::tooSlow:
        throw WebdavException(QStringLiteral("WebDAV响应超时"), false, 0);
    case Stop::none:
        break;
    }
    auto finishing = finish(reply, std::move(accepted));
    const int status = co_await std::move(finishing);
    co_return status;
}

QList<WebdavEntry> WebdavClient::parseListing(const QByteArray &xml, const QString &basePath)
{
    const QString dav = QStringLiteral("DAV:");
    QString root = basePath;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QList<WebdavEntry> entries;
    QXmlStreamReader reader(xml);
    std::optional<WebdavEntry> entry;
    bool hrefValid = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.namespaceUri() == dav) {
            const auto name = reader.name();
            if (name == QLatin1String("response")) {
                entry.emplace();
                hrefValid = false;
            } else if (!entry) {
                continue;
            } else if (name == QLatin1String("href")) {
                const QUrl href(reader.readElementText().trimmed());
                QString path = href.path(QUrl::FullyDecoded);
                hrefValid = href.isValid() && path.startsWith(root + QLatin1Char('/'));
                if (!hrefValid)
                    continue;
                path = path.mid(root.size());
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
            if (entry && hrefValid)
                entries.append(*entry);
            entry.reset();
        }
    }
    if (reader.hasError())
        throw AppException(QStringLiteral("WebDAV目录内容无法解析：") + reader.errorString());
    return entries;
}

QCoro::Task<QList<WebdavEntry>> WebdavClient::list(QString folder)
{
    QNetworkRequest req = request(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    req.setRawHeader("Depth", "1");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=utf-8"));
    ReplyPtr reply(_network->sendCustomRequest(req, "PROPFIND", propfindBody));
    auto listing = finishLimited(reply.get());
    co_await std::move(listing);
    const QByteArray body = reply->readAll();
    QList<WebdavEntry> all = parseListing(body, _base.path());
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

QCoro::Task<void> WebdavClient::ping()
{
    QNetworkRequest req = request(QStringLiteral("/"));
    req.setRawHeader("Depth", "0");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=utf-8"));
    ReplyPtr reply(_network->sendCustomRequest(req, "PROPFIND", propfindBody));
    auto answering = finishLimited(reply.get());
    co_await std::move(answering);
}

QCoro::Task<void> WebdavClient::makeFolder(QString folder)
{
    // Each missing level in turn; 405 answers a folder that is already there.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        ReplyPtr reply(_network->sendCustomRequest(request(path + QLatin1Char('/')), "MKCOL"));
        const QList<int> existing = {405};
        auto creating = finishLimited(reply.get(), existing);
        co_await std::move(creating);
    }
}

QCoro::Task<void> WebdavClient::upload(QString localFile, QString remotePath)
{
    const QString folder = remotePath.left(remotePath.lastIndexOf(QLatin1Char('/')));
    if (!folder.isEmpty()) {
        auto making = makeFolder(folder);
        co_await std::move(making);
    }
    auto file = std::make_unique<QFile>(localFile);
    if (!file->open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取文件：") + QFileInfo(localFile).fileName());
    QNetworkRequest req = request(remotePath);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    req.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    ReplyPtr reply(_network->put(req, file.get()));
    auto sending = finish(reply.get());
    co_await std::move(sending);
}

QCoro::Task<void> WebdavClient::download(QString remotePath, QString localFile)
{
    QSaveFile target(localFile);
    if (!target.open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("无法写入文件：") + QFileInfo(localFile).fileName());
    ReplyPtr reply(_network->get(request(remotePath)));
    QNetworkReply *raw = reply.get();
    bool writeFailed = false;
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &target, &writeFailed] {
        const QByteArray chunk = raw->readAll();
        if (!writeFailed && target.write(chunk) != chunk.size())
            writeFailed = true;
    });
    auto receiving = finish(raw);
    co_await std::move(receiving);
    const QByteArray rest = raw->readAll();
    if (writeFailed || target.write(rest) != rest.size() || !target.commit())
        throw AppException(QStringLiteral("无法写入文件：") + QFileInfo(localFile).fileName());
}

QCoro::Task<void> WebdavClient::remove(QString remotePath)
{
    ReplyPtr reply(_network->deleteResource(request(remotePath)));
    const QList<int> absent = {404};
    auto removing = finishLimited(reply.get(), absent);
    co_await std::move(removing);
}
