#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Where one upload goes and the temporary credential for it (never stored or logged).
struct ObjectStoreTarget
{
    QString endpoint; // a host ("cos.example.com"), or an address with scheme and port
    QString region;
    QString bucket;
    QString secretId;
    QString secretKey;
};

// A client of an S3-compatible object store for one upload: puts one object under its name, signed
// with the target's credential. The store is reached over HTTPS (port 443 when the endpoint names a
// host alone); plain HTTP only to a loopback host. Redirects are not followed.
class ObjectStoreClient : public QObject
{
public:
    struct Options
    {
        int transferTimeoutMs = 60000;
        std::function<QDateTime()> now; // the system clock when empty
    };

    ObjectStoreClient(ObjectStoreTarget target, Options options, QObject *parent = nullptr);

    // The store's address made from an endpoint; throws AppException when it is not a usable HTTPS
    // (or loopback) address.
    static QUrl baseUrl(const QString &endpoint);
    // The object's address: the bucket and the object name as path segments of the store's address.
    // Throws AppException for a bucket or name that is not a plain object name.
    static QUrl objectUrl(const QUrl &base, const QString &bucket, const QString &key);

    // Puts `bytes` under `key`; throws AppException with the store's own message when it refuses.
    QCoro::Task<> putObject(QString key, QByteArray bytes, QString contentType);

private:
    ObjectStoreTarget _target;
    Options _options;
    QNetworkAccessManager *_manager;
};
