/*
 * An event filter, owned by the widget it watches, waits for the first paint that counts, then
 * removes itself and queues the callback for a later turn.
 */
#include "desktop/launcher/first_frame/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

void AfterFirstPaint::watch(QWidget *widget, std::function<void()> then, std::function<bool()> counts)
{
    new AfterFirstPaint(widget, std::move(then), std::move(counts));
}

AfterFirstPaint::AfterFirstPaint(QWidget *widget, std::function<void()> then, std::function<bool()> counts)
    : QObject(widget)
    , _then(std::move(then))
    , _counts(std::move(counts))
{
    widget->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the widget handle the event as usual; a paint that does not count
    // leaves the filter in place for the next.
    if (event->type() != QEvent::Paint || !_then || (_counts && !_counts()))
        return false;
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] {
        const std::function<void()> then = std::exchange(_then, {});
        deleteLater();
        then();
    });
    return false;
}
