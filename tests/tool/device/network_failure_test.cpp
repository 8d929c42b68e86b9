/*
 * Checks how failures from network replies, sockets and host lookups become short Chinese texts
 * for the author, while the library's own words are kept apart for the log. A parameterised table
 * fixes the text of individual reply errors, and a loop over Qt's enum covers the rest. Socket and
 * lookup errors are first reduced to a NetworkFailure::Kind, which has a text of its own.
 * NetworkError carries both parts: message() for the author and detail() for logText().
 */
#include "testkit/case_name.h"
#include "tool/device/network_failure.h"

#include <QMetaEnum>
#include <QRegularExpression>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

struct ReplyCase
{
    std::string name;
    QNetworkReply::NetworkError error;
    QString text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyCase. Failures then print the case name instead of the raw bytes of the struct.
void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class NetworkFailureReplyTest : public ::testing::TestWithParam<ReplyCase>
{
};

// What the author reads for each failure of a network reply an author meets.
TEST_P(NetworkFailureReplyTest, TellsTheFailureInChinese)
{
    const ReplyCase &c = GetParam();
    EXPECT_EQ(NetworkFailure::text(c.error), c.text);
    // The exception gets English words as its detail, but what() must give just the author's text,
    // encoded as UTF-8.
    EXPECT_EQ(QString::fromUtf8(NetworkError(c.error, QStringLiteral("library words")).what()), c.text);
}

using E = QNetworkReply::NetworkError;

// Several errors share one text on purpose of the table: a dropped network and a failed session
// both read as an interrupted connection, and both redirect errors read alike.
INSTANTIATE_TEST_SUITE_P(Errors, NetworkFailureReplyTest,
    ::testing::Values(ReplyCase {"refused", E::ConnectionRefusedError, QStringLiteral("服务器拒绝连接")},
        ReplyCase {"closed", E::RemoteHostClosedError, QStringLiteral("服务器断开了连接")},
        ReplyCase {"host_not_found", E::HostNotFoundError, QStringLiteral("找不到服务器")},
        ReplyCase {"timed_out", E::TimeoutError, QStringLiteral("连接超时")},
        ReplyCase {"cancelled", E::OperationCanceledError, QStringLiteral("连接已取消")},
        ReplyCase {"tls", E::SslHandshakeFailedError, QStringLiteral("TLS握手失败")},
        ReplyCase {"network_dropped", E::TemporaryNetworkFailureError, QStringLiteral("网络连接中断")},
        ReplyCase {"session_failed", E::NetworkSessionFailedError, QStringLiteral("网络连接中断")},
        ReplyCase {"redirects", E::TooManyRedirectsError, QStringLiteral("服务器重定向出错")},
        ReplyCase {"insecure_redirect", E::InsecureRedirectError, QStringLiteral("服务器重定向出错")},
        ReplyCase {"proxy_refused", E::ProxyConnectionRefusedError, QStringLiteral("代理服务器拒绝连接")},
        ReplyCase {"proxy_closed", E::ProxyConnectionClosedError, QStringLiteral("代理服务器断开了连接")},
        ReplyCase {"proxy_not_found", E::ProxyNotFoundError, QStringLiteral("找不到代理服务器")},
        ReplyCase {"proxy_timed_out", E::ProxyTimeoutError, QStringLiteral("代理服务器连接超时")},
        ReplyCase {"proxy_authentication", E::ProxyAuthenticationRequiredError,
            QStringLiteral("代理服务器需要认证")},
        ReplyCase {"protocol", E::ProtocolFailure, QStringLiteral("网络协议出错")},
        ReplyCase {"unknown_scheme", E::ProtocolUnknownError, QStringLiteral("网络协议出错")},
        ReplyCase {"access_denied", E::ContentAccessDenied, QStringLiteral("服务器拒绝了请求")},
        ReplyCase {"server_error", E::InternalServerError, QStringLiteral("服务器拒绝了请求")},
        ReplyCase {"unknown", E::UnknownNetworkError, QStringLiteral("网络错误")}),
    testkit::CaseName());

// Every error a reply can carry, also those of a later Qt, is told in Chinese: no word of the
// library's English reaches the author (TLS is the name of the protocol).
TEST(NetworkFailureTest, NoReplyErrorIsToldInEnglish)
{
    const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    // An enum without meta information would have no keys, and the loop below would pass without
    // checking anything.
    ASSERT_GT(errors.keyCount(), 20);
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (int i = 0; i < errors.keyCount(); ++i) {
        SCOPED_TRACE(errors.key(i));
        const QString text = NetworkFailure::text(QNetworkReply::NetworkError(errors.value(i)));
        EXPECT_FALSE(text.isEmpty());
        // QString::remove() changes the string in place, so it works on a copy and the failure
        // message still shows the full text.
        EXPECT_FALSE(QString(text).remove(QStringLiteral("TLS")).contains(latin)) << text.toStdString();
    }
    // 999 is no enumerator, so this reaches the fallback text for values that the mapping does not
    // know.
    EXPECT_EQ(NetworkFailure::text(QNetworkReply::NetworkError(999)), QStringLiteral("服务器拒绝了请求"));
}

// The socket errors the push link meets, by errno; one that says nothing of the network is none.
TEST(NetworkFailureTest, SocketErrorsByErrno)
{
    using K = NetworkFailure::Kind;
    // Different errno values may share a kind: a reset and a broken pipe both mean that the peer
    // closed. Zero and ENOMEM give an empty optional, because neither tells anything about the
    // network.
    const struct
    {
        const char *name;
        int error;
        std::optional<K> kind;
    } cases[] = {
        {"refused", ECONNREFUSED, K::refused},
        {"reset", ECONNRESET, K::closed},
        {"broken_pipe", EPIPE, K::closed},
        {"timed_out", ETIMEDOUT, K::timedOut},
        {"host_unreachable", EHOSTUNREACH, K::unreachable},
        {"network_unreachable", ENETUNREACH, K::unreachable},
        {"protocol", EPROTO, K::protocol},
        {"none", 0, std::nullopt},
        {"no_memory", ENOMEM, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkFailure::kindOfErrno(c.error), c.kind);
    }
    EXPECT_EQ(NetworkFailure::text(K::unreachable), QStringLiteral("网络不可达"));
    EXPECT_EQ(NetworkFailure::kindOf(QHostInfo::HostNotFound), K::hostNotFound);
    // Even an unspecified lookup error counts as host not found, since it came from resolving a
    // name.
    EXPECT_EQ(NetworkFailure::kindOf(QHostInfo::UnknownError), K::hostNotFound);
}

// The library's words go to the log only: on one line, cut to a bound, after the author's text.
TEST(NetworkFailureTest, TheLibrarysWordsStayForTheLog)
{
    const NetworkError error(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection\nrefused"));
    EXPECT_EQ(error.message(), QStringLiteral("服务器拒绝连接"));
    // The line break became a space, so one failure stays on one log line.
    EXPECT_EQ(error.detail(), QStringLiteral("Connection refused"));
    EXPECT_EQ(NetworkFailure::logText(error), QStringLiteral("服务器拒绝连接（Connection refused）"));
    // A plain AppException has no library detail, so its message is logged without added brackets.
    EXPECT_EQ(
        NetworkFailure::logText(AppException(QStringLiteral("上传失败(3)"))), QStringLiteral("上传失败(3)"));

    // Far longer than the limit, to force the cut.
    const QString flood = QString(5000, QLatin1Char('x'));
    const NetworkError long_(NetworkFailure::Kind::tls, flood);
    // The limit includes the ellipsis (U+2026) that marks the cut: it is the last character within
    // detailLimit, not one added beyond it.
    EXPECT_EQ(long_.detail().size(), NetworkFailure::detailLimit);
    EXPECT_TRUE(long_.detail().endsWith(QChar(0x2026)));
}

} // namespace
