#pragma once

#include "module/sync/cloud/cos_client.h"
#include "module/sync/cloud/storage_http.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The store holds other bytes under the sequence than those being uploaded: the upload may not take
// their place (the store never replaces a package).
class ObjectTaken : public AppException
{
public:
    explicit ObjectTaken(std::int64_t sequence)
        : AppException(QStringLiteral("多端并发上传，请向客服反馈(%1)").arg(sequence))
    { }
};

// The object-storage zone "qq" of one user: change files go up and come down under the key prefix of
// a temporary credential that the sync service hands out. Every transfer shares one client request,
// so concurrent transfers ask for one credential; a refusal with 403 asks once for a new credential
// and tries again. Lives on the worker thread; made by the resource manager per user.
class ZoneQq : public std::enable_shared_from_this<ZoneQq>
{
public:
    using CredentialSource = std::function<QCoro::Task<QString>()>;
    using ClientPtr = std::shared_ptr<CosClient>;

    struct Setup
    {
        std::int64_t userId = 0;
        StorageHttp *http = nullptr;
        // Credentials by tokenKey(uid), in memory for the life of the worker.
        std::shared_ptr<QHash<QString, QString>> credentials;
        CredentialSource requestCredential;
        // Upload copies are made in this folder and deleted when the upload ends.
        QString cacheDir;
        // The one sequence whose upload may replace a stored object.
        std::function<std::optional<std::int64_t>()> allowOverwrite;
    };

    explicit ZoneQq(Setup setup);

    std::int64_t userId() const { return _setup.userId; }
    static QString tokenKey(std::int64_t userId);

    // Uploads the file as the object of the sequence and returns its key. Progress is (bytes sent,
    // total). An object already stored under the sequence is never replaced (unless the sequence is
    // the one allowed to): when it holds exactly the file's bytes (an upload of this device whose
    // commit never happened) it is taken as this upload, else the upload fails with ObjectTaken
    // ("多端并发上传，请向客服反馈(<sequence>)"). Other failures: "上传错误：<message>".
    QCoro::Task<QString> upload(
        std::int64_t sequence, QString file, StorageHttp::Progress progress, bool retry403 = true);
    // Writes the object of the sequence into the file; progress is (bytes received, total). At most
    // maxBytes are accepted when it is >= 0 (else StorageHttp::TooLong). Bytes that do not match the
    // checksums the store names fail with StorageHttp::DigestMismatch ("数据校验失败(<sequence>)")
    // and are not written. Other failures: "下载错误：<message>".
    QCoro::Task<> download(std::int64_t sequence, QString file, StorageHttp::Progress progress,
        bool retry403 = true, qint64 maxBytes = -1);

    // The shared client: every caller gets the same client, or the same failure.
    QCoro::Task<ClientPtr> getClient();
    // A client of a freshly requested credential (the one being fetched, when one is).
    QCoro::Task<ClientPtr> getNewClient();

private:
    // The shared request's end: a client or a failure.
    struct Outcome
    {
        ClientPtr client;
        std::exception_ptr failure;
    };

    static QCoro::Task<> buildClient(
        std::shared_ptr<ZoneQq> self, std::shared_ptr<QPromise<Outcome>> promise);
    // getNewClient, its failure as a transfer error with the prefix.
    QCoro::Task<> renew(QString failurePrefix, QString logPrefix);
    QCoro::Task<QString> uploadOnce(std::int64_t sequence, QString file, StorageHttp::Progress progress);
    // Whether the object of the sequence holds exactly the file's bytes.
    QCoro::Task<bool> holdsSameBytes(std::int64_t sequence, QString file);

    Setup _setup;
    std::optional<QFuture<Outcome>> _client;
    bool _renewing = false;
};
