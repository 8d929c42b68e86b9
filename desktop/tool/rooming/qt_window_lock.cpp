/*
 * Locks a top-level window by making it full screen, keeping it on top and taking away its
 * minimize, maximize and close buttons, and later puts back the flags and states it found. _locked
 * pairs the two: lock saves the old values once and unlock restores them. On X11 the taskbar entry
 * is changed by a message to the root window.
 */
#include "desktop/tool/rooming/qt_window_lock.h"

#include "tool/log/common_log.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

constexpr Qt::WindowFlags escapeButtons
    = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// The 0 lets the server create a missing atom. A failed request gives XCB_ATOM_NONE, on which the
// caller sends nothing.
xcb_atom_t atomOf(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

QtWindowLock::QtWindowLock(std::function<QWidget *()> window)
    : _window(std::move(window))
{ }

void QtWindowLock::setSkipTaskbar(QWidget *window, bool skip)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t state = atomOf(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atomOf(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    // The payload is read as 32-bit values. data32[2], room for a second property, stays 0 because
    // only one state changes.
    event.format = 32;
    // The platform window's own id: after new flags the widget's cached one may name the window
    // that was replaced.
    const QWindow *handle = window->windowHandle();
    event.window = xcb_window_t(handle ? handle->winId() : window->winId());
    event.type = state;
    event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.data.data32[1] = skipTaskbar;
    event.data.data32[3] = 1; // asked by an application
    xcb_send_event(connection, 0, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

QCoro::Task<void> QtWindowLock::lock()
{
    QWidget *window = _window ? _window() : nullptr;
    // A second lock must stop here, or it would save the locked flags as the ones to restore.
    if (!window || _locked)
        co_return;
    _locked = true;
    _flags = window->windowFlags();
    _states = window->windowState();
    // Changing the flags hides the window; it is shown again below.
    window->setWindowFlags((_flags | Qt::WindowStaysOnTopHint) & ~escapeButtons);
    if (wasFullScreen())
        window->show();
    else
        window->showFullScreen();
    // Comes after the show because window managers act on this message for mapped windows.
    setSkipTaskbar(window, true);
    raise();
    CommonLog::logInfo(QStringLiteral("WindowLock: locked"));
}

QCoro::Task<void> QtWindowLock::unlock()
{
    QWidget *window = _window ? _window() : nullptr;
    if (!window || !_locked)
        co_return;
    _locked = false;
    // Sent while the window is still mapped; the flag change below hides it.
    setSkipTaskbar(window, false);
    window->setWindowFlags(_flags);
    if (wasFullScreen())
        window->show();
    else {
        // Brings a maximized window back maximized; showNormal would drop that state.
        window->setWindowState(_states & ~Qt::WindowFullScreen);
        window->show();
    }
    CommonLog::logInfo(QStringLiteral("WindowLock: unlocked"));
}

void QtWindowLock::raise()
{
    QWidget *window = _window ? _window() : nullptr;
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}
