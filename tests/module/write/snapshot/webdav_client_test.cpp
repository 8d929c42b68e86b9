#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/webdav_client.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "testkit/case_name.h"
#include "testkit/closed_port.h"
#include "testkit/hostile_server.h"
#include "testkit/services/services_test.h"
#include "testkit/webdav/webdav_share.h"
#include "tool/device/app_network.h"
#include "tool/device/connectivity_source.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Wired : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return ConnectivityResult::ethernet; }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The client against the real share, each test in a folder of its own.
class WebdavClientTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        folder = WebdavShare::freshFolder();
        WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
        waitFor(root.makeFolder(QLatin1Char('/') + folder));
        address = WebdavShare::url() + QLatin1Char('/') + folder;
        waitFor(network.listen());
    }

    WebdavConfig config(const QString &password) const { return {address, WebdavShare::user(), password}; }

    QString address;
    QString folder;
    Wired wired;
    AppNetwork network {&wired};
};

TEST_F(WebdavClientTest, UploadListDownloadRemoveKeepBytesAndNames)
{
    WebdavClient client(address, WebdavShare::user(), WebdavShare::password());
    QByteArray bytes(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    const QString name = QStringLiteral("墨岚快照_2026年12月15日 08时00分00秒.bak");
    writeAll(path(QStringLiteral("out/") + name), bytes);

    waitFor(client.upload(path(QStringLiteral("out/") + name), QStringLiteral("/墨岚创作/") + name));
    const QList<WebdavEntry> entries = waitFor(client.list(QStringLiteral("/墨岚创作")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_EQ(entries[0].path, QStringLiteral("/墨岚创作/") + name);
    EXPECT_EQ(entries[0].size, bytes.size());
    EXPECT_TRUE(entries[0].modified.has_value());
    EXPECT_FALSE(entries[0].isFolder);

    waitFor(client.download(QStringLiteral("/墨岚创作/") + name, path(QStringLiteral("back.bak"))));
    EXPECT_EQ(readAll(path(QStringLiteral("back.bak"))), bytes);

    waitFor(client.remove(QStringLiteral("/墨岚创作/") + name));
    EXPECT_TRUE(waitFor(client.list(QStringLiteral("/墨岚创作"))).isEmpty());
    // Removing again: already gone is not a failure.
    waitFor(client.remove(QStringLiteral("/墨岚创作/") + name));
}

TEST_F(WebdavClientTest, FailedDownloadLeavesNoFile)
{
    WebdavClient client(address, WebdavShare::user(), WebdavShare::password());
    writeAll(path(QStringLiteral("keep.bak")), "old");
    EXPECT_THROW(waitFor(client.download(QStringLiteral("/missing.bak"), path(QStringLiteral("keep.bak")))),
        WebdavException);
    EXPECT_EQ(readAll(path(QStringLiteral("keep.bak"))), QByteArray("old"));
}

// What the author reads of a failed exchange is in Chinese, from the table every client shares: a share
// that cannot be reached and one that refuses the request; the library's own words stay for the log.
TEST_F(WebdavClientTest, FailuresAreToldInTheAuthorsWords)
{
    const ClosedPort closed;
    struct Case
    {
        const char *name;
        QString address;
        QString password;
        QString folder;
        QString expected;
        int status;
    };
    const Case cases[] = {
        {"a closed port", closed.url() + QStringLiteral("/dav"), WebdavShare::password(),
            QStringLiteral("/墨岚创作"), QStringLiteral("WebDAV连接失败：服务器拒绝连接"), 0},
        {"a refused login", address, QStringLiteral("wrong"), QStringLiteral("/墨岚创作"),
            QStringLiteral("WebDAV服务器拒绝了请求（HTTP 401）"), 401},
        {"a missing folder", address, WebdavShare::password(), QStringLiteral("/nowhere"),
            QStringLiteral("WebDAV服务器拒绝了请求（HTTP 404）"), 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WebdavClient client(c.address, WebdavShare::user(), c.password);
        QString message;
        QString logged;
        int status = -1;
        try {
            waitFor(client.list(c.folder));
        } catch (const WebdavException &error) {
            message = error.message();
            logged = error.logText();
            status = error.status();
        }
        EXPECT_EQ(message, c.expected);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(logged.startsWith(c.expected + QStringLiteral("（"))) << logged.toStdString();
    }
}

struct CheckCase
{
    const char *name;
    // the address (empty: the test's share) and password (empty: the right one)
    std::function<QString(const QString &share)> address;
    QString password;
    QString expected; // empty: success
};

class WebdavCheckTest
    : public WebdavClientTest
    , public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(WebdavCheckTest, CheckMapsFailures)
{
    const CheckCase &c = GetParam();
    SecretStore secrets(home(), std::chrono::milliseconds(200));
    WriterSnapshot snapshot(&network, &secrets);
    WebdavConfig given = config(c.password.isEmpty() ? WebdavShare::password() : c.password);
    given.hostname = c.address(address);
    QString failure;
    try {
        waitFor(snapshot.checkWebdavConfig(given));
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, c.expected);
    EXPECT_FALSE(failure.contains(given.password));
}

INSTANTIATE_TEST_SUITE_P(Webdav, WebdavCheckTest,
    ::testing::Values(CheckCase {"right account", [](const QString &share) { return share; }, {}, {}},
        CheckCase {"address without scheme",
            [](const QString &share) { return QString(share).remove(QStringLiteral("http://")); }, {}, {}},
        CheckCase {"wrong password", [](const QString &share) { return share; }, QStringLiteral("wrong"),
            QStringLiteral("账号验证失败")},
        CheckCase {"refused port",
            [](const QString &) {
                return QStringLiteral("http://127.0.0.1:%1/").arg(WebdavShare::refusedPort());
            },
            {}, QStringLiteral("配置错误")},
        CheckCase {"not an http address",
            [](const QString &share) {
                return QString(share).replace(QStringLiteral("http://"), QStringLiteral("ftp://"));
            },
            {}, QStringLiteral("WebDAV网址错误")}),
    testkit::CaseName());

// A listing made by a hostile server: names that would leave the cache folder never become paths.
// The server answers every request with the same listing.
class HostileListingTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        QByteArray body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
        const QByteArray folder = "/dav/%E5%A2%A8%E5%B2%9A%E5%88%9B%E4%BD%9C";
        const QList<QByteArray> hrefs = {folder + "/", folder + "/ok.bak", folder + "/..%5C..%5Cevil.bak",
            "/elsewhere/outside.bak", folder + "/c%3A.bak", folder + "/..", folder + "/notes.txt"};
        for (const QByteArray &href : hrefs) {
            body += "<d:response><d:href>" + href
                + "</d:href><d:propstat><d:prop><d:getcontentlength>3</d:getcontentlength>"
                  "<d:getlastmodified>Tue, 15 Dec 2026 06:00:00 GMT</d:getlastmodified>"
                  "</d:prop></d:propstat></d:response>";
        }
        body += "</d:multistatus>";
        const QByteArray answer
            = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, answer] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                    socket->readAll();
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(answer);
                    socket->disconnectFromHost();
                });
            }
        });
        waitFor(network.listen());
    }

    QTcpServer server;
    Wired wired;
    AppNetwork network {&wired};
};

