/*
 * Keeps one visibility flag and signals only real changes; after dispose() the flag stays frozen
 * too.
 */
#include "tool/event/page_visible_notifier.h"

PageVisibleNotifier::PageVisibleNotifier(bool visible, QObject *parent)
    : QObject(parent)
    , _visible(visible)
{ }

void PageVisibleNotifier::setValue(bool visible)
{
    if (_disposed || visible == _visible)
        return;
    // Set before the signal, so a listener that reads value() sees the new state.
    _visible = visible;
    emit visibleChanged(visible);
}

void PageVisibleNotifier::receiveLifecycleEvent(const QString &event)
{
    if (event == QLatin1String("visible"))
        setValue(true);
    else if (event == QLatin1String("invisible"))
        setValue(false);
}

void PageVisibleNotifier::dispose()
{
    _disposed = true;
}
