/*
 * Keeps a page informed whether everything is synced by asking the worker again when the answer
 * may have changed. Document notices, finished uploads and shot feed one gate, whose action is
 * refresh; that asks the sync manager, stores the answer and calls the page back. The state is
 * shared with running refreshes because an answer may arrive after the monitor is gone.
 */
#include "module/sync/manager/sync_status_monitor.h"

#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

namespace {

constexpr int instantUpload = 1;
constexpr int fileUpload = 2;

} // namespace

SyncStatusMonitor::SyncStatusMonitor(
    PageVisibleNotifier &pageVisible, std::function<void(bool synced)> callback, Scheduler &scheduler)
    : _state(std::make_shared<State>())
    , _cloudSyncEvent(std::make_shared<SimpleCloudSyncEvent>())
{
    _state->callback = std::move(callback);
    _gate = std::make_unique<RefreshGate>(
        pageVisible, std::chrono::seconds(1), [state = _state] { detach(refresh(state)); }, scheduler);
    RefreshGate *gate = _gate.get();
    std::shared_ptr<State> state = _state;
    _unwatch = syncManager().watchDocStatus(
        [gate, state](const QList<DocumentClient> &, bool local) {
            // False and unset both stop here. After a "synced" answer the first local change asks
            // again and sets false, so further ones ask nothing until the next true answer.
            if (!local || state->synced != true)
                return;
            state->synced = false;
            gate->status(false);
        },
        [gate] { gate->status(true); });
    _cloudSyncEvent->callUploadStop = [gate](int kind) {
        if (kind == instantUpload || kind == fileUpload)
            gate->status(false);
    };
    syncManager().addSyncListener(_cloudSyncEvent);
}

SyncStatusMonitor::~SyncStatusMonitor()
{
    dispose();
}

QCoro::Task<> SyncStatusMonitor::refresh(std::shared_ptr<State> state)
{
    try {
        auto asking = syncManager().hasSynced();
        const bool synced = co_await std::move(asking);
        // dispose may have run during the wait, and the page must not be called after it.
        if (state->disposed)
            co_return;
        state->synced = synced;
        if (state->callback)
            state->callback(synced);
    } catch (const AppException &error) {
        // On failure the last answer stays and the page hears nothing.
        CommonLog::logError(QStringLiteral("SyncStatusMonitor hasSynced:") + error.message());
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("SyncStatusMonitor hasSynced:") + QString::fromUtf8(error.what()));
    }
}

void SyncStatusMonitor::shot()
{
    _gate->shot();
}

void SyncStatusMonitor::dispose()
{
    // Lets the destructor follow an explicit dispose.
    if (_state->disposed)
        return;
    _state->disposed = true;
    // The watch and the listener hold a bare pointer to the gate, so both are withdrawn before it
    // goes.
    _unwatch();
    syncManager().removeSyncListener(_cloudSyncEvent);
    _gate->dispose();
}
