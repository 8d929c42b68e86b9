/*
 * Tests an endpoint that answers with bytes instead of a JSON envelope. checkout posts a request
 * and gives the bytes to transformBytes with readPacked as the reader. Bytes that readPacked
 * refuses but that hold an error envelope come out as an ApiError; bytes that are neither keep the
 * reader's own exception.
 */
#include "api_fixture.h"

#include <gtest/gtest.h>

namespace {

// A reader of a binary answer that accepts only bytes starting with "PK".
int readPacked(const QByteArray &bytes)
{
    if (!bytes.startsWith("PK"))
        throw std::runtime_error("not a package");
    return int(bytes.size());
}

class RawBytesTest : public ApiFixture
{
protected:
    QCoro::Task<int> checkout()
    {
        ApiEndpoint endpoint;
        endpoint.path = QStringLiteral("/checkout");
        endpoint.rawBytes = true;
        Json body = {{"sequence", 1}};
        ApiAnswer answer = co_await client().syncService().postBytes(std::move(endpoint), std::move(body));
        co_return client().transformBytes<int>(answer.bytes, &readPacked);
    }

    void answerBytes(const std::string &body)
    {
        LoopbackServer::Script script;
        script.body = body;
        script.contentType = "application/octet-stream";
        server.answer("/checkout", script);
    }
};

TEST_F(RawBytesTest, BytesAreReadByTheConversion)
{
    // The explicit length keeps the zero byte; built from the pointer alone, the string would end
    // after "PK".
    answerBytes(std::string("PK\x00\x01\xff", 5));
    EXPECT_EQ(waitFor(checkout()), 5);
    EXPECT_EQ(server.receivedAt("/checkout").at(0).header("Token"), "short-1");
}

TEST_F(RawBytesTest, RefusedBytesAreReadAsAnEnvelope)
{
    answerBytes(R"({"code":401,"desc":"x"})");
    ApiError error = errorOf(checkout());
    // A code 401 found this way has its usual effects: the account is invalidated and the message
    // is the client's own text, not the "x" of the answer.
    EXPECT_EQ(error.code(), 401);
    EXPECT_EQ(error.message(), QStringLiteral("认证失效，请重新登录"));
    EXPECT_EQ(account.invalidations.size(), 1u);
}

TEST_F(RawBytesTest, BytesThatAreNeitherFailWithTheConversionError)
{
    answerBytes("garbage");
    EXPECT_THROW(waitFor(checkout()), std::runtime_error);
    ASSERT_EQ(errorLines.size(), 1);
    EXPECT_TRUE(errorLines[0].startsWith(QStringLiteral("handleResult:")));
}

} // namespace
