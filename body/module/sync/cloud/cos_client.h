#pragma once

#include "module/sync/cloud/cos_signer.h"
#include "module/sync/cloud/storage_http.h"
#include "util/app_exception.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

// The object-store client of one temporary credential: "<secret id> <secret key> <security token>
// <region> <bucket> <key prefix> [<endpoint>]", fields separated by single spaces. The endpoint is
// a host (reached over HTTPS) or an address with scheme (plain HTTP only to a loopback host); without
// one the store's standard host of the bucket and region is used. Every request is signed and
// carries the security token. Neither the credential nor a signature is ever logged.
class CosClient
{
public:
    // A refusal of the store, as opposed to a failure of the connection.
    class ServiceError;

    // Throws AppException for a credential that cannot make a client.
    CosClient(const QString &credential, StorageHttp &http, std::function<qint64()> nowSeconds = {});

    const QString &bucket() const { return _bucket; }
    const QString &keyPrefix() const { return _keyPrefix; }
    QUrl objectUrl(const QString &key) const;

    // PUTs the file's bytes under key with the extra headers (signed too) and their MD5
    // ("Content-MD5"), so that the store refuses a body changed on its way. Returns the status of a
    // 2xx answer; throws ServiceError for an answer of 300 and above, AppException for a failure of
    // the connection.
    QCoro::Task<int> putObject(
        QString key, QString path, StorageHttp::Headers extra, StorageHttp::Progress progress);
    // GETs the object into the file (replaced only on success, and only with bytes that match the
    // checksums the store names for the object: else StorageHttp::DigestMismatch), at most maxBytes
    // when >= 0; the same failures as putObject.
    QCoro::Task<int> getObject(QString key, QString path, qint64 maxBytes, StorageHttp::Progress progress);

private:
    StorageHttp::Headers signedHeaders(
        const QByteArray &method, const QUrl &url, StorageHttp::Headers headers) const;

    StorageHttp &_http;
    std::function<qint64()> _now;
    QString _secretId;
    QString _secretKey;
    QByteArray _token;
    QString _region;
    QString _bucket;
    QString _keyPrefix;
    QUrl _base;
};

class CosClient::ServiceError : public AppException
{
public:
    ServiceError(int status, QString message)
        : AppException(std::move(message))
        , _status(status)
    { }
    int status() const { return _status; }

private:
    int _status;
};
