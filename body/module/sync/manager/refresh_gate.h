#pragma once

#include "tool/event/scheduler.h"
#include "tool/event/throttle.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class PageVisibleNotifier;

// The refresh of a page that notices ask for: fed through a latest-value throttle, held back while
// the page is hidden and run once when it shows again.
class RefreshGate
{
public:
    RefreshGate(PageVisibleNotifier &pageVisible, std::chrono::milliseconds delay,
        std::function<void()> refresh, Scheduler &scheduler);
    ~RefreshGate();

    RefreshGate(const RefreshGate &) = delete;
    RefreshGate &operator=(const RefreshGate &) = delete;

    // A notice: an immediate one, or any on a visible page, reaches the throttle; otherwise the
    // refresh is due when the page shows.
    void status(bool immediate);
    // A refresh through the throttle, now.
    void shot();
    // Stops listening to the page and ends the throttle without another refresh.
    void dispose();

private:
    void visibilityChanged(bool visible);

    QPointer<PageVisibleNotifier> _pageVisible;
    std::unique_ptr<QObject> _anchor;
    QMetaObject::Connection _listening;
    std::shared_ptr<bool> _disposed;
    ThrottleLatest<qint64> _throttleRefresh;
    bool _refreshDue = false;
};
