#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The request signature of the object store (HMAC-SHA1 over the method, the path, the query and the
// signed headers, with a key derived from the secret key and the validity window). Holds a secret:
// neither it nor a signature is ever logged.
class CosSigner
{
public:
    using Pairs = QList<QPair<QByteArray, QByteArray>>;

    CosSigner(QString secretId, QString secretKey);

    // The Authorization value for a request valid from `start` to `end` (seconds since the epoch).
    // `path` is the decoded object path ("/prefix/12"); `headers` and `query` are the signed pairs
    // (names in any case).
    QByteArray authorization(const QByteArray &method, const QString &path, const Pairs &query,
        const Pairs &headers, qint64 start, qint64 end) const;

    // Every byte but the unreserved characters percent-encoded in upper case.
    static QByteArray encode(const QByteArray &text);

private:
    QString _secretId;
    QByteArray _secretKey;
};
