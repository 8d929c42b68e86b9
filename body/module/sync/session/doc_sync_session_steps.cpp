/*
 * Connects the engine's session calls to the step classes. instant, checkout and compress build a
 * step in their own coroutine frame and await it directly, while the notices from other devices,
 * cloudUpload and cloudInstant, first wrap their work in a body and hand it to the client's
 * runInSync. Those bodies share ownership of the service where they need it and hold the client by
 * plain pointer, so the client must outlive them.
 */
#include "module/sync/session/doc_sync_session_steps.h"

#include "module/sync/doc_sync_client.h"
#include "module/sync/session/checkout_step.h"
#include "module/sync/session/compress_step.h"
#include "module/sync/session/instant_step.h"
#include "module/sync/session/sync_service.h"
#include "util/app_exception.h"

namespace {

// A free coroutine taking its arguments by value: they are copied into its frame, so it does not
// depend on the captures of the lambda that started it. The other two helpers follow the same
// rule.
QCoro::Task<> downloadCommit(DocSyncClient *client, std::shared_ptr<SyncService> service,
    std::int64_t localSequence, std::int64_t newSequence, QString resource)
{
    CheckoutStep step(*client, *service);
    auto downloading = step.downloadCommit(localSequence, newSequence, resource);
    co_await std::move(downloading);
}

// Another device compacted the account: its notice carries the new cloud size.
QCoro::Task<> takeCompaction(
    DocSyncClient *client, std::shared_ptr<SyncService> service, std::int64_t newSequence, QString resource)
{
    bool number = false;
    const std::int64_t storage = resource.toLongLong(&number);
    // Checked before anything is stored, so text such as "abc", "-5" or an empty string leaves the
    // local sequence alone; 0 is accepted.
    if (!number || storage < 0)
        throw AppException(QStringLiteral("无效资源:") + resource);
    // No package is downloaded for a compaction: the local sequence jumps straight to the new one,
    // and then the sizes are recounted against the announced figure.
    auto storing = client->changeSequence(newSequence);
    co_await std::move(storing);
    CheckoutStep step(*client, *service);
    auto recounting = step.downloadInstant(storage);
    co_await std::move(recounting);
}

QCoro::Task<> applyInstant(DocSyncClient *client, std::int64_t localSequence, QByteArray package)
{
    InstantStep step(*client);
    auto applying = step.apply(localSequence, std::move(package));
    co_await std::move(applying);
}

} // namespace

DocSyncSessionSteps::DocSyncSessionSteps(DocSyncClient &client, std::shared_ptr<SyncService> service)
    : _client(client)
    , _service(std::move(service))
{ }

QCoro::Task<int> DocSyncSessionSteps::instant()
{
    // The step lives in this frame, which stays alive until the awaited task is done; returning
    // the task unawaited would leave it with a dangling step.
    InstantStep step(_client);
    auto offering = step.run();
    const int result = co_await std::move(offering);
    co_return result;
}

QCoro::Task<> DocSyncSessionSteps::checkout()
{
    CheckoutStep step(_client, *_service);
    auto checking = step.checkout();
    co_await std::move(checking);
}

QCoro::Task<> DocSyncSessionSteps::compress()
{
    CompressStep step(_client, *_service);
    auto compressing = step.compress();
    co_await std::move(compressing);
}

QCoro::Task<> DocSyncSessionSteps::cloudUpload(
    std::int64_t localSequence, std::int64_t newSequence, QString resource)
{
    DocSyncClient *client = &_client;
    std::shared_ptr<SyncService> service = _service;
    QString tag;
    DocSyncClient::Body body;
    // The shape of the text picks the work: a text starting with "http", or one with a space such
    // as "42 8500", names a package to download, while a bare "8500" is a compaction's cloud size.
    // An empty text also falls to the compaction branch and fails there as invalid.
    if (resource.startsWith(QStringLiteral("http")) || resource.contains(QLatin1Char(' '))) {
        tag = resource.startsWith(QStringLiteral("http")) ? QStringLiteral("cloudUpload1")
                                                          : QStringLiteral("cloudUpload3");
        body = [client, service, localSequence, newSequence, resource]() {
            return downloadCommit(client, service, localSequence, newSequence, resource);
        };
    } else {
        tag = QStringLiteral("cloudUpload2");
        body = [client, service, newSequence, resource]() {
            return takeCompaction(client, service, newSequence, resource);
        };
    }
    auto running = _client.runInSync(tag, std::move(body), false);
    co_await std::move(running);
}

QCoro::Task<> DocSyncSessionSteps::cloudInstant(std::int64_t localSequence, QByteArray package)
{
    DocSyncClient *client = &_client;
    // The body keeps its own copy of the package, since it may run after the caller's buffer is
    // gone.
    DocSyncClient::Body body
        = [client, localSequence, package]() { return applyInstant(client, localSequence, package); };
    auto running = _client.runInSync(QStringLiteral("cloudInstant"), std::move(body), false);
    co_await std::move(running);
}
