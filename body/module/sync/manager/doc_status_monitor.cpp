/*
 * Connects the sync manager's status notices to a RefreshGate, which decides when the refresh
 * runs: changed documents enter it as ordinary notices, a reset as an immediate one.
 */
#include "module/sync/manager/doc_status_monitor.h"

#include "module/sync/manager/sync_manager.h"
#include "tool/event/page_visible_notifier.h"

DocStatusMonitor::DocStatusMonitor(PageVisibleNotifier &pageVisible, std::function<void()> refresh,
    QList<DocType> types, std::optional<QList<std::int64_t>> docIds, std::chrono::milliseconds throttleDelay,
    Scheduler &scheduler)
    : _gate(std::make_unique<RefreshGate>(pageVisible, throttleDelay, std::move(refresh), scheduler))
{
    RefreshGate *gate = _gate.get();
    _unwatch
        = syncManager().watchDocStatus([gate](const QList<DocumentClient> &, bool) { gate->status(false); },
            [gate] { gate->status(true); }, std::move(docIds), std::move(types));
}

DocStatusMonitor::~DocStatusMonitor()
{
    dispose();
}

std::unique_ptr<DocStatusMonitor> DocStatusMonitor::alwaysVisible(
    std::function<void()> refresh, QList<DocType> types, Scheduler &scheduler)
{
    auto visible = std::make_unique<PageVisibleNotifier>(true);
    auto monitor = std::make_unique<DocStatusMonitor>(
        *visible, std::move(refresh), std::move(types), std::nullopt, std::chrono::seconds(1), scheduler);
    // The gate watches this notifier, so the monitor must own it; declared before the gate, it is
    // destroyed after it.
    monitor->_ownVisible = std::move(visible);
    return monitor;
}

void DocStatusMonitor::shot()
{
    _gate->shot();
}

void DocStatusMonitor::dispose()
{
    // The watch callbacks hold a bare pointer to the gate, so they are ended first.
    _unwatch();
    _gate->dispose();
}
