#pragma once

#include "module/hotkey/hot_key.h"

#include <QObject>

// The platform's system-wide key grabs. A desktop where no program may grab keys for itself
// (Wayland) reports itself unavailable with a text the settings show.
class GlobalHotkeyService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    // Why the service cannot be used; empty while it is available.
    virtual QString unavailableText() const = 0;
    // Grabs the combination for this program; fails with AppException carrying the author's message
    // (taken by another program, a key this desktop cannot grab, service unavailable).
    virtual void registerHotKey(const HotKey &hotKey) = 0;
    // Releases every grab of this program.
    virtual void unregisterAll() = 0;

signals:
    // A registered combination was pressed (key down); carries its identifier.
    void hotKeyPressed(const QString &identifier);
};
