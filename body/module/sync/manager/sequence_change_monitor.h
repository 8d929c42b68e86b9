#pragma once

#include "tool/event/scheduler.h"
#include "tool/event/throttle.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PageVisibleNotifier;
class SimpleCloudSyncEvent;

// Tells a page the sync sequence this device has reached, through a 1 s throttle; while the page is
// hidden only the newest sequence is kept, and it is told when the page shows.
class SequenceChangeMonitor
{
public:
    SequenceChangeMonitor(PageVisibleNotifier &pageVisible,
        std::function<void(std::int64_t sequence)> callback, Scheduler &scheduler = Scheduler::system());
    ~SequenceChangeMonitor();

    SequenceChangeMonitor(const SequenceChangeMonitor &) = delete;
    SequenceChangeMonitor &operator=(const SequenceChangeMonitor &) = delete;

    void dispose();

private:
    void change(std::int64_t sequence);
    void visibilityChanged(bool visible);

    QPointer<PageVisibleNotifier> _pageVisible;
    std::unique_ptr<QObject> _anchor;
    QMetaObject::Connection _listening;
    std::shared_ptr<bool> _disposed;
    ThrottleLatest<std::int64_t> _throttleRefresh;
    std::shared_ptr<SimpleCloudSyncEvent> _cloudSyncEvent;
    std::optional<std::int64_t> _heldBack;
};
