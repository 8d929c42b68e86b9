/*
 * Moves packages, keyed by sequence, between local files and the object store. Each transfer first
 * obtains a client from getClient, which hands the same future to callers that arrive together, so
 * one credential request serves them. An upload or download refused with 403 renews the credential
 * and calls itself again with that retry switched off. An upload refused with 409 fetches the
 * stored object and succeeds only when its bytes equal the local file. _client, _renewing and the
 * credential map are shared by these coroutines without a lock, so they must run on one thread.
 */
#include "module/sync/cloud/zone_qq.h"

#include "module/sync/cloud/file_bytes.h"
#include "tool/device/network_failure.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

ZoneQq::ZoneQq(Setup setup)
    : _setup(std::move(setup))
{
    // buildClient and getNewClient dereference the map without a test, so a zone given none gets
    // its own, empty one.
    if (!_setup.credentials)
        _setup.credentials = std::make_shared<QHash<QString, QString>>();
}

QString ZoneQq::tokenKey(std::int64_t userId)
{
    return QStringLiteral("qq:token:%1").arg(userId);
}

QCoro::Task<ZoneQq::ClientPtr> ZoneQq::getClient()
{
    // A finished request that failed (the service unreachable, a credential that made no client)
    // is asked again by the next transfer; callers that waited on it together shared its failure.
    if (_client && _client->isFinished() && _client->result().failure)
        _client.reset();
    // The future is stored before the build starts, so a caller that arrives while the credential
    // is being requested joins it instead of starting a second build.
    if (!_client) {
        auto promise = std::make_shared<QPromise<Outcome>>();
        promise->start();
        _client = promise->future();
        detachLogged(buildClient(shared_from_this(), promise), QStringLiteral("ZoneQq.getClient"));
    }
    // A local copy, because getNewClient can reset _client while this coroutine waits.
    const QFuture<Outcome> shared = *_client;
    const Outcome outcome = co_await shared;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.client;
}

