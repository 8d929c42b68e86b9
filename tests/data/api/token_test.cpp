/*
 * Follows the two tokens through the client. The long token belongs to the account and is used to
 * fetch user info, whose basic block supplies the short token that ordinary calls carry. The tests
 * clear or keep the account's short token, start calls, and then read the recorded headers to see
 * which token travelled and how often it was fetched. They also cover guests, cancelled waiters,
 * failed fetches, explicit refreshes and logout.
 */
#include "api_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

const char *userInfoAnswer = R"({"code":200,"data":{"basic":{"token":"short-new","channel":"push:1883"}}})";

class TokenTest : public ApiFixture
{
};

TEST_F(TokenTest, GuestCallIsRefusedWithoutTraffic)
{
    // A guest is turned away on the client side, so the empty request list matters as much as the
    // message.
    account = MemoryAccount::guest();
    ApiError error = errorOf(client().app().getDeviceList());
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("请先登录账号再操作"));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(TokenTest, TenCallsWithoutShortTokenFetchItOnce)
{
    account.sTokenValue.clear();
    server.answerJson("/primary/user/info", userInfoAnswer);
    server.answerJson("/primary/device/delete", R"({"code":200})");

    // The ten calls are started before the first wait, so they overlap while the short token is
    // missing. One of them fetches it and the others have to share the result; waiting inside the
    // first loop would run them one by one and prove nothing about sharing.
    std::vector<QCoro::Task<>> calls;
    for (int i = 0; i < 10; ++i)
        calls.push_back(client().app().deleteDevice(QString::number(i)));
    // A task can be moved but not copied, hence the reference and the move.
    for (auto &call : calls)
        waitFor(std::move(call));

    auto infos = server.receivedAt("/primary/user/info");
    ASSERT_EQ(infos.size(), 1u);
    // The fetch cannot use the short token it is about to obtain, so it carries the long one.
    EXPECT_EQ(infos[0].header("Token"), account.token().toStdString());
    EXPECT_EQ(bodyOf(infos[0]), Json({{"section", 1}}));
    EXPECT_EQ(infos[0].header("Device"), "3:120:device-1");
    auto deletes = server.receivedAt("/primary/device/delete");
    ASSERT_EQ(deletes.size(), 10u);
    for (const auto &request : deletes)
        EXPECT_EQ(request.header("Token"), "short-new");
    EXPECT_EQ(account.fills, 1);
}

TEST_F(TokenTest, CancelledCallsLeaveTheShortTokenQueue)
{
    account.sTokenValue.clear();
    LoopbackServer::Script held;
    held.body = userInfoAnswer;
    held.hold = true; // the short-token fetch gets no answer
    server.answer("/primary/user/info", held);
    server.answerJson("/primary/device/delete", R"({"code":200})");

    // The first call starts the fetch and the second waits for its result, so the two tokens
    // cancel two different states.
    ApiCancelToken fetching, waiting;
    auto first = client().app().deleteDevice(QStringLiteral("1"), &fetching);
    auto second = client().app().deleteDevice(QStringLiteral("2"), &waiting);
    // Runs the event loop until the fetch has reached the server. Cancelling earlier would test
    // calls that had not yet got to the held fetch.
    while (server.count("/primary/user/info") == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The waiter is cancelled first, while the fetch is still open, and must end without its
    // answer. Cancelling the fetching call then ends the fetch itself, so the account is never
    // filled.
    waiting.cancel();
    EXPECT_EQ(errorOf(std::move(second)).message(), QStringLiteral("请求被取消"));
    fetching.cancel();
    EXPECT_EQ(errorOf(std::move(first)).message(), QStringLiteral("请求被取消"));
    EXPECT_EQ(account.fills, 0);

    // The queue is free again: the next call fetches the short token itself.
    server.answerJson("/primary/user/info", userInfoAnswer);
    waitFor(client().app().deleteDevice(QStringLiteral("3")));
    EXPECT_EQ(account.sToken(), QStringLiteral("short-new"));
    // Just the third call may appear here; the cancelled calls 1 and 2 must not be sent later,
    // once a short token exists.
    auto deletes = server.receivedAt("/primary/device/delete");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(bodyOf(deletes[0]), Json({{"id", "3"}}));
}

TEST_F(TokenTest, UserInfoTravelsWithTheLongToken)
{
    // This answer has no code field and still counts as a success.
    server.answerJson("/primary/user/info", R"({"data":{"wallet":{"ling":5}}})");
    UserInfoDto info = waitFor(client().app().getUserInfo(16));
    // Asserted because the next line dereferences the optional block.
    ASSERT_TRUE(info.wallet);
    EXPECT_EQ(info.wallet->ling, 5);
    auto requests = server.receivedAt("/primary/user/info");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Token"), account.token().toStdString());
}

TEST_F(TokenTest, IgnoreTokenEndpointsCarryNoToken)
{
    server.answerJson("/oauth/validCode/send", R"({"data":{"receiver":"138","countdown":60}})");
    SendValidCodeDto sent = waitFor(client().app().sendValidCode(41, QStringLiteral("13800000000")));
    EXPECT_EQ(sent.countdown, 60);
    auto requests = server.received();
    ASSERT_EQ(requests.size(), 1u);
    // Asks for the header's presence, since an empty Token header would also be wrong. The Device
    // header is still sent.
    EXPECT_FALSE(requests[0].hasHeader("Token"));
    EXPECT_EQ(requests[0].header("Device"), "3:120:device-1");
}

struct ShortTokenFailure
{
    const char *name;
    // This is the answer to the short-token fetch, not to the call under test.
    const char *answer;
    int invalidations;
};

void PrintTo(const ShortTokenFailure &c, std::ostream *os)
{
    *os << c.name;
}

class ShortTokenFailureTest
    : public ApiFixture
    , public ::testing::WithParamInterface<ShortTokenFailure>
{
};

TEST_P(ShortTokenFailureTest, CallFailsAsInvalidOperation)
{
    // Without a short token the device list has to fetch one first, and that fetch meets the
    // scripted failure.
    account.sTokenValue.clear();
    server.answerJson("/primary/user/info", GetParam().answer);
    ApiError error = errorOf(client().app().getDeviceList());
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("失效操作"));
    EXPECT_EQ(int(account.invalidations.size()), GetParam().invalidations);
    // With no short token to carry, the original call must not go out at all.
    EXPECT_EQ(server.count("/primary/device/list"), 0u);
}

