/*
 * Scripts a loopback server, makes client calls against it and checks the ApiError, token
 * invalidations and replays that follow. A parameterised table covers how HTTP status and the
 * envelope's code combine into one error. The later tests follow single paths: refresh and replay
 * after a 403, a refused connection, redirects, the HTTPS rule and cancelling. A script has to be
 * in place before the call that meets it; afterwards the tests read the requests the server
 * recorded and the state of the shared account.
 */
#include "api_fixture.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

struct CodeCase
{
    const char *name;
    int status;
    const char *body;
    const char *contentType;
    // A failing status whose body names no failure is expected as its negative, so 502 becomes
    // -502. An envelope's own failure code stays positive, and an unreadable body on a 200 gives
    // 0.
    int code;
    // On a 200 status, codes 401 and 402 get a fixed text in place of the server's desc "x", while
    // code 500 passes its desc through.
    const char *message;
    int invalidations; // invalidToken calls
    // True in the rows where an envelope supplied the failure code; the errors made from the HTTP
    // status or from an unreadable body carry no response.
    bool withResponse;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ResultCodeTest
    : public ApiFixture
    , public ::testing::WithParamInterface<CodeCase>
{
};

TEST_P(ResultCodeTest, MapsTheAnswerToApiError)
{
    const auto &c = GetParam();
    LoopbackServer::Script script;
    script.status = c.status;
    script.body = c.body;
    script.contentType = c.contentType;
    server.answer("/primary/device/delete", script);

    ApiError error = errorOf(client().app().deleteDevice(QStringLiteral("d1")));
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    EXPECT_EQ(int(account.invalidations.size()), c.invalidations);
    EXPECT_EQ(bool(error.response()), c.withResponse);
}

// The same code 401 invalidates the login on a 200 status but not on a 500: compare Expired with
// FailingStatusWithEnvelope, which keeps its desc and expects 0 invalidations. A success code
// cannot rescue a failing status either: 503 with code 200 still ends as -503.
INSTANTIATE_TEST_SUITE_P(Codes, ResultCodeTest,
    ::testing::Values(CodeCase {"Expired", 200, R"({"code":401,"desc":"x"})", "application/json", 401,
                          "认证失效，请重新登录", 1, true},
        CodeCase {"KickedOut", 200, R"({"code":402,"desc":"x"})", "application/json", 402, "当前设备被挤下线",
            1, true},
        CodeCase {"ServerCode", 200, R"({"code":500,"desc":"服务繁忙"})", "application/json", 500, "服务繁忙",
            0, true},
        CodeCase {"BadGatewayHtml", 502, "<html>bad</html>", "text/html", -502, "Bad Gateway", 0, false},
        CodeCase {"FailingStatusWithEnvelope", 500, R"({"code":401,"desc":"令牌坏了"})", "application/json",
            401, "令牌坏了", 0, true},
        // A failing status is never reported as "成功", also when the body names no failure.
        CodeCase {"FailingStatusWithoutCode", 500, R"({"data":null})", "application/json", -500,
            "Internal Server Error", 0, false},
        CodeCase {"FailingStatusWithSuccessCode", 503, R"({"code":200,"desc":"成功"})", "application/json",
            -503, "Service Unavailable", 0, false},
        CodeCase {"NotJsonOnSuccess", 200, "plain", "text/plain", 0, "响应数据格式错误", 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ResultCodeTest, ExpiredCodeInvalidatesWithItsReason)
{
    // The answer has no desc, so the reason can come from the code 402 alone.
    server.answerJson("/primary/device/delete", R"({"code":402})");
    errorOf(client().app().deleteDevice(QStringLiteral("d1")));
    ASSERT_EQ(account.invalidations.size(), 1u);
    EXPECT_EQ(account.invalidations[0], ApiAccount::InvalidReason::userLoginLimit);
}

TEST_F(ResultCodeTest, RefusedShortTokenIsReplayedOnceThenForgotten)
{
    // This one script answers both attempts. The call goes out with short-1 and gets 403, the user
    // info supplies short-2, and the replay gets 403 again. The client then gives up and drops the
    // short token, so a refusing server cannot cause an endless loop.
    server.answerJson("/primary/device/delete", R"({"code":403,"desc":"x"})");
    server.answerJson("/primary/user/info", R"({"data":{"basic":{"token":"short-2","channel":"h:1"}}})");

    ApiError error = errorOf(client().app().deleteDevice(QStringLiteral("d1")));
    EXPECT_EQ(error.code(), 403);
    EXPECT_EQ(error.message(), QStringLiteral("认证失效，请稍后重试"));
    EXPECT_EQ(server.count("/primary/user/info"), 1u);
    auto calls = server.receivedAt("/primary/device/delete");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].header("Token"), "short-1");
    EXPECT_EQ(calls[1].header("Token"), "short-2");
    EXPECT_EQ(account.sTokenInvalidations, 1);
    EXPECT_TRUE(account.sToken().isEmpty());
}

TEST_F(ResultCodeTest, LongTokenRequestIsNeverReplayedWithTheShortToken)
{
    // User info travels with the long token, and it is also the call that supplies short tokens. A
    // refresh could not cure its 403, so exactly one request is expected.
    server.answerJson("/primary/user/info", R"({"code":403,"desc":"x"})");
    ApiError error = errorOf(client().app().getUserInfo(10));
    EXPECT_EQ(error.code(), 403);
    auto calls = server.receivedAt("/primary/user/info");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("Token"), account.token().toStdString());
}

