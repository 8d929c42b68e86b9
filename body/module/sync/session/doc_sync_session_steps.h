#pragma once

#include "module/sync/sync_session_steps.h"

#include <QString>

#include <cstdint>
#include <memory>

class DocSyncClient;
class SyncService;

// The session steps of the engine over the sync service, object storage and the push link: the
// instant step, the checkout with its downloads and upload, and the compaction.
class DocSyncSessionSteps : public SyncSessionSteps
{
public:
    DocSyncSessionSteps(DocSyncClient &client, std::shared_ptr<SyncService> service);

    QCoro::Task<int> instant() override;
    QCoro::Task<> checkout() override;
    QCoro::Task<> compress() override;

    // Another device committed the package of `newSequence`: a session (not strict) that downloads
    // it, or, for a plain number, takes the new sequence and that cloud size.
    QCoro::Task<> cloudUpload(
        std::int64_t localSequence, std::int64_t newSequence, QString resource) override;
    // Another device's instant package confirmed by the service: a session (not strict) that applies
    // it when it follows the local sequence directly, else fails with "不是连续的序列号".
    QCoro::Task<> cloudInstant(std::int64_t localSequence, QByteArray package) override;

private:
    DocSyncClient &_client;
    std::shared_ptr<SyncService> _service;
};
