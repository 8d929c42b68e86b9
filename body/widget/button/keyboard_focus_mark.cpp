/*
 * Filters the events of the whole application from one object, acting on mouse presses and letting
 * each event through to its receiver.
 */
#include "widget/button/keyboard_focus_mark.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

void KeyboardFocusMark::watch()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<KeyboardFocusMark *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new KeyboardFocusMark(app));
}

bool KeyboardFocusMark::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses from the window system count, not those the program sends itself.
    if (event->type() != QEvent::MouseButtonPress || !event->spontaneous() || !watched->isWidgetType())
        return false;
    QWidget *window = static_cast<QWidget *>(watched)->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        // The focused widget is repainted so that its frame goes.
        if (QWidget *focus = window->focusWidget())
            focus->update();
    }
    return false;
}
