#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a function a turn after a widget's first paint: the window's frame is flushed right after a
// paint, so the function runs once that frame has gone out. The start uses it for what waits for the
// first frame on screen.
class AfterFirstPaint : public QObject
{
public:
    // `then` runs once, a turn after the first paint of `widget` for which `counts` holds (any paint
    // without it); never if the widget goes first.
    static void watch(QWidget *widget, std::function<void()> then, std::function<bool()> counts = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *widget, std::function<void()> then, std::function<bool()> counts);

    std::function<void()> _then;
    std::function<bool()> _counts;
};
