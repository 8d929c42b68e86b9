#include "module/sync/session/instant_step.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/session/kept_package.h"
#include "module/sync/session/waiting_package.h"
#include "module/sync/sync_cloud_handler.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

const QString sizeLimitText = QStringLiteral("sizeLimit");
const QString timeoutText = QStringLiteral("response timeout");

// The failures after which the checkout takes the changes instead.
bool givesWay(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        return error.message() == sizeLimitText || error.message() == timeoutText;
    } catch (...) {
        return false;
    }
}

} // namespace

InstantStep::InstantStep(DocSyncClient &client)
    : _client(client)
{ }

QCoro::Task<int> InstantStep::run()
{
    auto reading = _client.getClientSequence();
    const std::int64_t localSequence = co_await std::move(reading);
    if (localSequence == 0)
        co_return 1;
    if (_client.isShutdown())
        co_return -1;
    std::exception_ptr failure;
    int result = 1;
    try {
        auto offering = offer(localSequence);
        result = co_await std::move(offering);
    } catch (...) {
        failure = std::current_exception();
    }
    _client.cleanDatDir();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<int> InstantStep::offer(std::int64_t localSequence)
{
    const std::int64_t next = localSequence + 1;
    // A package kept from an upload whose commit is in doubt goes first, through the checkout.
    if (KeptPackage::find(_client.resourceManager().docCommitPath()))
        co_return 1;
    WaitingPackage package(_client, next);
    // Until the service's answer is seen here, the package may be taken (see UploadStep): the mark
    // goes to the disk while the package is encoded, and the package leaves only once it is stored.
    std::optional<QCoro::Task<>> holding;
    std::exception_ptr failure;
    try {
        auto encoding
            = package.encode(kind, sizeLimit, [&] { holding.emplace(_client.holdPendingCommit(next)); });
        co_await std::move(encoding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (holding) {
        try {
            co_await std::move(*holding);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (!failure) {
        try {
            if (package.stopped()) {
                package.discard();
                co_return -1;
            }
            // A document left out waits for its repair, which the checkout makes.
            const int afterwards = package.heldBack() > 0 ? 1 : 0;
            if (package.isEmpty())
                co_return afterwards;
            auto sending = send(package, localSequence);
            const int sent = co_await std::move(sending);
            co_return sent < 0 ? sent : std::max(sent, afterwards);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    package.discard();
    if (givesWay(failure))
        co_return 1;
    std::rethrow_exception(failure);
}

QCoro::Task<int> InstantStep::send(WaitingPackage &package, std::int64_t localSequence)
{
    const std::int64_t next = localSequence + 1;
    package.finish();
    // The delete region and the trailer come after the writer's check: the whole file counts.
    if (package.fileSize() > sizeLimit)
        throw AppException(sizeLimitText);
    const std::int64_t size = package.size();
    _client.emitUploadCommit(kind);
    bool compress = false;
    int refusal = 0;
    try {
        auto offering = _client.cloudHandler().handleInstant(
            localSequence, _client.context().deviceId, size, package.fileSize(), package.filePath());
        compress = co_await std::move(offering);
    } catch (const InstantRefused &refused) {
        refusal = refused.code();
    }
    // A refusal leaves the mark (it may answer our own late package); the checkout settles it.
    if (refusal > 1)
        DocSyncException::handlerError(refusal);
    // The service holds another package for this sequence: the checkout fetches it first.
    if (refusal != 0)
        co_return 1;
    if (_client.isShutdown()) {
        // Taken by the service but not marked here: the checkout after the restart brings the
        // package back as this device's own, the changes stay waiting, and the package stays
        // pending until then.
        package.discard();
        co_return -1;
    }
    if (compress) {
        auto marking = _client.setCompress(true);
        co_await std::move(marking);
    }
    auto bookkeeping = package.commit();
    co_await std::move(bookkeeping);
    auto settling = _client.settleTaken(next, size);
    co_await std::move(settling);
    KeptPackage::drop(_client.resourceManager().docCommitPath(), next);
    _client.emitUploadStop(kind);
    co_return 0;
}

QCoro::Task<> InstantStep::apply(std::int64_t localSequence, QByteArray package)
{
    std::exception_ptr failure;
    try {
        const QString path = _client.resourceManager().makeDatFile(QString::number(localSequence + 1));
        QFile::remove(path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(package) != package.size() || !out.flush())
            throw AppException(QStringLiteral("写入同步包失败"));
        out.close();
        const QString file = _client.tryDecodeGZipDatFile(path);
        auto applying = _client.applyDatFile(localSequence, file, nullptr, false, true);
        co_await std::move(applying);
    } catch (...) {
        failure = std::current_exception();
    }
    _client.cleanDatDir();
    if (failure)
        std::rethrow_exception(failure);
}
