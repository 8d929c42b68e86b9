/*
 * Packs all documents into one ".intact" file for the sequence after the local one, then trades it
 * for an upload grant and commits it. compress owns the encoder, the lease and the cleanup, build
 * fills the encoder page by page, and uploadAndCommit talks to the service and afterwards updates
 * the local sequence, cloud size and compaction flag. The stages back out by throwing the
 * nothing-to-upload text, which compress swallows after cleaning up; other failures are rethrown.
 */
#include "module/sync/session/compress_step.h"

#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/file/dat_encoder.h"
#include "entity/sync/file/dat_format.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/document_page_fill.h"
#include "module/sync/session/kept_package.h"
#include "module/sync/session/sync_service.h"
#include "module/sync/session/upload_lease.h"
#include "module/sync/session/upload_step.h"
#include "module/sync/sync_cloud_handler.h"

#include <QFile>
#include <QFileInfo>

CompressStep::CompressStep(DocSyncClient &client, SyncService &service)
    : _client(client)
    , _service(service)
{ }

QCoro::Task<> CompressStep::compress()
{
    _client.emitUploadStart(kind);
    SyncService *service = &_service;
    UploadLease lease(
        _client.scheduler(), _client.logger(), [service] { return service->running(); },
        QStringLiteral("压缩续期失败，"));
    lease.start();
    std::unique_ptr<DatEncoder> encoder;
    // Parks the exception so that stopping the lease and cleaning the folder happen on success and
    // failure alike, before anything is rethrown.
    std::exception_ptr failure;
    try {
        auto reading = _client.getClientSequence();
        const std::int64_t sequence = co_await std::move(reading);
        if (!_client.isShutdown()) {
            const QString path
                = _client.resourceManager().makeDatFile(QString::number(sequence + 1) + ".intact");
            // The name depends only on the sequence (local 41 gives "42.intact"), so an earlier
            // try may have left a file under it.
            QFile::remove(path);
            encoder = std::make_unique<DatEncoder>(_client.context().deviceId, path, sequence + 1, true);
            auto building = build(*encoder);
            co_await std::move(building);
            // build also returns normally on shutdown, with pages missing; this second check keeps
            // such a partial file from being finished and uploaded.
            if (!_client.isShutdown()) {
                encoder->encodeDeleteRegion(_client.resourceManager().obtainTrashFile());
                encoder->finishEncode();
                // The size reported for the package leaves out the deleted size and the header.
                // With a length before delete of 10000 and a deleted size of 1500 it is 8500 minus
                // headerSize; when the encoder has no such length, the size of the finished file
                // takes its place.
                const std::int64_t size = encoder->lengthBeforeDelete().value_or(QFileInfo(path).size())
                    - encoder->deletedSize() - DatFormat::headerSize;
                auto committing = uploadAndCommit(sequence, path, size);
                co_await std::move(committing);
            }
        }
    } catch (...) {
        failure = std::current_exception();
        // A failure while reading the sequence comes before the encoder exists, so there may be
        // nothing to delete.
        if (encoder)
            encoder->deleteEncode();
    }
    lease.stop();
    _client.cleanDatDir();
    // Waiting changes, conflicts or packages to download first: the next sync tries again.
    if (failure && !UploadStep::isNothingToUpload(failure))
        std::rethrow_exception(failure);
}

// Reads pages from 1 until the first empty one. The guard lives in the coroutine frame, so the
// engine lock stays held across every suspension until the last page is encoded, and is released
// before uploadAndCommit starts.
QCoro::Task<> CompressStep::build(DatEncoder &encoder)
{
    const OperateContext context = _client.context();
    const QString diffPath = _client.resourceManager().docDiffPath();
    auto locking = _client.lock().lock();
    EngineLock::Guard guard = co_await std::move(locking);
    for (int page = 1;; ++page) {
        auto reading = _client.repository().queryInCompress(context, page);
        QList<DocumentClient> records = co_await std::move(reading);
        if (_client.isShutdown() || records.isEmpty())
            co_return;
        // One unfit document ends the whole compaction, because the package replaces the cloud's
        // history and cannot leave a document out. The page is checked in full before any of it is
        // encoded.
        for (const DocumentClient &record : std::as_const(records)) {
            if (record.change != ChangeState::synced)
                throw AppException(UploadStep::nothingToUpload() + QStringLiteral("：文档变化量不正常"));
            if (record.conflict != 0)
                throw AppException(UploadStep::nothingToUpload() + QStringLiteral("：文档存在冲突属性"));
            // Its value here is not the cloud's: written whole, it would replace the newer value on
            // every other device.
            if (record.status & statusPatchFailed)
                throw AppException(UploadStep::nothingToUpload() + QStringLiteral("：文档等待修复"));
        }
        auto filling = DocumentPageFill::fill(_client, context, records);
        const QList<QList<DocumentAttrPtr>> values = co_await std::move(filling);
        // These pointers lead into records, so that list must not grow or be reassigned until
        // encodeUpdateRegion has returned.
        QList<DocumentClient *> documents;
        for (DocumentClient &record : records)
            documents.append(&record);
        encoder.encodeUpdateRegion(diffPath, documents, values);
        // Read after encoding, on the same records the encoder received through the pointers; just
        // the documents flagged sizeChanged are written back, page by page.
        QList<DocumentClient> resized;
        for (const DocumentClient &record : std::as_const(records)) {
            if (record.sizeChanged)
                resized.append(record);
        }
        if (!resized.isEmpty()) {
            auto saving = _client.repository().modifyDocuments(context, resized);
            co_await std::move(saving);
        }
    }
}

