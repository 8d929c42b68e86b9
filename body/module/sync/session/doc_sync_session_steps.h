#pragma once

#include "module/sync/sync_session_steps.h"

#include <QString>

#include <cstdint>
#include <memory>

class DocSyncClient;
class SyncService;

// The session steps of the engine over the sync service and object storage: the checkout with its
// downloads and upload, and the compaction. The instant step is not built yet: it always asks for
// a checkout.
class DocSyncSessionSteps : public SyncSessionSteps
{
public:
    DocSyncSessionSteps(DocSyncClient &client, std::shared_ptr<SyncService> service);

    QCoro::Task<int> instant() override;
    QCoro::Task<> checkout() override;
    QCoro::Task<> compress() override;

    // Another device committed the package of `newSequence`: a session (not strict) that downloads
    // it, or, for a plain number, takes the new sequence and that cloud size.
    QCoro::Task<> cloudUpload(std::int64_t localSequence, std::int64_t newSequence, QString resource);

private:
    DocSyncClient &_client;
    std::shared_ptr<SyncService> _service;
};
