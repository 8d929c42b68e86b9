#pragma once

#include "testkit/wait.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "widget/overlay/overlay_host.h"
#include "widget/route/navigator_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

// The open and ready dialog of the type in the window, waited for (none when it never comes).
template<typename D> D *openDialogIn(QWidget *window)
{
    D *found = nullptr;
    waitUntil([&] {
        for (D *dialog : window->findChildren<D *>()) {
            if (dialog->isOpen() && dialog->isReady())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// A shown window of the default size with a root navigator on "/" and the overlay, where dialogs,
// toasts and the waiting indicator open.
class TestWindow
{
public:
    TestWindow()
    {
        window = new QWidget;
        window->resize(1036, 729);
        navigator = new RouteNavigator(window);
        navigator->push(QStringLiteral("/"));
        Routes::setRoot(navigator);
        view = new NavigatorView(navigator, PageTable(), std::nullopt, window);
        view->setGeometry(window->rect());
        overlay = new OverlayHost(window);
        window->show();
    }
    ~TestWindow()
    {
        Routes::setRoot(nullptr);
        delete window;
    }
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    // The open and ready dialog of the type in the window, waited for (none when it never comes).
    template<typename D> D *openDialog() const { return openDialogIn<D>(window); }

    QWidget *window;
    RouteNavigator *navigator;
    NavigatorView *view;
    OverlayHost *overlay;
};

// Lets timers and queued work run for the time given.
inline void settleEvents(int ms = 50)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A left click at the point of the widget (its centre by default), as the mouse delivers it.
inline void sendClick(QWidget *widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
inline void sendClick(QWidget *widget)
{
    sendClick(widget, widget->rect().center());
}

// A test with a TestWindow.
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _test = std::make_unique<TestWindow>();
        _window = _test->window;
        _navigator = _test->navigator;
        _view = _test->view;
        _overlay = _test->overlay;
    }
    void TearDown() override { _test.reset(); }

    static void click(QWidget *widget, QPoint at) { sendClick(widget, at); }
    static void click(QWidget *widget) { sendClick(widget); }

    static void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &press);
    }

    std::unique_ptr<TestWindow> _test;
    QWidget *_window = nullptr;
    RouteNavigator *_navigator = nullptr;
    NavigatorView *_view = nullptr;
    OverlayHost *_overlay = nullptr;
};
