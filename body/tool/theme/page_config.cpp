#include "tool/theme/page_config.h"

#include "tool/theme/app_themes.h"

#include <QTimer>

PageConfig::PageConfig(QObject *parent)
    : QObject(parent)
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
            ++_removeGeneration;
            if (!_overlayShown) {
                _overlayShown = true;
                emit nightOverlayChanged(true);
            }
        }
        return;
    }
    if (_nightOverlay) {
        _nightOverlay = false;
        const int generation = ++_removeGeneration;
        QTimer::singleShot(overlayRemoveDelayMs, this, [this, generation] {
            if (generation != _removeGeneration || !_overlayShown)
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
