#pragma once

#include "module/sync/document/emergency_level.h"

// The cloud driver the engine asks for sync sessions: it debounces each request by its level and
// starts the session when it falls due. A request never fails towards the engine; with showError
// the driver shows the session's failure to the author.
class SyncCloudHandler
{
public:
    virtual ~SyncCloudHandler() = default;

    virtual void run(EmergencyLevel level, bool showError) = 0;
};
