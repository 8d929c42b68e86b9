#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Signs requests to an S3-compatible object store (signature version 4, HMAC-SHA256). Holds the
// secret of one temporary credential; neither the secret nor a signature is ever logged.
class ObjectStoreSigner
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    ObjectStoreSigner(
        QString accessKey, QString secretKey, QString region, QString service = QStringLiteral("s3"));

    // The Authorization header of a request. `headers` are the signed headers (names in any case);
    // `canonicalPath` is the path as sent, already encoded (encodePath); `payloadHash` is the
    // hexadecimal SHA-256 of the body, also sent as x-amz-content-sha256.
    QByteArray authorization(const QByteArray &method, const QByteArray &canonicalPath,
        const QByteArray &canonicalQuery, const Headers &headers, const QByteArray &payloadHash,
        const QDateTime &time) const;

    // "yyyyMMddTHHmmssZ" in UTC, the x-amz-date header.
    static QByteArray amzDate(const QDateTime &time);
    static QByteArray sha256Hex(const QByteArray &bytes);
    // Every byte of the UTF-8 text percent-encoded except the unreserved characters and "/".
    static QByteArray encodePath(const QString &path);

private:
    QString _accessKey;
    QByteArray _secretKey;
    QString _region;
    QString _service;
};