TEST_F(ResultCodeTest, ReplayThatSucceedsReplacesTheFirstAnswer)
{
    LoopbackServer::Script script;
    // The answer depends on the Token header: short-1 is refused with 403 and short-2 gets the
    // data, so the call can succeed only through a refresh and a replay.
    script.dynamic = [](const LoopbackServer::Received &request) {
        LoopbackServer::Script answer;
        answer.body
            = request.header("Token") == "short-2" ? R"({"code":200,"data":{"count":3}})" : R"({"code":403})";
        return answer;
    };
    server.answer("/primary/notice/profile", script);
    server.answerJson("/primary/user/info", R"({"data":{"basic":{"token":"short-2","channel":"h:1"}}})");

    Json result = waitFor(client().app().noticeProfile());
    EXPECT_EQ(result["count"], 3);
    // The replay was accepted, so the new short token has to stay in the account.
    EXPECT_EQ(account.sTokenInvalidations, 0);
}

TEST_F(ResultCodeTest, RefusedConnectionMeansServiceUnavailable)
{
    // Listening without a port number lets the system choose a free one. The number is read before
    // close(), since a closed server reports port 0, and afterwards a connection to it is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    ApiSetup setup = makeSetup();
    setup.appHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ApiWrapper refused(setup);
    ApiError error = errorOf(refused.app().deleteDevice(QStringLiteral("d1")));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("服务暂时不可用"));
}

TEST_F(ResultCodeTest, RedirectToAnotherOriginNeverCarriesTheToken)
{
    // A second server has its own port and is therefore another origin. Status 307 asks the client
    // to repeat the same method and body there, so a client that followed it would show up in the
    // second server's list.
    LoopbackServer elsewhere;
    elsewhere.answerJson("/primary/device/delete", R"({"code":200})");
    server.answerJson("/primary/device/delete", "", 307,
        {{"Location", elsewhere.base().toStdString() + "/primary/device/delete"}});
    ApiError error = errorOf(client().app().deleteDevice(QStringLiteral("d1")));
    EXPECT_NE(error.code(), -1000); // the call fails instead of following
    EXPECT_TRUE(elsewhere.received().empty());
}

TEST_F(ResultCodeTest, PlainHttpToAnotherHostIsNeverSent)
{
    // The .invalid domain is reserved and never resolves. Getting the HTTPS message instead of a
    // network error shows that the address is refused before a lookup matters.
    ApiSetup setup = makeSetup();
    setup.appHost = QStringLiteral("http://service.invalid");
    ApiWrapper plain(setup);
    ApiError error = errorOf(plain.app().deleteDevice(QStringLiteral("d1")));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("服务地址必须使用HTTPS"));
}

TEST_F(ResultCodeTest, CancelAbortsARunningCall)
{
    LoopbackServer::Script held;
    held.hold = true;
    server.answer("/primary/device/delete", held);
    // The call receives the address of this token, so the token must outlive the task.
    ApiCancelToken token;
    auto task = client().app().deleteDevice(QStringLiteral("d1"), &token);
    // waitForHeld() needs its own thread because errorOf() occupies this one until the call ends.
    // The cancel is posted with the token as context object, so it runs in the token's thread and
    // not in the watcher.
    std::thread watcher([this, &token] {
        if (server.waitForHeld())
            QMetaObject::invokeMethod(&token, [&token] { token.cancel(); });
    });
    ApiError error = errorOf(std::move(task));
    server.release();
    // Destroying a std::thread that is still joinable ends the program, so the join comes before
    // the scope closes.
    watcher.join();
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("请求被取消"));
}

TEST_F(ResultCodeTest, CancellingAfterTheCallEndedTouchesNothing)
{
    server.answerJson("/primary/device/delete", R"({"code":200})");
    ApiCancelToken token;
    waitFor(client().app().deleteDevice(QStringLiteral("d1"), &token));
    token.cancel();
    // Gives work that a late cancel might have queued a chance to run before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(server.count("/primary/device/delete"), 1u);
}

TEST_F(ResultCodeTest, CancelledTokenCarriesItsMessageAndSendsNothing)
{
    // The token is cancelled before the call starts, so the call must fail with the token's own
    // text and leave the request count at 0.
    ApiCancelToken token;
    token.cancel(QStringLiteral("页面已关闭"));
    ApiError error = errorOf(client().app().deleteDevice(QStringLiteral("d1"), &token));
    EXPECT_EQ(error.message(), QStringLiteral("页面已关闭"));
    EXPECT_EQ(server.count("/primary/device/delete"), 0u);
}

} // namespace
