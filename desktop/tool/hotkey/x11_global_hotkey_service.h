#pragma once

#include "module/hotkey/global_hotkey_service.h"

#include <QAbstractNativeEventFilter>
#include <QList>

struct xcb_connection_t;

// System-wide key grabs on the X11 root window. Available under the xcb platform of an X11 session;
// under Wayland (or any other platform) it reports itself unavailable with a text for the settings.
class X11GlobalHotkeyService
    : public GlobalHotkeyService
    , public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11GlobalHotkeyService(QObject *parent = nullptr);
    ~X11GlobalHotkeyService() override;

    bool isAvailable() const override;
    QString unavailableText() const override;
    void registerHotKey(const HotKey &hotKey) override;
    void unregisterAll() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The keycode that types a key code of the service on that connection's keyboard; 0 when none.
    static quint8 keycodeFor(xcb_connection_t *connection, const QString &keyCode);

    static inline const QString waylandText
        = QStringLiteral("当前桌面为 Wayland，系统不允许程序注册全局快捷键，老板键不可用");
    static inline const QString otherPlatformText = QStringLiteral("当前桌面不支持全局快捷键，老板键不可用");

private:
    struct Grab
    {
        quint8 keycode = 0;
        quint16 modifiers = 0;
        QString identifier;
    };

    xcb_connection_t *_connection = nullptr;
    quint32 _root = 0;
    QString _unavailable;
    QList<Grab> _grabs;
};
