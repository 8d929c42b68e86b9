/*
 * Sorts Qt reply errors, failed host lookups and errno values into one set of kinds, and gives
 * each kind a Chinese text. NetworkError builds on both steps: its message is the context plus the
 * kind's text, while the library's words are shortened and kept apart. logText() joins the two
 * again for the log.
 */
#include "tool/device/network_failure.h"

#include <cerrno>

NetworkFailure::Kind NetworkFailure::kindOf(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::ConnectionRefusedError:
        return Kind::refused;
    case E::RemoteHostClosedError:
        return Kind::closed;
    case E::HostNotFoundError:
        return Kind::hostNotFound;
    case E::TimeoutError:
        return Kind::timedOut;
    // Qt reports this after abort() as well, so a reply the program stopped itself also reads as
    // cancelled.
    case E::OperationCanceledError:
        return Kind::cancelled;
    case E::SslHandshakeFailedError:
        return Kind::tls;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return Kind::interrupted;
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
        return Kind::redirect;
    case E::ProxyConnectionRefusedError:
        return Kind::proxyRefused;
    case E::ProxyConnectionClosedError:
        return Kind::proxyClosed;
    case E::ProxyNotFoundError:
        return Kind::proxyNotFound;
    case E::ProxyTimeoutError:
        return Kind::proxyTimedOut;
    case E::ProxyAuthenticationRequiredError:
        return Kind::proxyAuthentication;
    case E::UnknownProxyError:
        return Kind::proxy;
    // These codes (301, 302 and 399) lie between the content and the server errors; without their
    // own cases the number test at the end would take them for answers.
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
        return Kind::protocol;
    case E::NoError:
    case E::UnknownNetworkError:
        return Kind::other;
    default:
        break;
    }
    // The rest are answers of the server (content and server errors, 201 to 499).
    return int(error) >= 200 ? Kind::answer : Kind::other;
}

// NoError gives hostNotFound too, so this is meant for a lookup already known to have failed.
NetworkFailure::Kind NetworkFailure::kindOf(QHostInfo::HostInfoError)
{
    // No address for the name, whatever the resolver said.
    return Kind::hostNotFound;
}

// An empty result differs from Kind::other: it lets the caller tell an errno without a meaning
// here, such as EINTR, from a connection failure.
std::optional<NetworkFailure::Kind> NetworkFailure::kindOfErrno(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return Kind::refused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return Kind::closed;
    case ETIMEDOUT:
        return Kind::timedOut;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
        return Kind::unreachable;
    case ENETRESET:
        return Kind::interrupted;
    case EPROTO:
        return Kind::protocol;
    default:
        return std::nullopt;
    }
}

QString NetworkFailure::text(Kind kind)
{
    // There is no default, so a compiler that warns about unhandled enumerators points out a new
    // kind without a text. Kind::other takes the general text at the end.
    switch (kind) {
    case Kind::refused:
        return QStringLiteral("服务器拒绝连接");
    case Kind::closed:
        return QStringLiteral("服务器断开了连接");
    case Kind::hostNotFound:
        return QStringLiteral("找不到服务器");
    case Kind::timedOut:
        return QStringLiteral("连接超时");
    case Kind::tls:
        return QStringLiteral("TLS握手失败");
    case Kind::unreachable:
        return QStringLiteral("网络不可达");
    case Kind::interrupted:
        return QStringLiteral("网络连接中断");
    case Kind::cancelled:
        return QStringLiteral("连接已取消");
    case Kind::proxyRefused:
        return QStringLiteral("代理服务器拒绝连接");
    case Kind::proxyClosed:
        return QStringLiteral("代理服务器断开了连接");
    case Kind::proxyNotFound:
        return QStringLiteral("找不到代理服务器");
    case Kind::proxyTimedOut:
        return QStringLiteral("代理服务器连接超时");
    case Kind::proxyAuthentication:
        return QStringLiteral("代理服务器需要认证");
    case Kind::proxy:
        return QStringLiteral("代理服务器出错");
    case Kind::redirect:
        return QStringLiteral("服务器重定向出错");
    case Kind::protocol:
        return QStringLiteral("网络协议出错");
    case Kind::answer:
        return QStringLiteral("服务器拒绝了请求");
    case Kind::other:
        break;
    }
    return QStringLiteral("网络错误");
}

QString NetworkFailure::detail(const QString &libraryText)
{
    // simplified() turns line breaks and runs of blanks into single spaces, so the length is
    // measured on the final line.
    QString line = libraryText.simplified();
    // The ellipsis counts towards the limit: 250 characters become the first 199 and the ellipsis,
    // 200 in all.
    if (line.size() > detailLimit)
        line = line.left(detailLimit - 1) + QChar(0x2026);
    return line;
}

// Gives "text（detail）" for a NetworkError with a detail. Other exceptions, and an empty detail,
// yield the message alone, without empty brackets.
QString NetworkFailure::logText(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    const auto *network = dynamic_cast<const NetworkError *>(&error);
    if (!network || network->detail().isEmpty())
        return text;
    return text + QStringLiteral("（") + network->detail() + QStringLiteral("）");
}

// The context is put in front unchanged, so it brings its own separator: "文件上传失败：" with refused
// reads "文件上传失败：服务器拒绝连接".
NetworkError::NetworkError(NetworkFailure::Kind kind, const QString &detail, const QString &context)
    : AppException(context + NetworkFailure::text(kind))
    , _kind(kind)
    , _detail(NetworkFailure::detail(detail))
{ }

NetworkError::NetworkError(QNetworkReply::NetworkError error, const QString &detail, const QString &context)
    : NetworkError(NetworkFailure::kindOf(error), detail, context)
{ }
