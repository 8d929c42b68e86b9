#include "api_fixture.h"
#include "raw_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

const std::string kEnvelope = R"({"code":200,"desc":"成功","data":{"ling":5}})";

// A client of the app and writer services on a raw loopback server.
class BrokenAnswerTest : public ApiFixture
{
protected:
    std::unique_ptr<ApiWrapper> clientOf(
        const RawHttpServer &raw, const std::function<void(ApiSetup &)> &adjust = {})
    {
        ApiSetup setup = makeSetup();
        setup.appHost = raw.base();
        setup.syncHost = raw.base();
        if (adjust)
            adjust(setup);
        return std::make_unique<ApiWrapper>(setup);
    }

    // A raw-bytes call of the sync service, as the checkout makes it.
    static QCoro::Task<QByteArray> download(ApiWrapper &wrapper)
    {
        ApiEndpoint endpoint;
        endpoint.path = QStringLiteral("/checkout");
        endpoint.rawBytes = true;
        Json body = {{"sequence", 1}};
        ApiAnswer answer = co_await wrapper.syncService().postBytes(std::move(endpoint), std::move(body));
        co_return answer.bytes;
    }
};

// One way for the connection to break before the whole answer has arrived.
struct BreakCase
{
    const char *name;
    RawHttpServer::Reply reply;
    const char *message; // how the failure begins
};

void PrintTo(const BreakCase &c, std::ostream *os)
{
    *os << c.name;
}

// One call that must reach the server once, whatever happens to its answer.
struct CallCase
{
    const char *name;
    std::function<QCoro::Task<>(ApiWrapper &)> call;
};

void PrintTo(const CallCase &c, std::ostream *os)
{
    *os << c.name;
}

class SentOnceTest
    : public BrokenAnswerTest
    , public ::testing::WithParamInterface<std::tuple<BreakCase, CallCase>>
{
};

