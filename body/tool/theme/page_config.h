#pragma once

#include "tool/event/scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

// Per-route display rules, applied when the route or the theme changes: a route name ending with "."
// may ask for portrait orientation (".portrait") or, in the night theme, for a dimming layer over
// the home page (".night"). The window shows or removes the layer on nightOverlayChanged.
class PageConfig : public QObject
{
    Q_OBJECT

public:
    // The overlay's removal waits on `scheduler` (the event loop's timers when none is given).
    explicit PageConfig(Scheduler *scheduler = nullptr, QObject *parent = nullptr);

    void handleRoutingChange(const QString &routeName);
    void handleThemeChange();

    std::optional<QString> lastRoute() const { return _lastRoute; }
    bool keepPortrait() const { return _keepPortrait; }
    bool nightOverlay() const { return _nightOverlay; }
    bool overlayShown() const { return _overlayShown; }

    static constexpr int overlayRemoveDelayMs = 300;

signals:
    void portraitChanged(bool portrait);
    // true: insert the layer; false: remove and dispose of it.
    void nightOverlayChanged(bool shown);

private:
    Scheduler &_scheduler;
    std::optional<QString> _lastRoute;
    bool _keepPortrait = false;
    bool _nightOverlay = false;
    bool _overlayShown = false;
    // The overlay's removal waiting for its delay.
    std::optional<Scheduler::Id> _removal;
};
