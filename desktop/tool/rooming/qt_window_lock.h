#pragma once

#include "desktop/tool/rooming/window_lock.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The window lock on a top-level widget: Qt's window flags and states, and on X11 the window
// manager's skip-taskbar state, asked for through a _NET_WM_STATE client message.
class QtWindowLock : public WindowLock
{
public:
    // The window is asked for at each use (the main window comes after the lock is made).
    explicit QtWindowLock(std::function<QWidget *()> window);

    QCoro::Task<void> lock() override;
    QCoro::Task<void> unlock() override;
    void raise() override;

    bool wasFullScreen() const { return _states.testFlag(Qt::WindowFullScreen); }

    // Asks the window manager to keep the window off (or put it back on) the taskbar. Nothing
    // outside X11.
    static void setSkipTaskbar(QWidget *window, bool skip);

private:
    std::function<QWidget *()> _window;
    bool _locked = false;
    Qt::WindowFlags _flags;
    // The window's states before the lock, full screen among them.
    Qt::WindowStates _states;
};
