#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <optional>

enum class HotKeyScope { system, inapp };

// One key combination as the global-hotkey service names it: a main key ("keyB", "digit1", "f5",
// "space") and modifiers out of capsLock, shift, control, alt, meta, fn (kept in that order).
struct HotKey
{
    QString keyCode;
    QStringList modifiers;
    QString identifier;
    HotKeyScope scope = HotKeyScope::system;

    bool operator==(const HotKey &) const = default;

    // The stored form: {"keyCode", "modifiers", "identifier", "scope"} as compact JSON.
    QString toStored() const;
    // Reads the stored form; fails with AppException when the text is not one, or names a key or
    // a modifier the service does not know.
    static HotKey fromStored(const QString &text);

    // The service's modifier names, in the service's order.
    static const QStringList &modifierNames();
    static bool isKeyCode(const QString &keyCode);
    // The Qt key of a key code; nullopt for an unknown name.
    static std::optional<Qt::Key> qtKey(const QString &keyCode);
    // The key code of a Qt key; nullopt for a key the service cannot name (a modifier alone...).
    static std::optional<QString> keyCodeOf(Qt::Key key);
    // The combination a key recorder saw: nullopt while only modifiers are held or the key has no
    // name. Keypad and group switch flags are ignored.
    static std::optional<HotKey> fromKeyPress(Qt::Key key, Qt::KeyboardModifiers modifiers);

    // "Ctrl+Shift+B": what the settings show.
    QString displayText() const;
};
