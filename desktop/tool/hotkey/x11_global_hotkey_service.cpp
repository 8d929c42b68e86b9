/*
 * Turns hotkeys into key grabs on the X root window and reports their presses through
 * hotKeyPressed. The constructor decides once whether that is possible: either it leaves
 * _connection null with a reason in _unavailable, or it stores the connection and root and
 * installs the native event filter. registerHotKey goes from key name to keysym to keycode and
 * grabs one variant for each lock state. The filter looks presses up in the same _grabs list that
 * unregisterAll releases and empties.
 */
#include "desktop/tool/hotkey/x11_global_hotkey_service.h"

#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

constexpr quint16 shiftMask = XCB_MOD_MASK_SHIFT;
constexpr quint16 lockMask = XCB_MOD_MASK_LOCK;
constexpr quint16 controlMask = XCB_MOD_MASK_CONTROL;
// The X server's modifier map decides which keys sit on Mod1, Mod2 and Mod4; these constants rely
// on the usual layout with Alt, Num Lock and Super there.
constexpr quint16 altMask = XCB_MOD_MASK_1;
constexpr quint16 numLockMask = XCB_MOD_MASK_2;
constexpr quint16 metaMask = XCB_MOD_MASK_4;

// The X keysym of a key the service names (Latin-1 keys are their lower-case character).
quint32 keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    // The function keys have consecutive keysyms: F5 is 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0xffbe + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    default:
        break;
    }
    // For printable ASCII, Qt's key code, the character and the keysym are the same number, so a
    // comma gives 0x2c.
    if (key >= 0x20 && key <= 0x7e)
        return quint32(key);
    return 0;
}

// The keycode that produces `keysym` in the current keyboard mapping; 0 when none does.
quint8 keycodeOf(xcb_connection_t *connection, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const quint8 first = setup->min_keycode;
    // X keycodes run from 8 to 255, so the count is at most 248 and fits a quint8.
    const quint8 count = quint8(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first, count), nullptr),
        &std::free);
    if (!mapping)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // The table is flat, with perCode keysyms in a row for each keycode. With perCode 7,
        // keycode first + 2 owns entries 14 to 20. A match at any level counts, and the lowest
        // keycode wins.
        for (int level = 0; level < perCode; ++level) {
            if (syms[code * perCode + level] == keysym)
                return quint8(first + code);
        }
    }
    return 0;
}

} // namespace

X11GlobalHotkeyService::X11GlobalHotkeyService(QObject *parent)
    : GlobalHotkeyService(parent)
{
    const QString platform = QGuiApplication::platformName();
    // Under Wayland an xcb program runs through XWayland, where a grab misses keys typed into
    // native Wayland windows. The platform name alone does not show this, so the session's
    // variables are checked too.
    const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland");
    if (platform.startsWith(QStringLiteral("wayland"))
        || (platform == QStringLiteral("xcb") && waylandSession)) {
        _unavailable = waylandText;
        return;
    }
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (platform != QStringLiteral("xcb") || !x11 || !x11->connection()) {
        _unavailable = otherPlatformText;
        return;
    }
    _connection = x11->connection();
    _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkeyService::~X11GlobalHotkeyService()
{
    // Past the application's end the connection is gone, and with it every grab.
    if (!_connection || !QCoreApplication::instance())
        return;
    unregisterAll();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

quint8 X11GlobalHotkeyService::keycodeFor(xcb_connection_t *connection, const QString &keyCode)
{
    const std::optional<Qt::Key> key = HotKey::qtKey(keyCode);
    const quint32 keysym = key ? keysymOf(*key) : 0;
    // Keysym 0 must not be looked up: unused entries of the keyboard mapping hold 0 and would
    // match.
    return keysym ? keycodeOf(connection, keysym) : 0;
}

bool X11GlobalHotkeyService::isAvailable() const
{
    return _connection != nullptr;
}

QString X11GlobalHotkeyService::unavailableText() const
{
    return _unavailable;
}

void X11GlobalHotkeyService::registerHotKey(const HotKey &hotKey)
{
    if (!_connection)
        throw AppException(_unavailable);
    const QString shown = hotKey.displayText();
    const quint8 keycode = keycodeFor(_connection, hotKey.keyCode);
    if (keycode == 0)
        throw AppException(QStringLiteral("当前键盘没有快捷键 %1 的按键").arg(shown));
    quint16 modifiers = 0;
    for (const QString &name : hotKey.modifiers) {
        if (name == QStringLiteral("shift"))
            modifiers |= shiftMask;
        else if (name == QStringLiteral("control"))
            modifiers |= controlMask;
        else if (name == QStringLiteral("alt"))
            modifiers |= altMask;
        else if (name == QStringLiteral("meta"))
            modifiers |= metaMask;
        else if (name == QStringLiteral("capsLock"))
            modifiers |= lockMask;
        else
            throw AppException(QStringLiteral("快捷键 %1 无法注册为全局快捷键").arg(shown));
    }
    // The grab holds whatever the state of Num Lock and Caps Lock.
    QList<quint16> variants = {0, numLockMask};
    // X compares the modifier state exactly, so each lock combination needs its own grab. Ctrl+Alt
    // is 0x0c and is grabbed as 0x0c, 0x1c, 0x0e and 0x1e. When Caps Lock belongs to the hotkey
    // itself, only the two Num Lock variants remain.
    if (!(modifiers & lockMask))
        variants += {lockMask, quint16(lockMask | numLockMask)};
    QList<Grab> made;
    for (const quint16 extra : variants) {
        const quint16 mask = modifiers | extra;
        // The checked form lets xcb_request_check wait for the server's verdict on this grab
        // before the next is tried. The asynchronous modes keep keyboard and pointer from freezing
        // while a grab is active.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            _connection, 1, _root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(_connection, cookie), &std::free);
        // All variants or none: those already made are released, and _grabs is not touched until
        // every grab has succeeded.
        if (error) {
            for (const Grab &grab : made)
                xcb_ungrab_key(_connection, grab.keycode, _root, grab.modifiers);
            xcb_flush(_connection);
            CommonLog::logWarn(QStringLiteral("X11GlobalHotkeyService: grabbing %1 failed with X error %2")
                                   .arg(shown)
                                   .arg(error->error_code));
            throw AppException(QStringLiteral("快捷键 %1 已被其他程序占用，请换一个组合").arg(shown));
        }
        made.append({keycode, mask, hotKey.identifier});
    }
    xcb_flush(_connection);
    _grabs += made;
}

void X11GlobalHotkeyService::unregisterAll()
{
    if (!_connection || _grabs.isEmpty())
        return;
    for (const Grab &grab : _grabs)
        xcb_ungrab_key(_connection, grab.keycode, _root, grab.modifiers);
    _grabs.clear();
    // xcb buffers requests; without the flush the keys could stay grabbed until something else is
    // sent.
    xcb_flush(_connection);
}

bool X11GlobalHotkeyService::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (_grabs.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only tells how the event was sent, so it is masked off before the type is
    // compared.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Drops mouse buttons and other modifiers, which no stored mask contains: Ctrl+Alt with Num
    // Lock and the left button held arrives as 0x11c and is compared as 0x1c.
    const quint16 state
        = press->state & (shiftMask | lockMask | controlMask | altMask | numLockMask | metaMask);
    for (const Grab &grab : _grabs) {
        if (grab.keycode == press->detail && grab.modifiers == state) {
            emit hotKeyPressed(grab.identifier);
            // True ends the event here, so Qt does not deliver it as key input as well.
            return true;
        }
    }
    return false;
}
