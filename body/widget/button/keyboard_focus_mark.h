#pragma once

#include <QObject>

// The window's mark of a focus that the keyboard moved (Qt sets it on Tab; focus frames show only
// while it is set) is cleared by a press of the mouse, which Qt leaves alone: a click hides the frame
// until the keyboard moves the focus again. One per application, a child of it.
class KeyboardFocusMark : public QObject
{
    Q_OBJECT

public:
    // Starts watching the application's mouse presses (once).
    static void watch();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
