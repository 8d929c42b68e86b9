/*
 * Listens for sequence changes from the sync manager and passes them to the callback through a
 * throttle. A sequence that arrives while the page is hidden overwrites the one held back, and
 * visibilityChanged hands over the last: after 11, 12 and 13, only 13 is told.
 */
#include "module/sync/manager/sequence_change_monitor.h"

#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "tool/event/page_visible_notifier.h"

SequenceChangeMonitor::SequenceChangeMonitor(PageVisibleNotifier &pageVisible,
    std::function<void(std::int64_t sequence)> callback, Scheduler &scheduler)
    : _pageVisible(&pageVisible)
    , _anchor(std::make_unique<QObject>())
    , _disposed(std::make_shared<bool>(false))
    , _throttleRefresh(
          std::chrono::seconds(1),
          [callback = std::move(callback), disposed = _disposed](std::int64_t sequence, bool) {
              if (!*disposed && callback)
                  callback(sequence);
          },
          scheduler)
    , _cloudSyncEvent(std::make_shared<SimpleCloudSyncEvent>())
{
    _listening = QObject::connect(&pageVisible, &PageVisibleNotifier::visibleChanged, _anchor.get(),
        [this](bool visible) { visibilityChanged(visible); });
    // Captures the bare this, so dispose must take the listener out before the members go; the
    // destructor sees to that.
    _cloudSyncEvent->callSequenceChange = [this](std::int64_t sequence) { change(sequence); };
    syncManager().addSyncListener(_cloudSyncEvent);
}

SequenceChangeMonitor::~SequenceChangeMonitor()
{
    dispose();
}

void SequenceChangeMonitor::change(std::int64_t sequence)
{
    if (*_disposed)
        return;
    if (_pageVisible && _pageVisible->value())
        _throttleRefresh.inputValue(sequence);
    else
        _heldBack = sequence;
}

void SequenceChangeMonitor::visibilityChanged(bool visible)
{
    if (!visible || !_heldBack || *_disposed)
        return;
    // Emptied in the same step, so showing the page again does not tell the same sequence twice.
    _throttleRefresh.inputValue(*std::exchange(_heldBack, std::nullopt));
}

void SequenceChangeMonitor::dispose()
{
    if (*_disposed)
        return;
    *_disposed = true;
    syncManager().removeSyncListener(_cloudSyncEvent);
    QObject::disconnect(_listening);
    detach(_throttleRefresh.destroy());
}
