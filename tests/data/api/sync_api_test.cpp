/*
 * Runs the sync calls against the loopback server and compares both the bytes sent and the results
 * decoded. Checkout is the odd one: it sends JSON but reads a raw protobuf message, and falls back
 * to the JSON envelope when the answer is not one. Commit sends signed positional fields, while
 * token sends its field by name and running sends no body. The last test sends nothing and just
 * resolves the service address from the settings.
 */
#include "api_fixture.h"
#include "data/api/sync_api.h"
#include "util/cryptos.h"

#include <gtest/gtest.h>

// The sync service's five calls on the REST client.
class SyncApiTest : public ApiFixture
{
protected:
    SyncApi &sync() { return client().sync(); }
};

TEST_F(SyncApiTest, ACheckoutSendsOnlyTheFieldsThatAreSetAndReadsRawBytes)
{
    CheckoutResult answer;
    answer.set_sequence(9);
    // Setting 0 explicitly marks the field as present, which must survive the trip; a reader that
    // looked at the value alone could not tell it from an unset field.
    answer.set_storage(0);
    DatResource *resource = answer.add_download();
    resource->set_sequence(8);
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end. The count is 2 control bytes plus 2 characters of 3 UTF-8 bytes each, so
    // 8.
    resource->set_data(std::string("\0\x01变更", 8));
    answer.mutable_upload()->set_applysequence(10);
    LoopbackServer::Script script;
    script.body = answer.SerializeAsString();
    script.contentType = "application/octet-stream";
    server.answer("/sync/checkout", script);

    const CheckoutResult result = waitFor(sync().checkout(CheckoutParam {4, std::nullopt, std::nullopt}));
    EXPECT_EQ(result.SerializeAsString(), answer.SerializeAsString());
    EXPECT_TRUE(result.has_storage()) << "a storage of 0 is still present";
    // The second call sets both flags, one of them to false. False must still be sent, since
    // leaving a field out is reserved for nullopt.
    waitFor(sync().checkout(CheckoutParam {4, true, false}));
    const auto requests = server.receivedAt("/sync/checkout");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, R"({"sequence":4})");
    EXPECT_EQ(requests[1].body, R"({"sequence":4,"applyUpload":true,"intactUpload":false})");
    EXPECT_FALSE(requests[0].header("Token").empty()) << "a business call like any other";
}

TEST_F(SyncApiTest, ACheckoutAnsweredWithAnEnvelopeFailsWithItsCodeAfterTheTokenHandling)
{
    // The body is an envelope where protobuf bytes are expected. It goes through the usual 401
    // handling, so the fixed text replaces "expired" and the login is invalidated once.
    server.answerJson("/sync/checkout", R"({"code":401,"desc":"expired","data":null})");
    const ApiError error = errorOf(sync().checkout(CheckoutParam {1, std::nullopt, std::nullopt}));
    EXPECT_EQ(error.code(), 401);
    EXPECT_EQ(error.message(), QStringLiteral("认证失效，请重新登录"));
    EXPECT_EQ(account.invalidations.size(), 1u);
}

TEST_F(SyncApiTest, ACheckoutAnsweredWithNeitherFailsWithTheDecodingError)
{
    server.answerJson("/sync/checkout", "not an answer at all");
    // The failure is caught as AppException, and ADD_FAILURE makes the test fail if the call
    // returns normally.
    try {
        waitFor(sync().checkout(CheckoutParam {1, std::nullopt, std::nullopt}));
        ADD_FAILURE() << "no failure";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("同步检出响应无法解析"));
    }
    // The size is asserted first because the next check reads element 0.
    ASSERT_EQ(errorLines.size(), 1);
    EXPECT_TRUE(errorLines[0].startsWith(QStringLiteral("handleResult:同步检出响应无法解析")))
        << errorLines[0].toStdString();
}

