/*
 * Checks how request bodies are signed: values are renamed to letters by position, and an MD5
 * digest over their joined text, a constant and a time window is added under a key of its own. The
 * first part calls SignInterceptor::signBody directly with fixed inputs. The second sends real
 * calls through the client to the loopback server and recomputes the digest from the recorded
 * body, with nowMs as the clock that fixes the window.
 */
#include "api_fixture.h"
#include "data/api/interceptor/sign_interceptor.h"
#include "util/cryptos.h"

#include <gtest/gtest.h>

namespace {

struct SignCase
{
    const char *name;
    const char *body;
    const char *sent; // the signed body without the digest
    const char *digest; // the text under the digest, before constant and window
};

void PrintTo(const SignCase &c, std::ostream *os)
{
    *os << c.name;
}

class SignBodyTest : public ::testing::TestWithParam<SignCase>
{
};

TEST_P(SignBodyTest, PositionsValuesAndDigestsTheirText)
{
    const auto &c = GetParam();
    // With constant K and window 42 the digested text ends in "K42"; for NullLeavesAGap it is
    // "r15K42".
    Json sent = SignInterceptor::signBody(Json::parse(c.body), QStringLiteral("rc"), QStringLiteral("K"), 42);
    const std::string digest = sent["rc"].get<std::string>();
    // The digest is taken out so that the remaining letters can be compared as exact text, order
    // included.
    sent.erase("rc");
    EXPECT_EQ(sent.dump(), c.sent);
    EXPECT_EQ(QString::fromStdString(digest),
        Cryptos::md5Text(QString::fromUtf8(c.digest) + QStringLiteral("K42")));
}

// A null adds nothing to the digest but uses up its letter, so z becomes c and b is missing. Flags
// count as 1 and 0 in both body and digest. In ChineseText t comes before n and gets a, so letters
// follow the written order, not the alphabet. An empty body is still signed, over "K42" alone.
INSTANTIATE_TEST_SUITE_P(Bodies, SignBodyTest,
    ::testing::Values(
        SignCase {"NullLeavesAGap", R"({"x":"r1","y":null,"z":5})", R"({"a":"r1","c":5})", "r15"},
        SignCase {"FlagsAreDigits", R"({"x":true,"y":false})", R"({"a":1,"b":0})", "10"},
        SignCase {"ChineseText", R"({"t":"你好","n":-3})", R"({"a":"你好","b":-3})", "你好-3"},
        SignCase {"Empty", R"({})", R"({})", ""}),
    [](const auto &info) { return std::string(info.param.name); });

class SignTest : public ApiFixture
{
};

TEST_F(SignTest, RoomFinishGoesOutPositionallyWithItsDigest)
{
    server.answerJson("/writer/room/finish", R"({"code":200})");
    waitFor(client().writer().roomFinish(QStringLiteral("R100"), 2));
    auto requests = server.receivedAt("/writer/room/finish");
    ASSERT_EQ(requests.size(), 1u);
    const Json body = bodyOf(requests[0]);
    // The default window is the number of whole minutes in nowMs. The digested text is then R100,
    // 2, RC and this number run together.
    const QString window = QString::number(nowMs / 60000);
    EXPECT_EQ(body.dump(),
        Json({{"a", "R100"}, {"b", 2}, {"rc", Cryptos::md5Text("R1002RC" + window).toStdString()}}).dump());
}

TEST_F(SignTest, StatReportWithoutEnterKeepsTheLettersAfterIt)
{
    server.answerJson("/writer/stat/report", R"({"code":200})");
    // The position decides the letter: day is a, frequents is f, enter is g, begin is h and leave
    // is j. The null enter drops g without moving the later fields forward.
    Json stat = {{"day", 1700000000}, {"words", 10}, {"duration", 20}, {"lazy", 1}, {"lazyDuration", 2},
        {"frequents", "1:2"}, {"enter", nullptr}, {"begin", 11}, {"finish", 12}, {"leave", 13}};
    waitFor(client().writer().statReport(stat));
    const Json body = bodyOf(server.receivedAt("/writer/stat/report").at(0));
    EXPECT_FALSE(body.contains("g"));
    EXPECT_EQ(body["h"], 11);
    EXPECT_EQ(body["j"], 13);
    EXPECT_EQ(body["f"], "1:2");
    EXPECT_TRUE(body.contains("sr"));
}

TEST_F(SignTest, DigestFollowsTheTimeWindow)
{
    server.answerJson("/writer/room/rescue", R"({"code":200})");
    // 120000000 ms is exactly the start of minute 2000. Adding 59999 stays in that window, and 1
    // more reaches 2001, so the first two digests agree and the third differs.
    nowMs = 120000 * 1000;
    waitFor(client().writer().roomRescue(QStringLiteral("R1")));
    nowMs += 59999;
    waitFor(client().writer().roomRescue(QStringLiteral("R1")));
    nowMs += 1;
    waitFor(client().writer().roomRescue(QStringLiteral("R1")));
    auto requests = server.receivedAt("/writer/room/rescue");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(bodyOf(requests[0])["rc"], bodyOf(requests[1])["rc"]);
    EXPECT_NE(bodyOf(requests[1])["rc"], bodyOf(requests[2])["rc"]);
}

// The client is held by reference, so it has to live until the task has finished; the caller waits
// for the task in the same statement.
QCoro::Task<> commitOn(ApiWrapper &client, qint64 window)
{
    ApiEndpoint endpoint;
    endpoint.path = QStringLiteral("/commit");
    // These extras steer the signing: sign1 names the digest's key, sign2 is the constant and
    // sign3 is the window length in milliseconds.
    endpoint.extras["sign1"] = "sc";
    endpoint.extras["sign2"] = "S";
    endpoint.extras["sign3"] = window;
    Json body = {{"sequence", 5}};
    auto response = co_await client.syncService().post(std::move(endpoint), std::move(body));
    client.transformVoid(response);
}

TEST_F(SignTest, EndpointWindowReplacesTheDefault)
{
    server.answerJson("/commit", R"({"code":200})");
    // With a window of 1000 ms this clock gives 123456, so the digested text is 5, S and 123456.
    // The default minute would give 2057 instead.
    nowMs = 123456789;
    waitFor(commitOn(client(), 1000));
    const Json body = bodyOf(server.receivedAt("/commit").at(0));
    EXPECT_EQ(body["sc"], Cryptos::md5Text(QStringLiteral("5S123456")).toStdString());
    EXPECT_FALSE(body.contains("sign1"));
    // The two fields are the signed sequence and the digest; the extras must not leak into the
    // body.
    EXPECT_EQ(body.size(), 2u);
}

TEST_F(SignTest, ABodyThatIsNoMapIsRefusedBeforeSending)
{
    // An array has no fields to put in order, so the call has to fail before a request reaches the
    // server.
    ApiError error = errorOf(client().writer().statReport(Json::array({1, 2})));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("参数签名接口的参数必须是Map类型"));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(SignTest, CorrectCommitCarriesTheMembershipLevelThird)
{
    server.answerJson("/writer/correct/commit", R"({"data":{"queuing":0,"ticket":"t1","ling":90}})");
    // The caller passes just the text and the number 10. The level is read from the account and
    // takes the third letter, c.
    account.vipTypeValue = 3;
    CorrectCommitDto commit = waitFor(client().writer().correctCommit(QStringLiteral("正文"), 10));
    EXPECT_EQ(commit.ticket, QStringLiteral("t1"));
    EXPECT_EQ(commit.ling, 90);
    const Json body = bodyOf(server.receivedAt("/writer/correct/commit").at(0));
    EXPECT_EQ(body["a"], "正文");
    EXPECT_EQ(body["b"], 10);
    EXPECT_EQ(body["c"], 3);
    EXPECT_TRUE(body.contains("cc"));
}

} // namespace
