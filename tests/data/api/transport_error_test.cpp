#include "api_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TransportCase
{
    const char *name;
    ApiHttpError::Type type;
    std::optional<QNetworkReply::NetworkError> networkError;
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
    failure.networkError = c.networkError;
    ApiError error = client().handError(failure);
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    EXPECT_FALSE(error.response());
}

using Type = ApiHttpError::Type;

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
        TransportCase {"Handshake", Type::other, QNetworkReply::SslHandshakeFailedError,
            "SSL handshake failed", "SSL handshake failed"},
        TransportCase {"NoText", Type::other, std::nullopt, "", "null"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
