/*
 * Tells a drag from a double click by remembering where the left button went down. The press only
 * stores the position, a move far enough from it hands over to the window system, and the release
 * clears it.
 */
#include "widget/scaffold/app_drag_to_move_area.h"

#include "widget/scaffold/window_chrome.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

AppDragToMoveArea::AppDragToMoveArea(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppDragToMoveArea::toggleMaximize(QWidget *widget)
{
    if (WindowChrome::inRooming())
        return;
    QWidget *window = widget->window();
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void AppDragToMoveArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || WindowChrome::inRooming()) {
        event->ignore();
        return;
    }
    _pressedAt = event->globalPosition().toPoint();
    event->accept();
}

void AppDragToMoveArea::mouseMoveEvent(QMouseEvent *event)
{
    // The lock is checked again here because it may begin between press and move.
    if (!_pressedAt || !(event->buttons() & Qt::LeftButton) || WindowChrome::inRooming()) {
        event->ignore();
        return;
    }
    // The distance is the sum of both axes: with a threshold of 10, moving 6 across and 4 down is
    // enough.
    if ((event->globalPosition().toPoint() - *_pressedAt).manhattanLength()
        >= QApplication::startDragDistance()) {
        // Cleared first, so one press starts at most one move.
        _pressedAt.reset();
        beginSystemMove();
    }
    event->accept();
}

void AppDragToMoveArea::mouseReleaseEvent(QMouseEvent *event)
{
    _pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void AppDragToMoveArea::beginSystemMove()
{
    // Null until the native window has been created.
    if (auto *handle = window()->windowHandle())
        handle->startSystemMove();
}

// The base handler would call mousePressEvent(); leaving it out keeps the second press from arming
// a drag.
void AppDragToMoveArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    toggleMaximize(this);
    event->accept();
}
