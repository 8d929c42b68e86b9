#pragma once

#include "module/sync/manager/doc_type.h"
#include "module/sync/manager/refresh_gate.h"
#include "module/sync/manager/unwatch.h"

#include <QList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PageVisibleNotifier;

// Refreshes a page when documents of the given types (and ids) change: through a throttle, held
// back while the page is hidden and run once when it shows; a reset notice refreshes at once.
class DocStatusMonitor
{
public:
    DocStatusMonitor(PageVisibleNotifier &pageVisible, std::function<void()> refresh, QList<DocType> types,
        std::optional<QList<std::int64_t>> docIds = std::nullopt,
        std::chrono::milliseconds throttleDelay = std::chrono::seconds(1),
        Scheduler &scheduler = Scheduler::system());
    ~DocStatusMonitor();

    DocStatusMonitor(const DocStatusMonitor &) = delete;
    DocStatusMonitor &operator=(const DocStatusMonitor &) = delete;

    // For a view that counts as always on screen (delay 1 s, no ids).
    static std::unique_ptr<DocStatusMonitor> alwaysVisible(
        std::function<void()> refresh, QList<DocType> types, Scheduler &scheduler = Scheduler::system());

    // A refresh through the throttle, now.
    void shot();
    void dispose();

private:
    std::unique_ptr<PageVisibleNotifier> _ownVisible;
    std::unique_ptr<RefreshGate> _gate;
    Unwatch _unwatch;
};
