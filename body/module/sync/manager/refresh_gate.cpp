/*
 * Passes refresh requests to a throttle, or notes in a single flag that one is due while the page
 * is hidden, so many hidden notices lead to one request on showing. Once disposed, the gate
 * ignores further requests.
 */
#include "module/sync/manager/refresh_gate.h"

#include "tool/event/page_visible_notifier.h"

RefreshGate::RefreshGate(PageVisibleNotifier &pageVisible, std::chrono::milliseconds delay,
    std::function<void()> refresh, Scheduler &scheduler)
    : _pageVisible(&pageVisible)
    , _anchor(std::make_unique<QObject>())
    , _disposed(std::make_shared<bool>(false))
    , _throttleRefresh(
          delay,
          [refresh = std::move(refresh), disposed = _disposed](qint64, bool) {
              // The flag is shared instead of read through the gate, so a late throttle call can
              // still check it after the gate is gone.
              if (!*disposed && refresh)
                  refresh();
          },
          scheduler)
{
    _listening = QObject::connect(&pageVisible, &PageVisibleNotifier::visibleChanged, _anchor.get(),
        [this](bool visible) { visibilityChanged(visible); });
}

RefreshGate::~RefreshGate()
{
    dispose();
}

void RefreshGate::status(bool immediate)
{
    if (*_disposed)
        return;
    // A page notifier that no longer exists counts as hidden.
    if (immediate || (_pageVisible && _pageVisible->value()))
        _throttleRefresh.input(immediate);
    else
        _refreshDue = true;
}

void RefreshGate::shot()
{
    if (!*_disposed)
        _throttleRefresh.input(false);
}

void RefreshGate::visibilityChanged(bool visible)
{
    if (!visible || !_refreshDue || *_disposed)
        return;
    _refreshDue = false;
    _throttleRefresh.input(true);
}

void RefreshGate::dispose()
{
    if (*_disposed)
        return;
    *_disposed = true;
    QObject::disconnect(_listening);
    detach(_throttleRefresh.destroy());
}
