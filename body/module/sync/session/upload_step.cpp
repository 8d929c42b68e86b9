/*
 * Uploads the waiting changes as one package under a granted sequence and commits it with the sync
 * service. upload wraps uploadAndCommit, which encodes the package and then chooses: a package
 * kept from an earlier attempt at the same sequence goes out through commitKept, otherwise the new
 * one is kept and sent. Both ways share commitPackage, which stores the bytes before it commits
 * them. The pending mark and the kept copy are in place before anything is sent and are settled
 * only after the local state has caught up, so a break in between can be resolved later.
 */
#include "module/sync/session/upload_step.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "module/sync/cloud/file_bytes.h"
#include "module/sync/cloud/zone_qq.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/session/kept_package.h"
#include "module/sync/session/sync_service.h"
#include "module/sync/session/waiting_package.h"
#include "module/sync/sync_cloud_handler.h"

#include <QFile>

UploadStep::UploadStep(DocSyncClient &client, SyncService &service)
    : _client(client)
    , _service(service)
{ }

// The pointer must hold an exception, as rethrowing a null one is undefined. The message is
// matched by its start, so text added after it does no harm.
bool UploadStep::isNothingToUpload(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        return error.message().startsWith(nothingToUpload());
    } catch (...) {
        return false;
    }
}

QCoro::Task<> UploadStep::giveBack(DocSyncClient &client, SyncService &service)
{
    try {
        auto giving = service.discard();
        co_await std::move(giving);
    } catch (const AppException &error) {
        // The failure ends here, so a caller that is already dealing with another error keeps that
        // one.
        client.logger().error(QStringLiteral("放弃上传失败，") + error.message());
    }
}

QCoro::Task<QString> UploadStep::store(
    DocSyncClient &client, QString zone, std::int64_t sequence, QString file)
{
    // The callback holds a bare pointer, so the client must outlive the upload.
    DocSyncClient *target = &client;
    const auto progress
        = [target](std::int64_t total, std::int64_t done) { target->emitSendProgress(total, done); };
    try {
        auto sending = client.resourceManager().upload(zone, sequence, file, progress);
        QString key = co_await std::move(sending);
        co_return key;
    } catch (const ObjectTaken &) {
        // Another package holds this sequence in the store, so the kept bytes have lost their use;
        // the error still reaches the caller.
        KeptPackage::drop(client.resourceManager().docCommitPath());
        throw;
    }
}

QCoro::Task<CommitResult> UploadStep::commitPackage(
    DocSyncClient &client, SyncService &service, int kind, QString zone, KeptPackage kept, bool askResource)
{
    CommitParam commit;
    commit.zone = zone;
    commit.size = kept.size;
    commit.filesize = kept.fileSize();
    commit.intact = kept.intact;
    // The upload has to come first, because the commit names the key that the store returned.
    auto sending = store(client, zone, kept.sequence, kept.file);
    commit.key = co_await std::move(sending);
    if (askResource) {
        auto asking = othersMayListen(client);
        const bool others = co_await std::move(asking);
        if (others)
            commit.resource = true;
    }
    client.emitUploadCommit(kind);
    auto committing = service.commit(commit);
    const CommitResult result = co_await std::move(committing);
    // A refusal leaves the mark and the kept package: it may be answering another package of ours at
    // this sequence, and the next checkout settles it.
    if (result.error != 0)
        DocSyncException::handlerError(result.error);
    co_return result;
}

QCoro::Task<bool> UploadStep::othersMayListen(DocSyncClient &client)
{
    auto counting = client.cloudHandler().onlineDeviceCount();
    const int online = co_await std::move(counting);
    // An online count of -1 is treated as "others may listen": 2 and -1 give true, while 0 and 1
    // give false.
    co_return online > 1 || online == -1;
}

QCoro::Task<> UploadStep::announce(DocSyncClient &client, std::int64_t sequence, QString resource)
{
    try {
        auto telling = client.cloudHandler().handleUploaded(sequence, resource);
        co_await std::move(telling);
    } catch (...) {
        // A commit whose notice to the other devices fails is still a commit.
    }
}

