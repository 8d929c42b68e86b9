#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWindow>

// Metrics of the main window in logical pixels. The window is registered by the desktop front end
// (setMainWindow); without one the primary screen stands in.
class Screens
{
public:
    static void setMainWindow(QWindow *window);

    // The device pixel ratio, read on first use and fixed afterwards.
    static double dpi();
    // The current device pixel ratio of the main window.
    static double devicePixelRatio();
    static QSizeF screenSize();
    static double height();
    // Usable without a view context.
    static double widthFast();
    static double heightFast();
    // The top inset (frame) of the main window.
    static double screenTop();
    // The width is at least 0.6 times the height.
    static bool isUiLandscape();
    static bool isUiLandscape(const QSizeF &size) { return size.width() >= 0.6 * size.height(); }
};
