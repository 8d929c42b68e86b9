/*
 * Runs one sync round against the service: it sends the local sequence, applies the packages the
 * answer lists, and uploads when the answer grants it. checkout repairs first and then calls
 * checkoutOnce up to twice; checkoutOnce keeps a granted upload alive with a lease while
 * afterGrant does the work. Packages flow through download and applyAll, each one starting from
 * the sequence the previous one reached. Shutdown is checked after most awaits and ends the work
 * quietly, while failures are held until the cleanup has run and then thrown on.
 */
#include "module/sync/session/checkout_step.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_folder.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/session/kept_package.h"
#include "module/sync/session/patch_recovery.h"
#include "module/sync/session/sync_service.h"
#include "module/sync/session/upload_lease.h"
#include "module/sync/session/upload_step.h"
#include "tool/tasks/background.h"

#include <QFileInfo>

namespace {

// Packages of a megabyte and more are inflated off the worker thread, which keeps answering tasks.
QCoro::Task<QString> inflate(QString path)
{
    // The size is that of the packed file: 1,048,575 bytes are inflated right here, 1,048,576 in
    // the background. A missing file has size 0 and so takes the direct way.
    if (QFileInfo(path).size() < 1024 * 1024)
        co_return DatFolder::tryDecodeGzip(path);
    auto job = [path] { return DatFolder::tryDecodeGzip(path); };
    auto inflating = runInBackground(std::move(job));
    const QString inflated = co_await std::move(inflating);
    co_return inflated;
}

} // namespace

// Both are kept as references and must outlive the step and its running tasks.
CheckoutStep::CheckoutStep(DocSyncClient &client, SyncService &service)
    : _client(client)
    , _service(service)
{ }

// If the repair throws, no checkout is asked for. The second round runs only when the first one
// returned true, and its own result starts no third.
QCoro::Task<> CheckoutStep::checkout()
{
    PatchRecovery recovery(_client, _service);
    auto repairing = recovery.run();
    co_await std::move(repairing);
    // A kept package committed leaves the changes made since: they go up under one more grant.
    for (int round = 0; round < 2 && !_client.isShutdown(); ++round) {
        auto checking = checkoutOnce();
        const bool again = co_await std::move(checking);
        if (!again)
            break;
    }
}