// A call that spends currency or finishes a room must not be sent again when the connection drops:
// the server may have done it already.
TEST_P(SentOnceTest, RequestGoesOutOnceAndFails)
{
    const auto &[broken, call] = GetParam();
    RawHttpServer raw(broken.reply);
    auto wrapper = clientOf(raw);
    ApiError error = errorOf(call.call(*wrapper));
    EXPECT_EQ(error.code(), 0);
    EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(broken.message)))
        << error.message().toStdString();
    EXPECT_EQ(raw.received().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Breaks, SentOnceTest,
    ::testing::Combine(
        ::testing::Values(BreakCase {"DroppedBeforeTheAnswer", [](int, const RawHttpServer::Request &) {},
                              "当前网络不可用，请检查您的网络设置"},
            BreakCase {"GarbageStatusLine",
                [](int socket, const RawHttpServer::Request &) {
                    RawHttpServer::sendAll(socket, "garbage\r\n\r\n");
                },
                "当前网络不可用，请检查您的网络设置"},
            BreakCase {"DroppedAfterTheHeaders",
                [](int socket, const RawHttpServer::Request &) {
                    RawHttpServer::sendAll(socket, RawHttpServer::head(200, 100, "application/json"));
                },
                "响应不完整："}),
        ::testing::Values(
            CallCase {"ExchangeGoods", [](ApiWrapper &a) { return discard(a.app().exchangeGoods("g1", 2)); }},
            CallCase {"SignedRoomFinish",
                [](ApiWrapper &a) { return discard(a.writer().roomFinish(QStringLiteral("R1"), 2)); }},
            CallCase {"WithoutBody", [](ApiWrapper &a) { return discard(a.app().getDeviceList()); }},
            CallCase {"NoBodyAtAll", [](ApiWrapper &a) { return discard(a.writer().roomConfig()); }})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// An answer shorter than its Content-Length was cut off on the way: the call fails with code 0 and
// the underlying error's text, also when the part that came happens to be a whole envelope.
TEST_F(BrokenAnswerTest, TruncatedAnswersFail)
{
    RawHttpServer raw([](int socket, const RawHttpServer::Request &request) {
        const bool raw = request.head.find("/checkout") != std::string::npos;
        const std::string body = raw ? std::string("PK\x03\x04", 4) : kEnvelope;
        RawHttpServer::sendAll(socket,
            RawHttpServer::head(
                200, (long long)body.size() + 40, raw ? "application/octet-stream" : "application/json")
                + body);
    });
    auto wrapper = clientOf(raw);
    ApiError json = errorOf(wrapper->app().exchangeGoods("g1", 1));
    EXPECT_EQ(json.code(), 0);
    EXPECT_TRUE(json.message().contains(QStringLiteral("响应不完整"))) << json.message().toStdString();
    ApiError bytes = errorOf(download(*wrapper));
    EXPECT_EQ(bytes.code(), 0);
    EXPECT_TRUE(bytes.message().contains(QStringLiteral("响应不完整"))) << bytes.message().toStdString();
}

std::string nested(int levels)
{
    return std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
}

// Outside JSON nests no deeper than 512 levels; a deeper answer is a format error, not a crash.
TEST_F(BrokenAnswerTest, DeeplyNestedJsonIsAFormatError)
{
    server.answerJson("/primary/prop/exchange", R"({"code":200,"data":{"a":)" + nested(500) + "}}");
    EXPECT_EQ(waitFor(client().app().exchangeGoods("g1", 1)).at("a").size(), 1u);

    server.answerJson("/primary/prop/exchange", nested(70000));
    ApiError deep = errorOf(client().app().exchangeGoods("g1", 1));
    EXPECT_EQ(deep.code(), 0);
    EXPECT_EQ(deep.message(), QStringLiteral("响应数据格式错误"));

    server.answerJson("/primary/prop/exchange", R"({"code":500,"data":)" + nested(70000) + "}", 500);
    ApiError failing = errorOf(client().app().exchangeGoods("g1", 1));
    EXPECT_EQ(failing.code(), -500);
}

TEST(JsonDepthTest, LimitIsFiveHundredTwelveLevels)
{
    EXPECT_TRUE(JsonFields::parseOutside(nested(512)));
    EXPECT_TRUE(JsonFields::parseOutside("{\"a\":" + nested(511) + "}"));
    EXPECT_FALSE(JsonFields::parseOutside(nested(513)));
    EXPECT_FALSE(JsonFields::parseOutside("{\"a\":" + nested(512) + "}"));
    EXPECT_FALSE(JsonFields::parseOutside(nested(100000)));
    EXPECT_FALSE(JsonFields::parseOutside("{\"a\":"));
    EXPECT_EQ(JsonFields::parseOutside(R"({"a":[1,{"b":null}]})")->dump(), R"({"a":[1,{"b":null}]})");
}

// A cached answer is read with the same limit; a deep one counts as damaged and the server answers.
TEST_F(BrokenAnswerTest, DeeplyNestedCacheFileGoesToTheServer)
{
    server.answerJson("/issue", R"({"data":[]})", 200, {{"lifecycle", std::to_string(nowMs / 1000 + 60)}});
    waitFor(client().app().helpIssues(HelpIssue::common));
    ASSERT_EQ(server.count("/issue"), 1u);
    QDir folder(path(QStringLiteral("cache/lifecycle")));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray expiry = file.read(4);
    file.resize(0);
    file.write(expiry + QByteArray::fromStdString(nested(70000)));
    file.close();
    EXPECT_TRUE(waitFor(client().app().helpIssues(HelpIssue::common)).empty());
    EXPECT_EQ(server.count("/issue"), 2u);
}

// Sends `total` bytes of `fill`, a mebibyte at a time, as long as the client reads; false when it
// stopped reading.
bool sendFill(int socket, size_t total, char fill)
{
    const std::string chunk(1 << 20, fill);
    for (size_t sent = 0; sent < total; sent += chunk.size()) {
        if (!RawHttpServer::sendAll(socket, chunk))
            return false;
    }
    return true;
}

// Streams an envelope padded to `total` bytes without a Content-Length.
void streamJson(int socket, size_t total)
{
    if (RawHttpServer::sendAll(
            socket, RawHttpServer::head(200, -1, "application/json") + R"({"code":200,"data":null,"pad":")")
        && sendFill(socket, total, 'x'))
        RawHttpServer::sendAll(socket, "\"}");
}

// A JSON answer is held to 64 MiB by default: an announced larger one fails at its headers, and one
// without a length fails once more has arrived than the cap allows.
TEST_F(BrokenAnswerTest, JsonAnswerLargerThanTheCapFails)
{
    RawHttpServer announced([](int socket, const RawHttpServer::Request &) {
        if (RawHttpServer::sendAll(socket, RawHttpServer::head(200, 1ll << 30, "application/json")))
            sendFill(socket, 1u << 30, ' ');
    });
    auto wrapper = clientOf(announced);
    ApiError error = errorOf(wrapper->app().exchangeGoods("g1", 1));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("响应数据过大（超过64 MB）"));

    RawHttpServer unannounced(
        [](int socket, const RawHttpServer::Request &) { streamJson(socket, 3u << 20); });
    auto small = clientOf(unannounced, [](ApiSetup &setup) { setup.maxJsonAnswerBytes = 2 << 20; });
    EXPECT_EQ(
        errorOf(small->app().exchangeGoods("g1", 1)).message(), QStringLiteral("响应数据过大（超过2 MB）"));
    auto large = clientOf(unannounced, [](ApiSetup &setup) { setup.maxJsonAnswerBytes = 4 << 20; });
    EXPECT_EQ(errorOf(large->app().exchangeGoods("g1", 1)).message(), QStringLiteral("响应数据不能为空"));
}

// An answer that arrives whole while the program is busy elsewhere (the server closing the connection
// right after it) is read as it came, and the request reached the server once.
TEST_F(BrokenAnswerTest, WholeAnswerWhileTheProgramIsBusySucceeds)
{
    RawHttpServer raw([](int socket, const RawHttpServer::Request &) {
        // The program stops reading for a while just as the answer starts.
        QMetaObject::invokeMethod(
            qApp, [] { QThread::msleep(200); }, Qt::QueuedConnection);
        streamJson(socket, 3 << 20);
    });
    for (int round = 0; round < 4; ++round) {
        auto wrapper = clientOf(raw, [](ApiSetup &setup) { setup.maxJsonAnswerBytes = 4 << 20; });
        EXPECT_EQ(
            errorOf(wrapper->app().exchangeGoods("g1", 1)).message(), QStringLiteral("响应数据不能为空"))
            << round;
    }
    EXPECT_EQ(raw.received().size(), 4u);
}

// A redirect that asks for the same request again (307) would send it a second time: the call fails
// and the other address receives nothing.
TEST_F(BrokenAnswerTest, RedirectThatRepeatsTheRequestIsNotFollowed)
{
    server.answerJson("/primary/prop/exchange", "", 307,
        {{"Location", server.base().toStdString() + "/primary/prop/exchange2"}});
    server.answerJson("/primary/prop/exchange2", kEnvelope);
    ApiError error = errorOf(client().app().exchangeGoods("g1", 2));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("服务要求重发请求，为免重复操作已取消"));
    EXPECT_EQ(server.count("/primary/prop/exchange"), 1u);
    EXPECT_EQ(server.count("/primary/prop/exchange2"), 0u);
}

