#include "widget/scaffold/window_chrome.h"

#include "tool/app/app_services.h"

#include <QCoreApplication>

WindowChrome *WindowChrome::instance()
{
    static auto *chrome = new WindowChrome(QCoreApplication::instance());
    return chrome;
}

void WindowChrome::setEnabled(bool enabled)
{
    auto *chrome = instance();
    if (chrome->_enabled == enabled)
        return;
    chrome->_enabled = enabled;
    emit chrome->enabledChanged(enabled);
}

bool WindowChrome::inRooming()
{
    return AppServices::instance().inRooming();
}
