#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// The plain HTTP client of one external sign-in: no Device or Token header, no signing, no cache.
// Every answer is read as a JSON object whatever its declared type. HTTPS only (plain HTTP to a
// loopback host for tests); an answer takes at most 15 s and 1 MiB.
class OpenHttp : public QObject
{
    Q_OBJECT

public:
    using Params = QList<QPair<QString, QString>>;

    static constexpr int timeoutMs = 15000;
    static constexpr qint64 maxAnswerBytes = qint64(1) << 20;

    explicit OpenHttp(QObject *parent = nullptr);

    // The host, the path and the parameters in this order, each value percent-encoded whole.
    static QUrl address(
        const QString &host, const QString &path, const Params &params, const QString &fragment = QString());

    // GET or POST (parameters in the query, empty body). A status other than 200 fails with the
    // answer's status message, or with `failureText` when it has none; so does an answer that is
    // not a JSON object.
    QCoro::Task<QJsonObject> get(QUrl url, QString failureText);
    QCoro::Task<QJsonObject> post(QUrl url, QString failureText);

private:
    QCoro::Task<QJsonObject> send(QUrl url, bool post, QString failureText);

    QNetworkAccessManager *_manager;
};