QCoro::Task<bool> UploadStep::upload(std::int64_t applySequence, QString zone)
{
    std::exception_ptr failure;
    bool keptOnly = false;
    try {
        auto uploading = uploadAndCommit(applySequence, zone);
        keptOnly = co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, which is why the exception is held back until here.
    _client.cleanDatDir();
    if (failure)
        std::rethrow_exception(failure);
    co_return keptOnly;
}

// Answers true when just the kept package went out, so the waiting changes still need a package of
// their own; false when the new package was committed or the engine stopped.
QCoro::Task<bool> UploadStep::uploadAndCommit(std::int64_t applySequence, QString zone)
{
    const QString folder = _client.resourceManager().docCommitPath();
    std::optional<KeptPackage> kept = KeptPackage::find(folder);
    if (kept && kept->sequence != applySequence) {
        // Its sequence is settled already, or was never granted: it can never be committed now.
        KeptPackage::drop(folder);
        kept.reset();
    }
    WaitingPackage package(_client, applySequence);
    try {
        auto encoding = package.encode(kind);
        co_await std::move(encoding);
        if (package.stopped()) {
            package.discard();
            co_return false;
        }
        // Thrown inside the try, so the package is discarded on the way out; isNothingToUpload
        // recognises the message later.
        if (package.isEmpty() && !kept)
            throw AppException(nothingToUpload());
        // Encoding let go of the engine lock: from here until the answer is seen here, the service
        // may come to hold the package. A session that ends in between (a failed upload too) leaves
        // it pending, and the next commit or the checkout that brings it back settles it.
        auto holding = _client.holdPendingCommit(applySequence);
        co_await std::move(holding);
        if (!package.isEmpty())
            package.finish();
        // Say sequence 7 is granted and a package for 7 is kept. If nothing waits, or the new
        // bytes differ, the kept one must go out. If the bytes are equal, the normal way below is
        // taken, which also marks the waiting changes as synced.
        if (kept && (package.isEmpty() || !FileBytes::same(kept->file, package.filePath()))) {
            const bool announceStart = package.isEmpty();
            package.discard();
            auto committing = commitKept(*kept, zone, announceStart);
            co_await std::move(committing);
            co_return true;
        }
        // The copy is made before sending, so the exact bytes survive a failed upload or a lost
        // answer.
        const KeptPackage keeping
            = KeptPackage::keep(folder, package.filePath(), applySequence, package.size(), false);
        auto committing = commitPackage(_client, _service, kind, zone, keeping, true);
        const CommitResult result = co_await std::move(committing);
        // Changes are marked as synced only now that the service took the package; a refusal
        // throws before this point and leaves them waiting.
        auto bookkeeping = package.commit();
        co_await std::move(bookkeeping);
        auto sequencing = _client.changeSequence(applySequence);
        co_await std::move(sequencing);
        // Follows the sequence change, since settling assumes that this device already holds that
        // sequence.
        auto settling = KeptPackage::settle(_client, applySequence);
        co_await std::move(settling);
        auto sizing = _client.setCloudSize(keeping.size, false, true);
        co_await std::move(sizing);
        _client.emitUploadStop(kind);
        if (result.resource) {
            // Comes last, when the local records are complete; a failed notice is swallowed in
            // announce.
            auto telling = announce(_client, applySequence, *result.resource);
            co_await std::move(telling);
        }
    } catch (...) {
        package.discard();
        // The package may have been discarded already, if it was commitKept that threw.
        throw;
    }
    co_return false;
}

// Commits the kept bytes unchanged and then applies them here like a package from the cloud. The
// waiting changes are not marked as synced on this way, because WaitingPackage::commit is not
// called.
QCoro::Task<> UploadStep::commitKept(KeptPackage kept, QString zone, bool announceStart)
{
    _client.logger().warn(QStringLiteral("提交未提交的上传 sequence:%1").arg(kept.sequence));
    // Needed when nothing waits and the kept package is the whole upload; otherwise the caller
    // passes false.
    if (announceStart)
        _client.emitUploadStart(kind);
    auto committing = commitPackage(_client, _service, kind, zone, kept, true);
    const CommitResult result = co_await std::move(committing);
    // Taken: the package is this device's own, whose changes stay waiting for the next package.
    const QString file = _client.resourceManager().makeDatFile(QString::number(kept.sequence));
    // QFile::copy does not overwrite, so an earlier file of this name has to go first.
    QFile::remove(file);
    if (!QFile::copy(kept.file, file))
        throw AppException(QStringLiteral("无法读取上传文件"));
    // Read after the commit, so the package is applied on top of the sequence held at this moment.
    auto reading = _client.getClientSequence();
    const std::int64_t localSequence = co_await std::move(reading);
    auto applying = _client.applyDatFile(localSequence, file, nullptr, false, false);
    co_await std::move(applying);
    if (kept.intact) {
        auto flagging = _client.setCompress(false);
        co_await std::move(flagging);
    } else {
        auto clearing = _client.setCloudSize(0, false, true);
        co_await std::move(clearing);
    }
    // Settled only after the package is applied: a failure above leaves the kept copy and the
    // pending mark for a later upload or checkout.
    auto settling = KeptPackage::settle(_client, kept.sequence);
    co_await std::move(settling);
    _client.emitUploadStop(kind);
    if (result.resource) {
        auto telling = announce(_client, kept.sequence, *result.resource);
        co_await std::move(telling);
    }
}