// Returns true only when the upload committed nothing but a kept package, which is the sign for
// checkout to go round again.
QCoro::Task<bool> CheckoutStep::checkoutOnce()
{
    auto asking = _client.isNeedUpload();
    const bool waiting = co_await std::move(asking);
    auto reading = _client.getClientSequence();
    const std::int64_t localSequence = co_await std::move(reading);
    if (_client.isShutdown())
        co_return false;
    CheckoutParam param;
    param.sequence = localSequence;
    // An upload is asked for when documents are waiting or a kept package is still on disk;
    // otherwise the round only downloads.
    if (waiting || KeptPackage::find(_client.resourceManager().docCommitPath()))
        param.applyUpload = true;
    auto checking = _service.checkout(param);
    const CheckoutResult answer = co_await std::move(checking);
    if (_client.isShutdown())
        co_return false;
    DocSyncException::handlerError(int(answer.error()));
    const bool granted = answer.has_upload();
    SyncService *service = &_service;
    UploadLease lease(
        _client.scheduler(), _client.logger(), [service] { return service->running(); },
        QStringLiteral("上传续期失败，"));
    // Without a grant there is nothing to renew, so the lease object stays idle and the stop below
    // has nothing to end.
    if (granted)
        lease.start();
    bool finished = false;
    bool keptOnly = false;
    std::exception_ptr failure;
    // C++ does not allow co_await in a catch handler, and giving the grant back has to be awaited.
    // The exception is therefore stored here and handled after the block.
    try {
        auto working = afterGrant(localSequence, answer, finished, keptOnly);
        co_await std::move(working);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and on failure alike, and before the grant is given back, so that the
    // lease does not go on renewing what is being returned.
    lease.stop();
    if (failure) {
        if (granted) {
            auto giving = UploadStep::giveBack(_client, _service);
            co_await std::move(giving);
        }
        // Finding nothing to upload is a normal end of the round: the grant has been returned
        // above and no error is reported.
        if (UploadStep::isNothingToUpload(failure))
            co_return false;
        std::rethrow_exception(failure);
    }
    // finished is set at the very end of afterGrant, so a round cut short by shutdown does not set
    // the compress flag.
    if (finished && granted && answer.upload().compress()) {
        auto flagging = _client.setCompress(true);
        co_await std::move(flagging);
    }
    co_return keptOnly;
}

// answer, finished and keptOnly are references into checkoutOnce's frame, which stays alive
// because it awaits this task. The order is fixed: download, settle the kept package, check the
// rebuilt values, recount, and only then upload.
QCoro::Task<> CheckoutStep::afterGrant(
    std::int64_t localSequence, const CheckoutResult &answer, bool &finished, bool &keptOnly)
{
    const std::int64_t sequence = answer.sequence();
    // Counted before the download so that only values that fail in this round stop it: 3 before
    // and 3 after go on, 3 before and 4 after throw mergeFailed.
    const int unrebuilt = _client.valuesNotApplied();
    if (answer.download_size() > 0) {
        std::vector<DatResource> resources(answer.download().begin(), answer.download().end());
        auto downloading = download(localSequence, std::move(resources));
        co_await std::move(downloading);
        if (_client.isShutdown())
            co_return;
        // The answer's sequence is stored only once all packages are applied. With local sequence
        // 10 and answer 14, a download that throws never gets here.
        auto storing = _client.changeSequence(sequence);
        co_await std::move(storing);
        if (_client.isShutdown())
            co_return;
    } else if (sequence != localSequence) {
        // No packages but another sequence: there is nothing to apply, so only the number is taken
        // over.
        auto storing = _client.changeSequence(sequence);
        co_await std::move(storing);
        if (_client.isShutdown())
            co_return;
    }
    // A package of this device's that was pending is settled now: taken (and brought back here as
    // its own) or not, this device holds the cloud's sequence.
    auto settling = KeptPackage::settle(_client, sequence);
    co_await std::move(settling);
    // A value that could not be rebuilt here waits for its repair; until then nothing goes up, so
    // that no patch leaves against a base copy the other devices do not share.
    if (_client.valuesNotApplied() > unrebuilt)
        throw ClientDocSyncException(
            SyncErrorCode::mergeFailed, SyncErrorCode::translate(SyncErrorCode::mergeFailed));
    if (answer.has_storage()) {
        auto recounting = downloadInstant(std::int64_t(answer.storage()));
        co_await std::move(recounting);
        if (_client.isShutdown())
            co_return;
    }
    if (answer.has_upload()) {
        // An answer that names no upload zone falls back to "qq".
        const QString zone = answer.upload().uploadzone().empty()
            ? QStringLiteral("qq")
            : QString::fromStdString(answer.upload().uploadzone());
        UploadStep step(_client, _service);
        auto uploading = step.upload(answer.upload().applysequence(), zone);
        keptOnly = co_await std::move(uploading);
        if (_client.isShutdown())
            co_return;
    }
    finished = true;
}

QCoro::Task<> CheckoutStep::download(std::int64_t localSequence, std::vector<DatResource> resources)
{
    const bool firstDownload = localSequence == 0;
    _client.emitDownloadStart();
    DocSyncClient *client = &_client;
    auto fetching = _client.resourceManager().download(resources,
        [client](std::int64_t total, std::int64_t done) { client->emitSendProgress(total, done); });
    // A failed fetch leaves here, before the cleanup below, which is meant for packages that
    // arrived but could not be applied.
    const QStringList files = co_await std::move(fetching);
    if (_client.isShutdown())
        co_return;
    std::exception_ptr failure;
    try {
        auto applying = applyAll(localSequence, files, firstDownload);
        co_await std::move(applying);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A package that could not be applied is fetched afresh next time, not taken again from "dat"
    // because its length fits.
    _client.cleanDatDir();
    // Only a first download is reset. When localSequence was 12, for instance, this method leaves
    // the stored sequence as it is.
    if (firstDownload) {
        // The next checkout starts again from the beginning.
        auto resetting = _client.repository().setSequence(_client.context(), 0);
        co_await std::move(resetting);
        auto sizing = _client.setCloudSize(0, true, true);
        co_await std::move(sizing);
    }
    std::rethrow_exception(failure);
}

// Applies the files in list order. Each applyDatFile returns the sequence it reached, and the next
// file starts from it: from 5, a first file that reaches 8 makes the second one start at 8.
QCoro::Task<> CheckoutStep::applyAll(std::int64_t localSequence, QStringList files, bool firstDownload)
{
    DocumentStatusManager::Batch batch = _client.statusManager().createBatch();
    std::exception_ptr failure;
    try {
        std::int64_t running = localSequence;
        for (qsizetype i = 0; i < files.size(); ++i) {
            _client.emitParseProgress(files.size(), i + 1);
            auto inflating = inflate(files[i]);
            const QString file = co_await std::move(inflating);
            auto applying = _client.applyDatFile(running, file, &batch, firstDownload, false);
            const std::int64_t reached = co_await std::move(applying);
            running = reached;
            if (_client.isShutdown())
                break;
        }
        // After a shutdown the fetched files stay in place and no stop is announced.
        if (!_client.isShutdown()) {
            _client.cleanDatDir();
            _client.emitDownloadStop();
        }
    } catch (...) {
        // Held back so that the batch can be sent first; the caller still gets the failure
        // afterwards.
        failure = std::current_exception();
    }
    // The notices collected so far go out in every case.
    batch.commit();
    if (failure)
        std::rethrow_exception(failure);
}

// Builds a single package source from a resource text and runs it through the normal download.
// Unlike afterGrant, it does not call changeSequence itself afterwards.
QCoro::Task<> CheckoutStep::downloadCommit(
    std::int64_t localSequence, std::int64_t newSequence, QString resource)
{
    DatResource source;
    source.set_sequence(quint32(newSequence));
    const QStringList pieces = resource.split(QLatin1Char(' '));
    // A text beginning with "http" is taken whole as the URL, spaces included. Splitting an empty
    // text still gives one empty piece, so first() is valid and the text ends up rejected below.
    if (pieces.first().startsWith(QStringLiteral("http"))) {
        source.set_url(resource.toStdString());
    } else {
        bool number = false;
        DatLink *link = source.mutable_link();
        // Two pieces give the size from the second, so "a 2048" means 2048 bytes. Three give the
        // zone from the first and the size from the third. Any other count, or a size that is not
        // a number, leaves number false and throws.
        if (pieces.size() == 2) {
            link->set_filesize(pieces[1].toULongLong(&number));
        } else if (pieces.size() == 3) {
            link->set_zone(pieces[0].toStdString());
            link->set_filesize(pieces[2].toULongLong(&number));
        }
        if (!number)
            throw AppException(QStringLiteral("无效资源:") + resource);
    }
    std::vector<DatResource> resources {source};
    auto downloading = download(localSequence, std::move(resources));
    co_await std::move(downloading);
}

// The documents are recounted before the cloud's storage figure is stored; if the recount fails,
// the figure is not touched.
QCoro::Task<> CheckoutStep::downloadInstant(std::int64_t storage)
{
    auto recounting = _client.resetDocumentSize();
    co_await std::move(recounting);
    auto sizing = _client.setCloudSize(storage, true, false);
    co_await std::move(sizing);
}
