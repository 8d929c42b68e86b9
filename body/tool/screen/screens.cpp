/*
 * Answers size and pixel-ratio questions from the registered main window, or from the primary
 * screen when there is none. The window is held by a weak pointer, so after its deletion the
 * screen fallback applies again.
 */
#include "tool/screen/screens.h"

#include "util/global_slate.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

QPointer<QWindow> &mainWindow()
{
    static QPointer<QWindow> window;
    static const GlobalSlate::Member joined("Screens.window", [] { window = nullptr; });
    return window;
}

QScreen *screen()
{
    if (auto *window = mainWindow().data(); window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

void Screens::setMainWindow(QWindow *window)
{
    mainWindow() = window;
}

double Screens::dpi()
{
    // Set once by the first call: if that comes before setMainWindow, the primary screen's ratio
    // stays for the whole run.
    static const double ratio = devicePixelRatio();
    return ratio;
}

double Screens::devicePixelRatio()
{
    if (auto *window = mainWindow().data())
        return window->devicePixelRatio();
    if (auto *primary = screen())
        return primary->devicePixelRatio();
    return 1.0;
}

QSizeF Screens::screenSize()
{
    if (auto *window = mainWindow().data())
        return QSizeF(window->size());
    if (auto *primary = screen())
        return QSizeF(primary->availableSize());
    // A default QSizeF is invalid, -1 by -1, so width and height are then negative, not zero.
    return {};
}

double Screens::height()
{
    return screenSize().height();
}

// Qt reports window geometry in logical pixels already, so the fast forms need no view context.
double Screens::widthFast()
{
    return screenSize().width();
}

double Screens::heightFast()
{
    return screenSize().height();
}

double Screens::screenTop()
{
    if (auto *window = mainWindow().data())
        return window->frameMargins().top();
    return 0;
}

bool Screens::isUiLandscape()
{
    // A size of 800 by 1000 counts as landscape (800 >= 600), 500 by 1000 does not.
    return isUiLandscape(screenSize());
}
