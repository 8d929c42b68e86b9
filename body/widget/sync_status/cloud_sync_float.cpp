/*
 * Keeps one SyncIsland and its delayed showing in a module-wide state that the free functions
 * share. initCloudSyncFloat() has to come first, as the show, hide and dispose calls do nothing to
 * an island that does not exist. Showing goes through a scheduler timer guarded by a pending flag,
 * and hiding clears that flag, so a late timer finds nothing to do.
 */
#include "widget/sync_status/cloud_sync_float.h"

#include "tool/event/scheduler.h"
#include "util/global_slate.h"
#include "widget/sync_status/sync_island.h"

#include <QPointer>

namespace {

struct FloatState
{
    QPointer<SyncIsland> island;
    Scheduler *scheduler = nullptr;
    quint64 showTimer = 0;
    bool showPending = false;
    // Keeps the timer callbacks of the module alive.
    QPointer<QObject> anchor;
};

FloatState &state()
{
    static FloatState s;
    // Registered along with the state's first use. The reset deletes the island through the
    // anchor, which points to the same object, before the pointers are cleared.
    static const GlobalSlate::Member joined("CloudSyncFloat", [] {
        delete s.anchor.data();
        s = FloatState();
    });
    return s;
}

void cancelShow()
{
    FloatState &s = state();
    // Before the first init there is no scheduler, though there is nothing pending then either.
    if (s.showPending && s.scheduler)
        s.scheduler->cancel(s.showTimer);
    s.showPending = false;
    s.showTimer = 0;
}

} // namespace

void initCloudSyncFloat(QWidget *window, SyncManager &manager, Scheduler *scheduler)
{
    FloatState &s = state();
    // A second call while the island lives keeps the old window, manager and scheduler.
    if (s.island || !window)
        return;
    s.scheduler = scheduler ? scheduler : &Scheduler::system();
    auto *island = new SyncIsland(manager, s.scheduler, window);
    QObject::connect(island, &SyncIsland::hideRequested, island, [] { hideCloudSyncFloat(); });
    QObject::connect(island, &SyncIsland::showRequested, island, [] { showCloudSyncFloat(); });
    island->move((window->width() - SyncIsland::capsuleWidth) / 2, 0);
    island->raise();
    island->show();
    s.island = island;
    s.anchor = island;
}

void showCloudSyncFloat()
{
    FloatState &s = state();
    if (!s.island)
        return;
    // A newer call replaces the pending one; the element shows when the first one falls due.
    const quint64 id = s.scheduler->schedule(std::chrono::milliseconds(300), s.anchor.data(), [] {
        FloatState &now = state();
        // Timers of earlier calls are not cancelled, so the flag decides: with calls at 0 and 100
        // ms the first timer shows the island at 300 and clears the flag, and the second returns
        // at 400.
        if (!now.showPending)
            return;
        now.showPending = false;
        now.showTimer = 0;
        if (now.island) {
            now.island->show();
            now.island->raise();
        }
    });
    s.showPending = true;
    s.showTimer = id;
}

void hideCloudSyncFloat()
{
    // Has to happen even when the island is already hidden, or a pending timer would bring it
    // back.
    cancelShow();
    if (state().island)
        state().island->hide();
}

void disposeCloudSyncFloat()
{
    FloatState &s = state();
    if (!s.island)
        return;
    cancelShow();
    delete s.island.data();
    s.island = nullptr;
}

SyncIsland *cloudSyncIsland()
{
    return state().island.data();
}
