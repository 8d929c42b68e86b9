/*
 * Keeps one process-wide flag in an object created on first use and owned by the application.
 */
#include "widget/scaffold/window_chrome.h"

#include "tool/app/app_services.h"
#include "util/global_slate.h"

#include <QCoreApplication>

WindowChrome *WindowChrome::instance()
{
    static auto *chrome = new WindowChrome(QCoreApplication::instance());
    // This callback sets the flag directly and, unlike setEnabled, emits no enabledChanged.
    static const GlobalSlate::Member joined("WindowChrome", [] { chrome->_enabled = true; });
    return chrome;
}

void WindowChrome::setEnabled(bool enabled)
{
    auto *chrome = instance();
    // Repeating the current value emits nothing, so listeners hear only real changes.
    if (chrome->_enabled == enabled)
        return;
    chrome->_enabled = enabled;
    emit chrome->enabledChanged(enabled);
}

bool WindowChrome::inRooming()
{
    return AppServices::instance().inRooming();
}
