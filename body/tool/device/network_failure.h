#pragma once

#include "util/app_exception.h"

#include <QHostInfo>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>

// Why a connection to a server failed, in the author's words: one Chinese text per kind of failure,
// whichever library met it (a network reply, a host lookup, a socket's errno, TLS). The REST client,
// the sync engine's transfers and the push link all tell their failures through it; the library's
// own (English) words go to the log only.
class NetworkFailure
{
public:
    enum class Kind {
        refused,
        closed,
        hostNotFound,
        timedOut,
        tls,
        unreachable,
        interrupted,
        cancelled,
        proxyRefused,
        proxyClosed,
        proxyNotFound,
        proxyTimedOut,
        proxyAuthentication,
        proxy,
        redirect,
        protocol,
        answer,
        other
    };

    // The library's words are kept to this many characters, on one line.
    static constexpr int detailLimit = 200;

    static Kind kindOf(QNetworkReply::NetworkError error);
    static Kind kindOf(QHostInfo::HostInfoError error);
    // None for an errno that says nothing about the connection (0 among them).
    static std::optional<Kind> kindOfErrno(int error);

    // "服务器拒绝连接", "TLS握手失败" …
    static QString text(Kind kind);
    static QString text(QNetworkReply::NetworkError error) { return text(kindOf(error)); }

    // A library's text as the log keeps it: one line, bounded.
    static QString detail(const QString &libraryText);
    // The text of a failure for the log: the author's text and, for a NetworkError, the library's.
    static QString logText(const std::exception &error);
};

// A connection's failure: its message is the author's text, the library's words stay for the log.
class NetworkError : public AppException
{
public:
    // `context` heads the author's text ("文件上传失败：").
    NetworkError(NetworkFailure::Kind kind, const QString &detail, const QString &context = {});
    NetworkError(QNetworkReply::NetworkError error, const QString &detail, const QString &context = {});

    NetworkFailure::Kind kind() const noexcept { return _kind; }
    const QString &detail() const noexcept { return _detail; }

private:
    NetworkFailure::Kind _kind;
    QString _detail;
};
