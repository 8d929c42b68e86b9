#pragma once

#include "module/sync/document/emergency_level.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>

// The cloud driver the engine asks for sync sessions: it debounces each request by its level and
// starts the session when it falls due. A request never fails towards the engine; with showError
// the driver shows the session's failure to the author.
class SyncCloudHandler
{
public:
    virtual ~SyncCloudHandler() = default;

    virtual void run(EmergencyLevel level, bool showError) = 0;

    // How many devices of the account are online; -1 when nobody can tell (then other devices are
    // assumed to be listening).
    virtual QCoro::Task<int> onlineDeviceCount() { co_return -1; }
    // Tells the account's other devices that the package of `sequence` was committed, and where it
    // lies. Failures are the caller's to ignore.
    virtual QCoro::Task<> handleUploaded(std::int64_t sequence, QString resource)
    {
        Q_UNUSED(sequence);
        Q_UNUSED(resource);
        co_return;
    }
};
