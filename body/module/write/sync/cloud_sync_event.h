#pragma once

#include "entity/sync/document/document_event.h"

// A listener of sync progress on the UI thread: the engine's progress callbacks, relayed from the
// worker, and the push connection's state.
class CloudSyncEvent : public DocumentEvent
{
public:
    // The push connection came up or went down.
    virtual void onServiceConnect(bool connected) = 0;
};