TEST_F(HostileListingTest, OnlyPlainSnapshotNamesAreListed)
{
    SecretStore secrets(home(), std::chrono::milliseconds(200));
    WriterSnapshot snapshot(&network, &secrets);
    waitFor(snapshot.setWebdavConfig(
        WebdavConfig {QStringLiteral("http://127.0.0.1:%1/dav").arg(server.serverPort()), QStringLiteral("u"),
            QStringLiteral("p")}));
    const QList<BakFile> files = waitFor(snapshot.getBakFilesFromWebdav());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].name, QStringLiteral("ok.bak"));
    EXPECT_EQ(files[0].filepath, QStringLiteral("/墨岚创作/ok.bak"));
    EXPECT_TRUE(files[0].isWebdav());
}

struct CacheNameCase
{
    const char *name;
    QString file;
    bool accepted;
};

class CacheFileNameTest
    : public ServicesTest
    , public ::testing::WithParamInterface<CacheNameCase>
{
};

TEST_P(CacheFileNameTest, OnlyPlainNamesBecomeCachePaths)
{
    const CacheNameCase &c = GetParam();
    if (!c.accepted) {
        EXPECT_THROW(WriterSnapshot::cacheFileFor(c.file), AppException);
        return;
    }
    const QString local = WriterSnapshot::cacheFileFor(c.file);
    EXPECT_EQ(QFileInfo(local).absolutePath(), QDir(storage().cacheDir()).absolutePath());
    EXPECT_EQ(QFileInfo(local).fileName(), c.file);
}

