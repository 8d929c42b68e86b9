#pragma once

#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "widget/overlay/overlay_host.h"
#include "widget/route/navigator_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

// A window of the default size with a root navigator on "/" and the overlay.
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _window = new QWidget;
        _window->resize(1036, 729);
        _navigator = new RouteNavigator(_window);
        _navigator->push(QStringLiteral("/"));
        Routes::setRoot(_navigator);
        _view = new NavigatorView(_navigator, PageTable(), std::nullopt, _window);
        _view->setGeometry(_window->rect());
        _overlay = new OverlayHost(_window);
        _window->show();
    }
    void TearDown() override
    {
        Routes::setRoot(nullptr);
        delete _window;
    }

    static void click(QWidget *widget, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
    static void click(QWidget *widget) { click(widget, widget->rect().center()); }

    static void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &press);
    }

    QWidget *_window = nullptr;
    RouteNavigator *_navigator = nullptr;
    NavigatorView *_view = nullptr;
    OverlayHost *_overlay = nullptr;
};
