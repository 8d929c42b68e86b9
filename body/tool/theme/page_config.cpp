/*
 * Derives a portrait state and a night overlay state from each route name and signals only when
 * one flips. _nightOverlay follows the route at once, while _overlayShown turns off only after the
 * delay, so a quick return to a night route neither removes nor re-inserts the layer.
 */
#include "tool/theme/page_config.h"

#include "tool/theme/app_themes.h"

#include <utility>

PageConfig::PageConfig(Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _scheduler(scheduler ? *scheduler : Scheduler::system())
{ }

void PageConfig::handleRoutingChange(const QString &routeName)
{
    _lastRoute = routeName;
    const bool marked = routeName.endsWith(QLatin1Char('.'));
    if (marked && routeName.contains(QLatin1String(".portrait"))) {
        if (!_keepPortrait) {
            _keepPortrait = true;
            emit portraitChanged(true);
        }
    } else if (_keepPortrait) {
        _keepPortrait = false;
        emit portraitChanged(false);
    }

    if (AppThemes::isNight() && routeName.contains(QLatin1String(".night")) && marked) {
        if (!_nightOverlay) {
            _nightOverlay = true;
            // Back within the delay: the overlay stays.
            if (_removal)
                _scheduler.cancel(*std::exchange(_removal, std::nullopt));
            // Still true if a pending removal was just cancelled, so no second insert is
            // signalled.
            if (!_overlayShown) {
                _overlayShown = true;
                emit nightOverlayChanged(true);
            }
        }
        return;
    }
    if (_nightOverlay) {
        _nightOverlay = false;
        _removal = _scheduler.schedule(std::chrono::milliseconds(overlayRemoveDelayMs), this, [this] {
            // Cleared once it fires, so a later night route does not cancel a finished id.
            _removal.reset();
            if (!_overlayShown)
                return;
            _overlayShown = false;
            emit nightOverlayChanged(false);
        });
    }
}

void PageConfig::handleThemeChange()
{
    if (_lastRoute)
        handleRoutingChange(*_lastRoute);
}