// Failures are put into the Outcome rather than thrown, so the promise finishes either way and its
// waiters are released. The shared pointer keeps the zone alive while this detached task runs.
QCoro::Task<> ZoneQq::buildClient(std::shared_ptr<ZoneQq> self, std::shared_ptr<QPromise<Outcome>> promise)
{
    const QString key = tokenKey(self->_setup.userId);
    Outcome outcome;
    try {
        QString credential = self->_setup.credentials->value(key);
        if (credential.isEmpty()) {
            if (!self->_setup.requestCredential)
                throw AppException(QStringLiteral("无法获取存储凭证"));
            auto asking = self->_setup.requestCredential();
            credential = co_await std::move(asking);
            self->_setup.credentials->insert(key, credential);
        }
        try {
            outcome.client = std::make_shared<CosClient>(credential, *self->_setup.http);
        } catch (...) {
            // A credential that makes no client is asked for again next time.
            self->_setup.credentials->remove(key);
            throw;
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    promise->addResult(std::move(outcome));
    promise->finish();
}

QCoro::Task<ZoneQq::ClientPtr> ZoneQq::getNewClient()
{
    // A renewal already under way is joined through getClient; resetting again would discard the
    // client being built and ask for another credential.
    if (_renewing) {
        auto sharing = getClient();
        ClientPtr client = co_await std::move(sharing);
        co_return client;
    }
    _renewing = true;
    _client.reset();
    // Without this removal buildClient would find the refused credential in the map and build the
    // same client again.
    _setup.credentials->remove(tokenKey(_setup.userId));
    std::exception_ptr failure;
    ClientPtr client;
    try {
        auto building = getClient();
        client = co_await std::move(building);
    } catch (...) {
        // Held back until _renewing is cleared; left set, later renewals would only get the
        // current client back.
        failure = std::current_exception();
    }
    _renewing = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return client;
}

QCoro::Task<QString> ZoneQq::uploadOnce(std::int64_t sequence, QString file, StorageHttp::Progress progress)
{
    auto getting = getClient();
    const ClientPtr client = co_await std::move(getting);
    const QString key = client->keyPrefix() + QString::number(sequence);
    // The upload reads a copy, so the change file may go on being used meanwhile.
    QDir().mkpath(_setup.cacheDir);
    const QString copy
        = QDir(_setup.cacheDir)
              .filePath(QStringLiteral("%1.%2").arg(sequence).arg(QDateTime::currentMSecsSinceEpoch()));
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        throw AppException(QStringLiteral("无法复制上传文件"));
    StorageHttp::Headers extra;
    const std::optional<std::int64_t> allowed
        = _setup.allowOverwrite ? _setup.allowOverwrite() : std::nullopt;
    // Only the sequence that allowOverwrite names goes without the header: with 5 allowed,
    // sequence 6 is sent with it, as is every sequence when there is no callback or no value.
    if (!allowed || *allowed != sequence)
        extra.append(qMakePair(QByteArray("x-cos-forbid-overwrite"), QByteArray("true")));
    std::exception_ptr failure;
    int status = 0;
    try {
        auto putting = client->putObject(key, copy, extra, std::move(progress));
        status = co_await std::move(putting);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, since the exception was only stored, so the copy is
    // removed in both cases.
    QFile::remove(copy);
    if (failure)
        std::rethrow_exception(failure);
    if (status != 200)
        throw AppException(QStringLiteral("上传失败(%1)").arg(sequence));
    co_return key;
}

// C++ forbids co_await inside a catch block, so the handlers only record what to do: with stored
// set the objects are compared, and falling through without it means renew and retry.
QCoro::Task<QString> ZoneQq::upload(
    std::int64_t sequence, QString file, StorageHttp::Progress progress, bool retry403)
{
    std::optional<QString> stored;
    try {
        // file and progress are copied here, because the comparison and the retry below need them
        // again.
        auto uploading = uploadOnce(sequence, file, progress);
        QString key = co_await std::move(uploading);
        co_return key;
    } catch (const CosClient::ServiceError &error) {
        if (error.status() == 403 && retry403) {
            // tried again below with a new credential
        } else if (error.status() == 409) {
            stored = error.message();
        } else {
            logError(QStringLiteral("qq upload1:") + error.message() + QLatin1Char('\n'), true);
            throw AppException(QStringLiteral("上传错误：") + error.message());
        }
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logError(QStringLiteral("qq upload2:") + NetworkFailure::logText(error) + QLatin1Char('\n'), true);
        throw AppException(QStringLiteral("上传错误：") + text);
    }
    if (stored) {
        // Taken only after comparing: the store never replaces what may be a committed package.
        auto comparing = holdsSameBytes(sequence, file);
        const bool same = co_await std::move(comparing);
        if (!same) {
            logError(QStringLiteral("重复上传 sequence:%1 error:%2").arg(sequence).arg(*stored), true);
            throw ObjectTaken(sequence);
        }
        logWarn(QStringLiteral("重复上传 sequence:%1 已存有相同的包").arg(sequence), true);
        auto getting = getClient();
        const ClientPtr client = co_await std::move(getting);
        co_return client->keyPrefix() + QString::number(sequence);
    }
    auto renewing = renew(QStringLiteral("上传错误："), QStringLiteral("qq upload2:"));
    co_await std::move(renewing);
    // With false, a second 403 takes the error branch, so there are at most two attempts.
    auto again = upload(sequence, std::move(file), std::move(progress), false);
    QString key = co_await std::move(again);
    co_return key;
}

// Limits the fetch to the local file's length: a longer stored object ends as TooLong and counts
// as different, a shorter one fails the size comparison in FileBytes.
QCoro::Task<bool> ZoneQq::holdsSameBytes(std::int64_t sequence, QString file)
{
    const qint64 length = QFileInfo(file).size();
    QDir().mkpath(_setup.cacheDir);
    const QString copy
        = QDir(_setup.cacheDir)
              .filePath(
                  QStringLiteral("%1.%2.stored").arg(sequence).arg(QDateTime::currentMSecsSinceEpoch()));
    std::exception_ptr failure;
    bool same = false;
    for (int attempt = 1;; ++attempt) {
        bool again = false;
        try {
            auto fetching = download(sequence, copy, {}, true, length);
            co_await std::move(fetching);
            same = FileBytes::same(copy, file);
        } catch (const StorageHttp::TooLong &) {
            same = false;
        } catch (const StorageHttp::DigestMismatch &) {
            // With digestAttempts at 3, mismatches on attempts 1 and 2 fetch again and the third
            // becomes the failure.
            if (attempt < StorageHttp::digestAttempts)
                again = true;
            else
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!again)
            break;
    }
    QFile::remove(copy);
    if (failure)
        std::rethrow_exception(failure);
    co_return same;
}

QCoro::Task<> ZoneQq::download(
    std::int64_t sequence, QString file, StorageHttp::Progress progress, bool retry403, qint64 maxBytes)
{
    try {
        auto getting = getClient();
        const ClientPtr client = co_await std::move(getting);
        auto fetching
            = client->getObject(client->keyPrefix() + QString::number(sequence), file, maxBytes, progress);
        const int status = co_await std::move(fetching);
        if (status != 200)
            throw AppException(QStringLiteral("下载失败(%1)").arg(sequence));
        co_return;
    } catch (const StorageHttp::TooLong &) {
        // TooLong and DigestMismatch keep their types, since holdsSameBytes treats each
        // differently; the general handler below would turn them into a plain AppException.
        throw;
    } catch (const StorageHttp::DigestMismatch &) {
        logError(QStringLiteral("数据校验失败 sequence:%1").arg(sequence), true);
        throw StorageHttp::DigestMismatch(QStringLiteral("数据校验失败(%1)").arg(sequence));
    } catch (const CosClient::ServiceError &error) {
        // Only a 403 with the retry still allowed leaves this handler without throwing and goes on
        // to the renewal below.
        if (!(error.status() == 403 && retry403)) {
            logError(QStringLiteral("qq download1:") + error.message() + QLatin1Char('\n'), true);
            throw AppException(QStringLiteral("下载错误：") + error.message());
        }
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logError(QStringLiteral("qq download2:") + NetworkFailure::logText(error) + QLatin1Char('\n'), true);
        throw AppException(QStringLiteral("下载错误：") + text);
    }
    auto renewing = renew(QStringLiteral("下载错误："), QStringLiteral("qq download2:"));
    co_await std::move(renewing);
    auto again = download(sequence, std::move(file), std::move(progress), false, maxBytes);
    co_await std::move(again);
}

// The new client is dropped here and picked up again by the retry through getClient; a failed
// renewal is reported under the caller's prefix, like a failure of the transfer itself.
QCoro::Task<> ZoneQq::renew(QString failurePrefix, QString logPrefix)
{
    try {
        auto renewing = getNewClient();
        co_await std::move(renewing);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logError(logPrefix + NetworkFailure::logText(error) + QLatin1Char('\n'), true);
        throw AppException(failurePrefix + text);
    }
}