TEST_F(SyncApiTest, ACommitIsSignedWithoutTheAccountValuesThatHoldTheirDefault)
{
    server.answerJson("/sync/commit", R"({"code":200,"desc":"成功","data":{"resource":"u1/5 120"}})");
    // The nullopt at the end takes the sixth letter, f, which stays absent in both requests.
    const CommitParam param {QStringLiteral("qq"), QStringLiteral("u1/5"), -20, 120, true, std::nullopt};
    // An account of 1 and 0 holds the defaults, so g and h are left out of the body and of the
    // digest. The digested text is qq, u1/5, -20, 120, 1, SC and the minute, joined without
    // separators.
    const CommitResult result = waitFor(sync().commit(param, SyncApi::Account {1, 0}));
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.resource, QStringLiteral("u1/5 120"));
    // Other account values are sent as g and h. They keep these letters although f is missing,
    // because positions are counted before empty values are dropped.
    waitFor(sync().commit(param, SyncApi::Account {3, 2}));

    const auto requests = server.receivedAt("/sync/commit");
    ASSERT_EQ(requests.size(), 2u);
    const Json plain = bodyOf(requests[0]);
    EXPECT_EQ(plain.dump(),
        R"({"a":"qq","b":"u1/5","c":-20,"d":120,"e":1,"sc":")"
            + Cryptos::md5Text(QStringLiteral("qqu1/5-201201SC") + QString::number(nowMs / 60000))
                  .toStdString()
            + R"("})");
    const Json member = bodyOf(requests[1]);
    EXPECT_EQ(member["g"], 3);
    EXPECT_EQ(member["h"], 2);
    EXPECT_FALSE(member.contains("f"));
}

TEST_F(SyncApiTest, TokenRunningAndDiscard)
{
    server.answerJson("/sync/token", R"({"code":200,"desc":"成功","data":{"credential":"a b c d e f"}})");
    EXPECT_EQ(
        waitFor(sync().token(TokenParam {QStringLiteral("qq")})).credential, QStringLiteral("a b c d e f"));
    EXPECT_EQ(server.receivedAt("/sync/token").at(0).body, R"({"zone":"qq"})");
    server.answerJson("/sync/running", R"({"code":200,"desc":"成功","data":null})");
    server.answerJson("/sync/discard", R"({"code":200,"desc":"成功","data":null})");
    waitFor(sync().running());
    waitFor(sync().discard());
    EXPECT_EQ(server.receivedAt("/sync/running").at(0).body, "");
    // From here the same path answers with a failure, to show that a call without a result value
    // still reports the envelope's code.
    server.answerJson("/sync/discard", R"({"code":500,"desc":"服务端出错","data":null})");
    EXPECT_EQ(errorOf(sync().discard()).code(), 500);
}

TEST_F(SyncApiTest, TheServiceAddressIsItsOwnSettingOrFollowsTheAppHost)
{
    struct Case
    {
        const char *name;
        QString own;
        QString expected;
    };
    // The slashes at the join must neither double nor vanish: "cloud/" and "/sync/token" give
    // /cloud/sync/token. An absolute address ignores the app host, and a null one falls back to
    // it.
    const std::vector<Case> cases {
        {"an absolute address as it is", QStringLiteral("https://sync.example/"),
            QStringLiteral("https://sync.example/sync/token")},
        {"a relative one below the app host", QStringLiteral("cloud/"),
            QStringLiteral("https://app.example/cloud/sync/token")},
        {"none: the app host", QString(), QStringLiteral("https://app.example/sync/token")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApiSetup setup = makeSetup();
        setup.appHost = QStringLiteral("https://app.example");
        setup.syncHost = c.own;
        // Each case needs its own wrapper, since the hosts are handed over in the setup. Only the
        // address is computed, so the example hosts are not contacted.
        const ApiWrapper wrapper(setup);
        EXPECT_EQ(wrapper.syncService().urlOf(QStringLiteral("/sync/token")).toString(), c.expected);
    }
}