// Expects a finished file at path, built for sequence + 1. The grant is checked first, then the
// package is kept and committed, and local state changes only after the commit has succeeded.
QCoro::Task<> CompressStep::uploadAndCommit(std::int64_t sequence, QString path, std::int64_t size)
{
    const QString folder = _client.resourceManager().docCommitPath();
    std::optional<KeptPackage> kept = KeptPackage::find(folder);
    // A package of changes is in doubt at that sequence: the checkout commits it first.
    if (kept && kept->sequence == sequence + 1 && !kept->intact)
        throw AppException(UploadStep::nothingToUpload());
    CheckoutParam param;
    param.sequence = sequence;
    param.intactUpload = true;
    auto checking = _service.checkout(param);
    const CheckoutResult answer = co_await std::move(checking);
    DocSyncException::handlerError(int(answer.error()));
    // Goes on only with nothing to download and a grant for exactly the sequence the file was
    // built for: with local sequence 41, a grant for 42 passes and one for 43 is handed back.
    if (answer.download_size() > 0 || !answer.has_upload()
        || std::int64_t(answer.upload().applysequence()) != sequence + 1) {
        // The packages come first; a grant held meanwhile goes back.
        if (answer.has_upload()) {
            auto giving = UploadStep::giveBack(_client, _service);
            co_await std::move(giving);
        }
        throw AppException(UploadStep::nothingToUpload());
    }
    const QString zone = answer.upload().uploadzone().empty()
        ? QStringLiteral("qq")
        : QString::fromStdString(answer.upload().uploadzone());
    // co_await is not allowed inside a catch handler, so the exception is carried out of it before
    // the grant is given back.
    std::exception_ptr failure;
    try {
        // The same recovery as an upload's: the package is kept until its sequence is settled, and a
        // whole package kept from an earlier try goes up as it was (the library has not changed
        // since, or this compaction would have been refused).
        auto holding = _client.holdPendingCommit(sequence + 1);
        co_await std::move(holding);
        // A kept package with this sequence is known to be intact here, since one of changes was
        // turned away at the top. It then goes up in place of the file just built, which is why
        // the later steps use kept->size and not size.
        if (!kept || kept->sequence != sequence + 1)
            kept = KeptPackage::keep(folder, path, sequence + 1, size, true);
        auto committing = UploadStep::commitPackage(_client, _service, kind, zone, *kept, false);
        co_await std::move(committing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto giving = UploadStep::giveBack(_client, _service);
        co_await std::move(giving);
        std::rethrow_exception(failure);
    }
    // The package is committed from here on, so a failure below no longer gives the grant back.
    // The compaction flag is cleared last of the stored values: if an earlier step fails, it stays
    // on.
    auto sequencing = _client.changeSequence(sequence + 1);
    co_await std::move(sequencing);
    auto settling = KeptPackage::settle(_client, sequence + 1);
    co_await std::move(settling);
    auto sizing = _client.setCloudSize(kept->size, true, false);
    co_await std::move(sizing);
    auto flagging = _client.setCompress(false);
    co_await std::move(flagging);
    _client.emitUploadStop(kind);
    auto asking = UploadStep::othersMayListen(_client);
    const bool others = co_await std::move(asking);
    if (others) {
        // Sent as a bare number, without a space or URL, which is the form cloudUpload on the
        // receiving side takes for a compaction.
        auto telling = UploadStep::announce(_client, sequence + 1, QString::number(kept->size));
        co_await std::move(telling);
    }
}