// A compressed answer is held to the cap by what it inflates to, not by the bytes on the wire.
TEST_F(BrokenAnswerTest, CompressedAnswerIsHeldToTheCapOnceInflated)
{
    // Hexadecimal noise: an ordinary compression ratio (about 2), far from what the network layer
    // refuses as a bomb.
    std::string pad;
    pad.reserve(3u << 20);
    std::uint32_t state = 12345;
    while (pad.size() < (3u << 20)) {
        state = state * 1103515245u + 12345u;
        pad += "0123456789abcdef"[(state >> 16) & 15];
    }
    const std::string envelope = R"({"code":200,"data":null,"pad":")" + pad + "\"}";
    const QByteArray zlib = qCompress(QByteArray::fromStdString(envelope), 9).mid(4);
    ASSERT_LT(zlib.size(), 2 << 20);
    RawHttpServer raw([zlib](int socket, const RawHttpServer::Request &) {
        std::string head = RawHttpServer::head(200, zlib.size(), "application/json");
        head.insert(head.size() - 2, "Content-Encoding: deflate\r\n");
        RawHttpServer::sendAll(socket, head + zlib.toStdString());
    });
    auto small = clientOf(raw, [](ApiSetup &setup) { setup.maxJsonAnswerBytes = 2 << 20; });
    EXPECT_EQ(
        errorOf(small->app().exchangeGoods("g1", 1)).message(), QStringLiteral("响应数据过大（超过2 MB）"));
    auto large = clientOf(raw, [](ApiSetup &setup) { setup.maxJsonAnswerBytes = 4 << 20; });
    EXPECT_EQ(errorOf(large->app().exchangeGoods("g1", 1)).message(), QStringLiteral("响应数据不能为空"));
}

// Raw downloads have their own, larger cap.
TEST_F(BrokenAnswerTest, RawDownloadsHaveTheirOwnCap)
{
    RawHttpServer raw([](int socket, const RawHttpServer::Request &) {
        const std::string body(3u << 20, 'b');
        RawHttpServer::sendAll(socket, RawHttpServer::head(200, -1, "application/octet-stream") + body);
    });
    auto large = clientOf(raw, [](ApiSetup &setup) { setup.maxRawAnswerBytes = 4 << 20; });
    EXPECT_EQ(waitFor(download(*large)).size(), 3 << 20);
    auto small = clientOf(raw, [](ApiSetup &setup) { setup.maxRawAnswerBytes = 2 << 20; });
    EXPECT_EQ(errorOf(download(*small)).message(), QStringLiteral("响应数据过大（超过2 MB）"));
    EXPECT_GT(ApiSetup().maxRawAnswerBytes, ApiSetup().maxJsonAnswerBytes);
    EXPECT_EQ(ApiSetup().maxJsonAnswerBytes, 64 << 20);
}

} // namespace
