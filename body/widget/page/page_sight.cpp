/*
 * Merges change reports from views, page resizes and shows, and theme changes into one queued
 * shownChanged().
 */
#include "page_sight.h"

#include "tool/theme/theme_provider.h"

#include <QEvent>
#include <QWidget>

PageSight::PageSight(QWidget *page, std::function<bool()> opening)
    : QObject(page)
    , _opening(std::move(opening))
{
    page->installEventFilter(this);
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, &PageSight::changed);
}

PageSight *PageSight::of(QWidget *widget)
{
    for (QWidget *at = widget; at; at = at->parentWidget()) {
        // Only direct children are searched, so a page nested below this widget does not lend its
        // sight to the outer one.
        if (auto *sight = at->findChild<PageSight *>(QString(), Qt::FindDirectChildrenOnly))
            return sight;
    }
    return nullptr;
}

void PageSight::raise(QWidget *view)
{
    if (PageSight *sight = of(view))
        sight->changed();
}

void PageSight::changed()
{
    if (_queued)
        return;
    _queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change reported by a receiver queues another one.
            _queued = false;
            emit shownChanged();
        },
        Qt::QueuedConnection);
}

bool PageSight::eventFilter(QObject *watched, QEvent *event)
{
    // A new size, and the page shown again (after a hide of the window, a minimised window restored).
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        changed();
    // The page still has to handle the event itself.
    return false;
}
