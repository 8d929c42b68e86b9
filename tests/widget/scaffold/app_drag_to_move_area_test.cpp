#include "widget/scaffold/app_drag_to_move_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts the moves handed to the window manager instead of starting them.
class CountingDragArea : public AppDragToMoveArea
{
public:
    using AppDragToMoveArea::AppDragToMoveArea;
    int moves = 0;

protected:
    void beginSystemMove() override { ++moves; }
};

void send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, {});
    QApplication::sendEvent(target, &event);
}

void doubleClick(QWidget *target, QPoint at)
{
    send(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    send(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// A window manager takes the pointer once a move starts, so a move started on the press swallowed
// the second click and a double click on the caption never maximised.
TEST(AppDragToMoveAreaTest, PressAloneStartsNoMoveSoADoubleClickMaximises)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *area = new CountingDragArea(&window);
    area->setFixedHeight(32);
    layout->addWidget(area);
    window.resize(600, 400);
    window.show();

    const QPoint at(100, 10);
    doubleClick(area, at);
    EXPECT_EQ(area->moves, 0);
    EXPECT_TRUE(window.isMaximized());
    doubleClick(area, at);
    EXPECT_FALSE(window.isMaximized());

    // Dragging still moves the window, once the pointer has moved.
    send(area, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(area, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(area->moves, 0);
    send(area, QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(area->moves, 1);
    send(area, QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
}
