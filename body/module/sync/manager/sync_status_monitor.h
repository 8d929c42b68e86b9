#pragma once

#include "module/sync/manager/refresh_gate.h"
#include "module/sync/manager/unwatch.h"

#include <functional>
#include <memory>
#include <optional>

class PageVisibleNotifier;
class SimpleCloudSyncEvent;

// Tells a page whether every document is synced. It asks again (through a 1 s throttle, held back
// while the page is hidden) after a local change that follows a "synced" answer, after an upload of
// a change (instant or file; not a compaction) and after a reset. Before its first answer local
// changes ask nothing: the page asks for the first one with shot().
class SyncStatusMonitor
{
public:
    SyncStatusMonitor(PageVisibleNotifier &pageVisible, std::function<void(bool synced)> callback,
        Scheduler &scheduler = Scheduler::system());
    ~SyncStatusMonitor();

    SyncStatusMonitor(const SyncStatusMonitor &) = delete;
    SyncStatusMonitor &operator=(const SyncStatusMonitor &) = delete;

    void shot();
    void dispose();

private:
    struct State
    {
        std::function<void(bool synced)> callback;
        // The last answer to "is everything synced", unset before the first.
        std::optional<bool> synced;
        bool disposed = false;
    };

    static QCoro::Task<> refresh(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
    std::unique_ptr<RefreshGate> _gate;
    Unwatch _unwatch;
    std::shared_ptr<SimpleCloudSyncEvent> _cloudSyncEvent;
};
