#include "data/api/api_error.h"
#include "data/api/api_fixture.h"
#include "fake_object_store.h"
#include "module/resource/object_store_client.h"
#include "module/resource/resource_manager.h"
#include "testkit/case_name.h"
#include "testkit/closed_port.h"
#include "tool/device/network_failure.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const char *kSecretId = "AKIDtemporaryid";
const char *kSecretKey = "tempSecretKey/+=value";
const char *kRegion = "ap-shanghai";

// Uploads through the program's REST client (against a loopback app service that hands out the
// credential) into a fake object store that checks every signature.
class ResourceManagerTest : public ApiFixture
{
protected:
    ResourceManager manager()
    {
        ResourceManager::Services services;
        services.api = [this]() -> AppApi & { return client().app(); };
        services.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()); };
        return ResourceManager(services);
    }

    // The app service's credential for the next upload.
    void answerToken(const std::string &key, const std::string &link, std::string endpoint = {},
        std::string bucket = "shots-1250000000", std::string secretKey = kSecretKey)
    {
        Json data = {{"key", key}, {"secretId", kSecretId}, {"secretKey", secretKey},
            {"endpoint", endpoint.empty() ? store.endpoint() : endpoint}, {"region", kRegion},
            {"bucket", bucket}, {"link", link}};
        Json envelope = {{"code", 200}, {"desc", "成功"}, {"data", data}};
        server.answerJson("/primary/resource/token", envelope.dump());
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    QString failureOf(ResourceType type, const QString &file)
    {
        try {
            waitFor(manager().upload(type, file));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    }

    FakeObjectStore store {kSecretId, kSecretKey, kRegion};
};

TEST_F(ResourceManagerTest, PutsTheFileUnderItsNameAndAnswersLinkAndKeyJoinedAsTheyAre)
{
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(70000, 'p');
    const QString file = writeFile(QStringLiteral("截图 1.png"), picture);
    answerToken("report/2024/截图 1+a.png", "https://cdn.example.cn/files");

    const QString address = waitFor(manager().upload(ResourceType::report, file));

    // No separator is added between the link and the object name.
    EXPECT_EQ(address, QStringLiteral("https://cdn.example.cn/filesreport/2024/截图 1+a.png"));
    const auto token = server.receivedAt("/primary/resource/token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(bodyOf(token.front()), (Json {{"type", 21}, {"filename", "截图 1.png"}}));
    const auto stored = store.object("/shots-1250000000/report/2024/截图 1+a.png");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(QByteArray::fromStdString(*stored), picture);
    const auto put = store.received().front();
    EXPECT_EQ(put.headers.at("Content-Type"), "image/png");
    EXPECT_EQ(put.headers.at("x-amz-date"), "20240506T070809Z");
    EXPECT_EQ(put.headers.count("Token"), 0u) << "the account's token stays with the app service";
}

TEST_F(ResourceManagerTest, AvatarsAskForTheirOwnKind)
{
    const QString file = writeFile(QStringLiteral("avatar.jpg"), QByteArray(100, 'j'));
    answerToken("avatar/7.jpg", "https://cdn.example.cn/");
    EXPECT_EQ(waitFor(manager().upload(ResourceType::avatar, file)),
        QStringLiteral("https://cdn.example.cn/avatar/7.jpg"));
    EXPECT_EQ(bodyOf(server.receivedAt("/primary/resource/token").front())["type"], 1);
    EXPECT_EQ(store.received().front().headers.at("Content-Type"), "image/jpeg");
}

struct FailureCase
{
    const char *name;
    std::string key;
    std::string endpoint; // empty: the fake store
    std::string bucket;
    std::string secretKey;
    std::optional<int> refusal; // the store answers this status with an AccessDenied document
    const char *message;
    bool reachesStore;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class UploadFailureTest
    : public ResourceManagerTest
    , public ::testing::WithParamInterface<FailureCase>
{
};

// Each failure reaches the caller with a message fit for a toast that names no secret, and nothing
// is retried.
TEST_P(UploadFailureTest, FailsWithTheStoresOrItsOwnMessage)
{
    const FailureCase &c = GetParam();
    const QString file = writeFile(QStringLiteral("shot.png"), QByteArray(2048, 's'));
    // "app": the app service's own loopback server, which knows no PUT and answers without a document.
    const std::string endpoint = c.endpoint == "app" ? server.base().toStdString() : c.endpoint;
    answerToken(c.key, "https://cdn.example.cn/", endpoint, c.bucket.empty() ? "shots-1250000000" : c.bucket,
        c.secretKey.empty() ? kSecretKey : c.secretKey);
    if (c.refusal)
        store.refuse(*c.refusal, "AccessDenied", "Access Denied.");

    const QString message = failureOf(ResourceType::report, file);

    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_FALSE(message.contains(QString::fromUtf8(kSecretId)));
    EXPECT_FALSE(message.contains(QString::fromUtf8(kSecretKey)));
    EXPECT_EQ(store.received().size(), c.reachesStore ? 1u : 0u);
    EXPECT_EQ(server.count("/primary/resource/token"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadFailureTest,
    ::testing::Values(
        FailureCase {"StoreRefuses", "report/a.png", {}, {}, {}, 403, "文件上传失败：Access Denied.", true},
        FailureCase {
            "StoreServerError", "report/a.png", {}, {}, {}, 500, "文件上传失败：Access Denied.", true},
        FailureCase {"WrongSignature", "report/a.png", {}, {}, "another-secret", std::nullopt,
            "文件上传失败：The request signature we calculated does not match the signature you provided.",
            true},
        FailureCase {"AnswerWithoutADocument", "report/a.png", "app", {}, {}, std::nullopt,
            "文件上传失败：HTTP 404", false},
        FailureCase {"PlainHttpToAnotherHost", "report/a.png", "http://example.com", {}, {}, std::nullopt,
            "文件上传失败：存储地址必须使用HTTPS", false},
        FailureCase {"EndpointWithAPath", "report/a.png", "https://example.com/upload", {}, {}, std::nullopt,
            "文件上传失败：存储地址无效", false},
        FailureCase {"BucketThatClimbsOut", "report/a.png", {}, "../etc", {}, std::nullopt,
            "文件上传失败：存储桶名称无效", false},
        FailureCase {"KeyThatClimbsOut", "report/../../other-bucket/a.png", {}, {}, {}, std::nullopt,
            "文件上传失败：对象名称无效", false},
        FailureCase {"EmptyKey", "", {}, {}, {}, std::nullopt, "文件上传失败：对象名称无效", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ResourceManagerTest, ARefusedCredentialFailsWithTheServicesMessage)
{
    const QString file = writeFile(QStringLiteral("shot.png"), QByteArray(10, 's'));
    server.answerJson("/primary/resource/token", R"({"code":500,"desc":"上传凭证获取失败","data":null})");
    EXPECT_EQ(failureOf(ResourceType::report, file), QStringLiteral("上传凭证获取失败"));
    EXPECT_TRUE(store.received().empty());
}

// A store that cannot be reached is told in the author's words, from the table every client shares;
// the library's own words stay out of the message.
TEST_F(ResourceManagerTest, AStoreThatCannotBeReachedIsToldInChinese)
{
    const QString file = writeFile(QStringLiteral("shot.png"), QByteArray(10, 's'));
    const ClosedPort closed;
    answerToken("report/shot.png", "https://cdn.example.com/", closed.url().toStdString());
    QString detail;
    QString message;
    try {
        waitFor(manager().upload(ResourceType::report, file));
    } catch (const NetworkError &error) {
        message = error.message();
        detail = error.detail();
    } catch (const AppException &error) {
        message = error.message();
    }
    EXPECT_EQ(message, QStringLiteral("文件上传失败：服务器拒绝连接"));
    EXPECT_FALSE(detail.isEmpty()) << "the library's words are kept for the log";
}

// Files that cannot be uploaded fail before a credential is asked for: a 2 GB file (sparse, so it
// costs no disk), a missing one.
TEST_F(ResourceManagerTest, FilesTooLargeOrMissingFailBeforeAnythingIsSent)
{
    const QString huge = path(QStringLiteral("huge.png"));
    {
        QFile out(huge);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(out.resize(qint64(2) << 30));
    }
    const QString limit
        = writeFile(QStringLiteral("limit.png"), QByteArray(ResourceManager::maxUploadBytes + 1, 'x'));
    answerToken("report/a.png", "https://cdn.example.cn/");

    EXPECT_EQ(failureOf(ResourceType::report, huge), QStringLiteral("图片不能超过20MB"));
    EXPECT_EQ(failureOf(ResourceType::report, limit), QStringLiteral("图片不能超过20MB"));
    EXPECT_EQ(failureOf(ResourceType::avatar, path(QStringLiteral("gone.png"))),
        QStringLiteral("文件不存在：gone.png"));
    EXPECT_EQ(server.count("/primary/resource/token"), 0u);
    EXPECT_TRUE(store.received().empty());

    const QString exact
        = writeFile(QStringLiteral("exact.png"), QByteArray(ResourceManager::maxUploadBytes, 'x'));
    EXPECT_NO_THROW(waitFor(manager().upload(ResourceType::report, exact)));
}

// With the request log on (debug), the credential's secret never reaches a log line.
TEST_F(ResourceManagerTest, TheCredentialIsNotLogged)
{
    debug = true;
    const QString file = writeFile(QStringLiteral("shot.png"), QByteArray(10, 's'));
    answerToken("report/a.png", "https://cdn.example.cn/");
    waitFor(manager().upload(ResourceType::report, file));
    ASSERT_FALSE(infoLines.isEmpty());
    for (const QString &line : infoLines + errorLines)
        EXPECT_FALSE(line.contains(QString::fromUtf8(kSecretKey))) << line.toStdString();
}

struct EndpointCase
{
    const char *name;
    const char *endpoint;
    const char *base; // empty: refused
};

class EndpointTest : public ::testing::TestWithParam<EndpointCase>
{
};

// A host alone is reached over HTTPS on 443; plain HTTP only on a loopback host.
TEST_P(EndpointTest, ReadsTheStoresAddress)
{
    QString base;
    try {
        base = ObjectStoreClient::baseUrl(QString::fromUtf8(GetParam().endpoint)).toString();
    } catch (const AppException &) {
        base.clear();
    }
    EXPECT_EQ(base, QString::fromUtf8(GetParam().base));
}

INSTANTIATE_TEST_SUITE_P(Endpoints, EndpointTest,
    ::testing::Values(
        EndpointCase {"BareHost", "cos.ap-shanghai.myqcloud.com", "https://cos.ap-shanghai.myqcloud.com"},
        EndpointCase {"HostWithSpaces", " s3.example.com ", "https://s3.example.com"},
        EndpointCase {"HttpsWithPort", "https://s3.example.com:8443", "https://s3.example.com:8443"},
        EndpointCase {"HttpLoopbackAddress", "http://127.0.0.1:9000", "http://127.0.0.1:9000"},
        EndpointCase {"HttpLocalhost", "http://localhost:9", "http://localhost:9"},
        EndpointCase {"HttpRemote", "http://s3.example.com", ""},
        EndpointCase {"Ftp", "ftp://s3.example.com", ""}, EndpointCase {"Empty", "", ""},
        EndpointCase {"WithCredentials", "https://user:pass@s3.example.com", ""},
        EndpointCase {"WithQuery", "https://s3.example.com/?a=1", ""}),
    testkit::CaseName());

} // namespace

// The program's own services leave no required one empty; the clock is the system's unless given.
TEST(ResourceManagerServicesTest, StandardFillsTheRequiredOnes)
{
    const ResourceManager::Services services = ResourceManager::Services::standard();
    EXPECT_EQ(services.missingRequired(), QStringList());
    EXPECT_EQ(services.requiredSlots(), QStringList {QStringLiteral("ResourceManager::Services.api")});
    EXPECT_EQ(services.optionalSlots(), QStringList {QStringLiteral("ResourceManager::Services.now")});
    EXPECT_LE(qAbs(services.now().msecsTo(QDateTime::currentDateTimeUtc())), 60000);
}
