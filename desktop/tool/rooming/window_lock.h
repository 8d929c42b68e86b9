#pragma once

#include <QCoroTask>

// Holds the program's window in front for a write-room stay: always on top, full screen, off the
// taskbar, without minimise, maximise or close. No keyboard grab: the system keeps its own ways out.
class WindowLock
{
public:
    virtual ~WindowLock() = default;

    virtual QCoro::Task<void> lock() = 0;
    // Undoes the lock; a window that was full screen before stays so.
    virtual QCoro::Task<void> unlock() = 0;
    // Shows the window and gives it the focus.
    virtual void raise() = 0;
};