// Codes 401 and 402 invalidate the login even when they come from the inner fetch; the other
// failures leave it alone. Garbage has a number where the token's text belongs, so a success code
// is not enough. The caller sees the same error in each row.
INSTANTIATE_TEST_SUITE_P(Answers, ShortTokenFailureTest,
    ::testing::Values(ShortTokenFailure {"Expired", R"({"code":401})", 1},
        ShortTokenFailure {"KickedOut", R"({"code":402})", 1},
        ShortTokenFailure {"OtherCode", R"({"code":500})", 0},
        ShortTokenFailure {"NoBasicBlock", R"({"code":200,"data":{}})", 0},
        ShortTokenFailure {"Garbage", R"({"code":200,"data":{"basic":{"token":1}}})", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TokenTest, RefreshWithAnOlderTokenNeedsNoTraffic)
{
    // The argument is the token the caller found refused. The account already holds short-1, so
    // short-0 has been replaced and a new fetch would be wasted.
    waitFor(client().app().refreshSToken(QStringLiteral("short-0")));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(TokenTest, RefreshWithTheCurrentTokenFetchesANewOne)
{
    server.answerJson("/primary/user/info", userInfoAnswer);
    // Here the refused token is the one still held, so a fetch is due. It goes through user info,
    // which is why the count for /refreshSToken stays 0.
    waitFor(client().app().refreshSToken(QStringLiteral("short-1")));
    EXPECT_EQ(account.sToken(), QStringLiteral("short-new"));
    EXPECT_EQ(server.count("/refreshSToken"), 0u);
    EXPECT_EQ(server.count("/primary/user/info"), 1u);
}

TEST_F(TokenTest, FailedRefreshIsInvalidOperation)
{
    server.answerJson("/primary/user/info", R"({"code":500})");
    ApiError error = errorOf(client().app().refreshSToken(QStringLiteral("short-1")));
    EXPECT_EQ(error.message(), QStringLiteral("失效操作"));
}

TEST_F(TokenTest, LogoutSendsTheGivenTokenAndAnEmptyBody)
{
    // The account is already a guest, so the token has to come from the argument. Logout is
    // therefore exempt from the refusal that other calls meet without a login.
    account = MemoryAccount::guest();
    server.answerJson("/primary/auth/logout", R"({"code":200})");
    const QString longToken(60, QLatin1Char('T'));
    waitFor(client().app().logout(longToken));
    auto requests = server.receivedAt("/primary/auth/logout");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Token"), longToken.toStdString());
    // The body is an empty JSON object, not zero bytes.
    EXPECT_EQ(bodyOf(requests[0]), Json::object());
}

} // namespace
