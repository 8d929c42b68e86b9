/*
 * Checks that failures below the HTTP answer become ApiErrors with code 0 and a Chinese message.
 * The table builds ApiHttpError values by hand and passes them to handError, so no traffic is
 * needed. The last test provokes two real failures on the loopback and expects the same messages
 * through a complete call.
 */
#include "api_fixture.h"
#include "testkit/closed_port.h"

#include <gtest/gtest.h>

namespace {

struct TransportCase
{
    const char *name;
    ApiHttpError::Type type;
    // Set in rows of type other, where it selects the message; the timeouts and cancellations are
    // told apart by type alone.
    std::optional<QNetworkReply::NetworkError> networkError;
    // The failure's own text. It is expected to reach the user for a cancel that carries one, but
    // not for the network errors.
    const char *text;
    const char *message;
};

void PrintTo(const TransportCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransportErrorTest
    : public ApiFixture
    , public ::testing::WithParamInterface<TransportCase>
{
};

TEST_P(TransportErrorTest, BecomesACodeZeroApiError)
{
    const auto &c = GetParam();
    ApiHttpError failure(c.type, ApiRequest(), QString::fromUtf8(c.text));
    // The network error is a separate field, filled in after construction, so both empty and set
    // values can be tried.
    failure.networkError = c.networkError;
    ApiError error = client().handError(failure);
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    // Nothing was received from a server, so there is no response to attach.
    EXPECT_FALSE(error.response());
}

using Type = ApiHttpError::Type;

// The two cancel rows differ in their text: an empty one gives the default message, while "失效操作"
// is passed on unchanged. Refused, handshake, redirect and proxy errors have messages of their
// own; the remaining network errors listed share the network-unavailable one. NoText has neither
// an error nor a text and ends as the literal "null".
INSTANTIATE_TEST_SUITE_P(Failures, TransportErrorTest,
    ::testing::Values(
        TransportCase {"Connect", Type::connectTimeout, std::nullopt, "", "连接超时，请检查您的网络设置"},
        TransportCase {"Send", Type::sendTimeout, std::nullopt, "", "请求超时，请检查您的网络设置"},
        TransportCase {"Receive", Type::receiveTimeout, std::nullopt, "", "响应超时，请检查您的网络设置"},
        TransportCase {"CancelWithoutText", Type::cancel, std::nullopt, "", "请求被取消"},
        TransportCase {"Rejected", Type::cancel, std::nullopt, "失效操作", "失效操作"},
        TransportCase {
            "Refused", Type::other, QNetworkReply::ConnectionRefusedError, "refused", "服务暂时不可用"},
        TransportCase {"HostNotFound", Type::other, QNetworkReply::HostNotFoundError, "x",
            "当前网络不可用，请检查您的网络设置"},
        TransportCase {"Closed", Type::other, QNetworkReply::RemoteHostClosedError, "x",
            "当前网络不可用，请检查您的网络设置"},
        // The library's English never reaches the author.
        TransportCase {"Handshake", Type::other, QNetworkReply::SslHandshakeFailedError,
            "SSL handshake failed", "TLS握手失败"},
        TransportCase {"Redirects", Type::other, QNetworkReply::TooManyRedirectsError, "Too many redirects",
            "服务器重定向出错"},
        TransportCase {"ProxyAuthentication", Type::other, QNetworkReply::ProxyAuthenticationRequiredError,
            "Proxy requires authentication", "代理服务器需要认证"},
        TransportCase {"Unknown", Type::other, QNetworkReply::UnknownNetworkError, "x",
            "当前网络不可用，请检查您的网络设置"},
        TransportCase {"NoText", Type::other, std::nullopt, "", "null"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// Real failures on the loopback reach the author in Chinese: a port nothing listens on, and TLS
// spoken to a server that answers in plain HTTP.
class RealTransportTest : public ApiFixture
{
};

TEST_F(RealTransportTest, FailuresAreToldInChinese)
{
    ClosedPort closed;
    // Only the scheme is changed, so host and port still lead to the running plain HTTP server and
    // the connection itself succeeds before TLS fails.
    QString tls = server.base();
    tls.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    const struct
    {
        const char *name;
        QString host;
        QString message;
    } cases[] = {
        {"closed_port", closed.url(), QStringLiteral("服务暂时不可用")},
        {"tls_to_plain_http", tls, QStringLiteral("TLS握手失败")},
    };
    for (const auto &c : cases) {
        // Adds the case name to a failure report, since both cases run through the same checks.
        SCOPED_TRACE(c.name);
        ApiSetup setup = makeSetup();
        setup.appHost = c.host;
        // The host is part of the setup, so each case gets a new wrapper.
        ApiWrapper wrapper(setup);
        const ApiError error = errorOf(wrapper.app().exchangeGoods("g1", 1));
        EXPECT_EQ(error.code(), 0);
        EXPECT_EQ(error.message(), c.message);
    }
}
