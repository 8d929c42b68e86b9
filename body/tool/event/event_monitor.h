#pragma once

#include "tool/event/event_bus.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/event/throttle.h"
#include "tool/tasks/detach_logged.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// Turns bus events of type T into throttled refreshes of a page while it is visible: the first
// event of a burst refreshes at once, the newest of the following second at its end. While the page
// is hidden only the newest event is kept; it is released when the page shows again.
template<typename T> class EventMonitor
{
public:
    EventMonitor(PageVisibleNotifier &visible, std::function<void(const T &)> refresh,
        Scheduler &scheduler = Scheduler::system())
        : _visible(&visible)
        , _anchor(std::make_unique<QObject>())
        , _throttle(
              std::chrono::seconds(1),
              [refresh = std::move(refresh)](std::shared_ptr<const T> event, bool) { refresh(*event); },
              scheduler)
    {
        QObject::connect(&visible, &PageVisibleNotifier::visibleChanged, _anchor.get(), [this](bool shown) {
            if (shown && _held)
                _throttle.inputValue(std::exchange(_held, nullptr));
        });
        _cancel = EventBus::instance().registerEvent<T>(_anchor.get(), [this](const T &event) {
            auto copy = std::make_shared<const T>(event);
            if (_visible && _visible->value())
                _throttle.inputValue(std::move(copy));
            else
                _held = std::move(copy);
        });
    }

    ~EventMonitor() { dispose(); }

    void dispose()
    {
        if (!_anchor)
            return;
        _cancel();
        _anchor.reset();
        _held.reset();
        detachLogged(_throttle.destroy(), QStringLiteral("EventMonitor.destroy"));
    }

private:
    QPointer<PageVisibleNotifier> _visible;
    std::unique_ptr<QObject> _anchor;
    ThrottleLatest<std::shared_ptr<const T>> _throttle;
    EventBus::Cancel _cancel;
    std::shared_ptr<const T> _held;
};
