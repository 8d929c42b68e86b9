#include "module/sync/session/upload_step.h"

#include "module/sync/doc_sync_client.h"
#include "module/sync/error/doc_sync_exception.h"
#include "module/sync/session/sync_service.h"
#include "module/sync/session/waiting_package.h"
#include "module/sync/sync_cloud_handler.h"

namespace {

// The object store's refusal to replace the object of a sequence (status 409).
QString overwriteRefused(std::int64_t sequence)
{
    return QStringLiteral("多端并发上传，请向客服反馈(%1)").arg(sequence);
}

} // namespace

UploadStep::UploadStep(DocSyncClient &client, SyncService &service)
    : _client(client)
    , _service(service)
{ }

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
        client.logger().error(QStringLiteral("放弃上传失败，") + error.message());
    }
}

QCoro::Task<> UploadStep::upload(std::int64_t applySequence, QString zone)
{
    std::exception_ptr failure;
    try {
        auto uploading = uploadAndCommit(applySequence, zone);
        co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    _client.cleanDatDir();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> UploadStep::uploadAndCommit(std::int64_t applySequence, QString zone)
{
    WaitingPackage package(_client, applySequence);
    try {
        auto encoding = package.encode(kind);
        co_await std::move(encoding);
        if (package.stopped()) {
            package.discard();
            co_return;
        }
        if (package.isEmpty())
            throw AppException(nothingToUpload());
        package.finish();
        CommitParam commit;
        commit.zone = zone;
        commit.size = package.size();
        commit.filesize = package.fileSize();
        commit.intact = false;
        DocSyncClient *client = &_client;
        const auto progress
            = [client](std::int64_t total, std::int64_t done) { client->emitSendProgress(total, done); };
        bool leftover = false;
        try {
            auto sending
                = _client.resourceManager().upload(zone, applySequence, package.filePath(), progress);
            commit.key = co_await std::move(sending);
        } catch (const AppException &error) {
            if (error.message() != overwriteRefused(applySequence))
                throw;
            leftover = true;
        }
        if (leftover) {
            // The service has just granted this sequence, so nothing is committed under it: the object
            // there is left from an upload whose commit never happened (a device stopped or cut off
            // between the two), and replacing it loses nothing. Refusing would block every device of
            // the account at this sequence until support steps in.
            _client.logger().warn(QStringLiteral("替换未提交的上传 sequence:%1").arg(applySequence));
            _client.setAllowOverwriteSequence(applySequence);
            auto sending
                = _client.resourceManager().upload(zone, applySequence, package.filePath(), progress);
            commit.key = co_await std::move(sending);
        }
        auto counting = _client.cloudHandler().onlineDeviceCount();
        const int online = co_await std::move(counting);
        if (online > 1 || online == -1)
            commit.resource = true;
        // From here until the answer is seen here, the service may hold the package: a session that
        // ends in between leaves it pending, and the checkout that brings it back settles it.
        auto holding = _client.holdPendingCommit(applySequence);
        co_await std::move(holding);
        _client.emitUploadCommit(kind);
        auto committing = _service.commit(commit);
        const CommitResult result = co_await std::move(committing);
        if (result.error != 0) {
            auto settling = _client.settlePendingCommit(applySequence);
            co_await std::move(settling);
            DocSyncException::handlerError(result.error);
        }
        auto bookkeeping = package.commit();
        co_await std::move(bookkeeping);
        auto sequencing = _client.changeSequence(applySequence);
        co_await std::move(sequencing);
        auto settling = _client.settlePendingCommit(applySequence);
        co_await std::move(settling);
        auto sizing = _client.setCloudSize(commit.size, false, true);
        co_await std::move(sizing);
        _client.emitUploadStop(kind);
        if (result.resource) {
            try {
                auto telling = _client.cloudHandler().handleUploaded(applySequence, *result.resource);
                co_await std::move(telling);
            } catch (...) {
                // A commit whose notice to the other devices fails is still a commit.
            }
        }
    } catch (...) {
        package.discard();
        throw;
    }
}