INSTANTIATE_TEST_SUITE_P(Webdav, CacheFileNameTest,
    ::testing::Values(CacheNameCase {"plain", QStringLiteral("墨岚快照_1.bak"), true},
        CacheNameCase {"gzip", QStringLiteral("a.bak.gz"), true},
        CacheNameCase {"parent", QStringLiteral(".."), false},
        CacheNameCase {"slash", QStringLiteral("../x.bak"), false},
        CacheNameCase {"backslash", QStringLiteral("..\\x.bak"), false},
        CacheNameCase {"drive", QStringLiteral("c:x.bak"), false}, CacheNameCase {"empty", QString(), false}),
    testkit::CaseName());

// A server that sends every request to another address, and that address's server, which notes the
// credentials it is given.
class RedirectTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&elsewhere, &QTcpServer::newConnection, &elsewhere, [this] {
            while (QTcpSocket *socket = elsewhere.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    seen += socket->readAll();
                    socket->write(
                        "HTTP/1.1 207 Multi-Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
        const QByteArray moved = "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:"
            + QByteArray::number(elsewhere.serverPort())
            + "/dav/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ASSERT_TRUE(origin.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&origin, &QTcpServer::newConnection, &origin, [this, moved] {
            while (QTcpSocket *socket = origin.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, moved] {
                    socket->readAll();
                    socket->write(moved);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QTcpServer origin;
    QTcpServer elsewhere;
    QByteArray seen;
};

TEST_F(RedirectTest, CredentialsNeverFollowARedirectToAnotherServer)
{
    WebdavClient client(QStringLiteral("http://127.0.0.1:%1/dav").arg(origin.serverPort()),
        QStringLiteral("ann"), QStringLiteral("s3cret"));
    bool failed = false;
    try {
        waitFor(client.list(QStringLiteral("/")));
    } catch (const AppException &) {
        failed = true;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(seen.toLower().contains("authorization")) << seen.toStdString();
}

struct AnswerCase
{
    const char *name;
    bool declaredLength; // the answer says its length, or ends with its connection
    qint64 total; // bytes of the listing
    int chunk; // bytes written at a time
    int paceMs; // between writes; 0: as fast as the client takes them
    int answerMs; // the client's limit of time
    QString message;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

// A share whose listing is too large or comes too slowly: every request gets a listing of `total`
// bytes (a valid one, so that a client without limits would take it), written as the case says.
class HostileAnswerTest
    : public ServicesTest
    , public ::testing::WithParamInterface<AnswerCase>
{
protected:
    HostileServer server {[](const HostileServer::Request &) {
        const AnswerCase &c = GetParam();
        HostileServer::Answer answer;
        answer.status = "207 Multi-Status";
        answer.headers = {"Content-Type: application/xml"};
        answer.prefix = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
        answer.unit = "<d:response><d:href>/dav/a.bak</d:href><d:propstat><d:prop>"
                      "<d:getcontentlength>3</d:getcontentlength></d:prop></d:propstat></d:response>";
        answer.suffix = "</d:multistatus>";
        answer.times = (c.total - answer.prefix.size() - answer.suffix.size()) / answer.unit.size();
        answer.declareLength = c.declaredLength;
        answer.chunk = c.chunk;
        answer.paceMs = c.paceMs;
        return answer;
    }};
};

// An answer that is not a file transfer is cut off when it grows past its size or takes longer than
// its time, however its bytes come; the limits are the client's, small here.
TEST_P(HostileAnswerTest, IsCutOffAtTheLimits)
{
    const AnswerCase &c = GetParam();
    WebdavClient client(
        server.url(), QStringLiteral("u"), QStringLiteral("p"), WebdavClient::Limits {1 << 20, c.answerMs});
    QString failure = QStringLiteral("<no failure>");
    try {
        waitFor(client.list(QStringLiteral("/")));
    } catch (const WebdavException &error) {
        failure = error.message();
        EXPECT_FALSE(error.answered()) << "a cut-off answer is none";
    }
    EXPECT_EQ(failure, c.message);
    // (How much a flood got through before the cut depends on the transport reading ahead.)
    if (c.paceMs > 0) {
        EXPECT_LT(server.written, c.total) << "the client waited for the whole answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Webdav, HostileAnswerTest,
    ::testing::Values(AnswerCase {"declared 64 MB", true, 64 << 20, 256 << 10, 0, 600000,
                          QStringLiteral("WebDAV响应数据过大（超过1 MB）")},
        AnswerCase {"64 MB without a length", false, 64 << 20, 256 << 10, 0, 600000,
            QStringLiteral("WebDAV响应数据过大（超过1 MB）")},
        // A byte each 20 ms keeps the transport's time-out for a silent connection from firing.
        AnswerCase {"trickled a byte at a time", true, 1500, 1, 20, 500, QStringLiteral("WebDAV响应超时")}),
    testkit::CaseName());

// The answers a hostile share gives to a file sent or fetched.
enum class Hostile {
    fine, // what a share answers
    flood, // 3 GB said, and sent as fast as taken
    floodUnsaid, // 64 MB without a length
    trickle, // a byte each 20 ms
    redirect, // 302 to another path of the same server
    accepted, // 202: taken, not stored
};

HostileServer::Answer hostileAnswer(Hostile kind, QByteArray fine)
{
    switch (kind) {
    case Hostile::fine:
        break;
    case Hostile::flood:
        return HostileServer::Answer::flood(qint64(3) << 30);
    case Hostile::floodUnsaid:
        return HostileServer::Answer::flood(qint64(64) << 20, false);
    case Hostile::trickle:
        return HostileServer::Answer::trickle();
    case Hostile::redirect:
        return HostileServer::Answer::redirect("/dav/moved.bak");
    case Hostile::accepted:
        return HostileServer::Answer::of(QByteArray(), "202 Accepted");
    }
    return HostileServer::Answer::of(std::move(fine));
}

struct TransferCase
{
    const char *name;
    Hostile kind;
    QString message; // empty: done
};

void PrintTo(const TransferCase &c, std::ostream *os)
{
    *os << c.name;
}

// Folders are made, a file sent gets the case's answer, and a redirect's target answers a GET with
// three bytes (what a client that followed the redirect would take for the file).
class HostileUploadTest
    : public ServicesTest
    , public ::testing::WithParamInterface<TransferCase>
{
protected:
    HostileServer server {[](const HostileServer::Request &request) {
        if (request.method == "PUT")
            return hostileAnswer(GetParam().kind, QByteArray());
        if (request.method == "MKCOL")
            return HostileServer::Answer::of(QByteArray(), "201 Created");
        return HostileServer::Answer::of("abc");
    }};
};

// A file counts as sent only when the server says it stored it (200, 201, 204); its answer is read
// no further than a small one, for no longer than an answer's time (3 s for a trickle here).
TEST_P(HostileUploadTest, OnlyAStoredFileIsDone)
{
    const TransferCase &c = GetParam();
    writeAll(path(QStringLiteral("a.bak")), QByteArray(300000, 's'));
    WebdavLimits limits;
    if (c.kind == Hostile::trickle)
        limits.answerMs = 3000;
    WebdavClient client(server.url(), QStringLiteral("u"), QStringLiteral("p"), limits);
    QString failure;
    try {
        waitFor(client.upload(path(QStringLiteral("a.bak")), QStringLiteral("/墨岚创作/a.bak")));
    } catch (const WebdavException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, c.message);
    EXPECT_FALSE(server.asked().contains(QStringLiteral("GET /dav/moved.bak")))
        << "a write is never followed";
    EXPECT_LT(server.written, qint64(64) << 20);
}

INSTANTIATE_TEST_SUITE_P(Webdav, HostileUploadTest,
    ::testing::Values(TransferCase {"stored", Hostile::fine, {}},
        TransferCase {"3 GB answer", Hostile::flood, QStringLiteral("WebDAV响应数据过大（超过64 KB）")},
        TransferCase {"answer without a length", Hostile::floodUnsaid,
            QStringLiteral("WebDAV响应数据过大（超过64 KB）")},
        TransferCase {"trickled answer", Hostile::trickle, QStringLiteral("WebDAV响应超时")},
        TransferCase {"redirected", Hostile::redirect,
            QStringLiteral("WebDAV服务器把请求转到了别处（HTTP 302），请求未完成")},
        TransferCase {
            "accepted, not stored", Hostile::accepted, QStringLiteral("WebDAV服务器未确认完成（HTTP 202）")}),
    testkit::CaseName());

// The file fetched gets the case's answer; a redirect's target answers with three bytes.
class HostileDownloadTest
    : public ServicesTest
    , public ::testing::WithParamInterface<TransferCase>
{
protected:
    HostileServer server {[](const HostileServer::Request &request) {
        if (request.path == "/dav/moved.bak")
            return hostileAnswer(Hostile::fine, "abc");
        return hostileAnswer(GetParam().kind, QByteArray(300000, 'f'));
    }};
};

// A file fetched is streamed to its place within the file limit (1 MB here) and the time it earns (from
// 3 s for a trickle here);
// whatever ends it early leaves nothing of it, and an older file of the name as it was.
TEST_P(HostileDownloadTest, IsStreamedWithinTheLimitsOrLeavesNothing)
{
    const TransferCase &c = GetParam();
    WebdavLimits limits;
    if (c.kind == Hostile::trickle)
        limits.answerMs = 3000;
    limits.fileBytes = 1 << 20;
    WebdavClient client(server.url(), QStringLiteral("u"), QStringLiteral("p"), limits);
    const QString target = path(QStringLiteral("cache/a.bak"));
    writeAll(target, "old");
    QString failure;
    try {
        waitFor(client.download(QStringLiteral("/墨岚创作/a.bak"), target));
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, c.message);
    const QByteArray fetched = c.kind == Hostile::redirect ? QByteArray("abc") : QByteArray(300000, 'f');
    EXPECT_EQ(readAll(target), c.message.isEmpty() ? fetched : QByteArray("old"));
    EXPECT_EQ(QDir(path(QStringLiteral("cache"))).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("a.bak")})
        << "nothing fetched is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Webdav, HostileDownloadTest,
    ::testing::Values(TransferCase {"whole", Hostile::fine, {}},
        TransferCase {"3 GB said", Hostile::flood, QStringLiteral("WebDAV响应数据过大（超过1 MB）")},
        TransferCase {"64 MB unsaid", Hostile::floodUnsaid, QStringLiteral("WebDAV响应数据过大（超过1 MB）")},
        TransferCase {"trickled", Hostile::trickle, QStringLiteral("WebDAV响应超时")},
        TransferCase {"redirected within the share", Hostile::redirect, {}}),
    testkit::CaseName());

// A file that keeps coming earns its time: 640 KB paced over more than the answer's time still arrives
// when it moves faster than the file rate, a trickle never does.
TEST(WebdavTransferTimeTest, ASteadyFileEarnsItsTime)
{
    HostileServer server {[](const HostileServer::Request &) {
        HostileServer::Answer answer = HostileServer::Answer::flood(640 << 10);
        answer.chunk = 20 << 10;
        answer.paceMs = 40;
        return answer;
    }};
    WebdavLimits limits;
    limits.answerMs = 300;
    limits.fileRate = 16 << 10;
    WebdavClient client(server.url(), QStringLiteral("u"), QStringLiteral("p"), limits);
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("a.bak"));
    waitFor(client.download(QStringLiteral("/a.bak"), target));
    EXPECT_EQ(QFileInfo(target).size(), 640 << 10);
}

// Without limits of its own, a file fetched may be as large as a snapshot may inflate to, and no larger.
TEST(WebdavTransferTimeTest, AFileIsHeldToASnapshotsOwnLimit)
{
    HostileServer server {
        [](const HostileServer::Request &) { return HostileServer::Answer::flood(qint64(3) << 30); }};
    WebdavClient client(server.url(), QStringLiteral("u"), QStringLiteral("p"));
    QTemporaryDir dir;
    QString failure;
    try {
        waitFor(
            client.download(QStringLiteral("/a.bak"), QDir(dir.path()).filePath(QStringLiteral("a.bak"))));
    } catch (const WebdavException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, QStringLiteral("WebDAV响应数据过大（超过1 GB）"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_LT(server.written, qint64(64) << 20);
}
