/*
 * Converts a key combination between three shapes: the Qt key and modifiers of a key press, the
 * JSON text kept in the settings, and the label shown to the author. One table of names and Qt
 * keys serves both directions of the key lookup, so a key added there can be recorded and read
 * back without further changes. Reading stored text is strict about the key and the modifiers and
 * throws AppException, but a missing identifier or scope falls back to a default.
 */
#include "module/hotkey/hot_key.h"

#include "util/app_exception.h"

#include <QHash>

#include <nlohmann/json.hpp>

namespace {

struct KeyName
{
    QString name;
    Qt::Key key;
};

// Letters, digits and function keys are computed by offset, which works because Qt numbers each of
// these runs consecutively: 'C' gives "keyC" with Key_A + 2, and f = 5 gives "f5" with Key_F1 + 4.
// The names end up in stored settings, so renaming one makes values stored earlier unreadable.
QList<KeyName> buildKeyNames()
{
    QList<KeyName> names;
    for (char c = 'A'; c <= 'Z'; ++c)
        names.append({QStringLiteral("key") + QChar(c), Qt::Key(Qt::Key_A + (c - 'A'))});
    for (int d = 0; d <= 9; ++d)
        names.append({QStringLiteral("digit%1").arg(d), Qt::Key(Qt::Key_0 + d)});
    for (int f = 1; f <= 12; ++f)
        names.append({QStringLiteral("f%1").arg(f), Qt::Key(Qt::Key_F1 + f - 1)});
    const QList<KeyName> named = {
        {QStringLiteral("space"), Qt::Key_Space},
        {QStringLiteral("enter"), Qt::Key_Return},
        {QStringLiteral("escape"), Qt::Key_Escape},
        {QStringLiteral("tab"), Qt::Key_Tab},
        {QStringLiteral("backspace"), Qt::Key_Backspace},
        {QStringLiteral("delete"), Qt::Key_Delete},
        {QStringLiteral("insert"), Qt::Key_Insert},
        {QStringLiteral("home"), Qt::Key_Home},
        {QStringLiteral("end"), Qt::Key_End},
        {QStringLiteral("pageUp"), Qt::Key_PageUp},
        {QStringLiteral("pageDown"), Qt::Key_PageDown},
        {QStringLiteral("arrowUp"), Qt::Key_Up},
        {QStringLiteral("arrowDown"), Qt::Key_Down},
        {QStringLiteral("arrowLeft"), Qt::Key_Left},
        {QStringLiteral("arrowRight"), Qt::Key_Right},
        {QStringLiteral("minus"), Qt::Key_Minus},
        {QStringLiteral("equal"), Qt::Key_Equal},
        {QStringLiteral("comma"), Qt::Key_Comma},
        {QStringLiteral("period"), Qt::Key_Period},
        {QStringLiteral("slash"), Qt::Key_Slash},
        {QStringLiteral("backslash"), Qt::Key_Backslash},
        {QStringLiteral("semicolon"), Qt::Key_Semicolon},
        {QStringLiteral("quote"), Qt::Key_Apostrophe},
        {QStringLiteral("bracketLeft"), Qt::Key_BracketLeft},
        {QStringLiteral("bracketRight"), Qt::Key_BracketRight},
        {QStringLiteral("backquote"), Qt::Key_QuoteLeft},
    };
    names.append(named);
    return names;
}

const QList<KeyName> &keyNames()
{
    static const QList<KeyName> names = buildKeyNames();
    return names;
}

// The word "inapp" is compared literally in fromStored; change both together.
QString scopeName(HotKeyScope scope)
{
    return scope == HotKeyScope::inapp ? QStringLiteral("inapp") : QStringLiteral("system");
}

QString modifierDisplay(const QString &name)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("capsLock"), QStringLiteral("CapsLock")},
        {QStringLiteral("shift"), QStringLiteral("Shift")},
        {QStringLiteral("control"), QStringLiteral("Ctrl")},
        {QStringLiteral("alt"), QStringLiteral("Alt")},
        {QStringLiteral("meta"), QStringLiteral("Meta")},
        {QStringLiteral("fn"), QStringLiteral("Fn")},
    };
    return names.value(name, name);
}

// One message for every failed check in fromStored; the caller does the throwing.
AppException unreadable()
{
    return AppException(QStringLiteral("快捷键设置无法读取"));
}

} // namespace

// This order is the canonical one: fromStored sorts by it and fromKeyPress appends in it. Equality
// compares the modifier lists element by element, so a different order would make equal
// combinations differ.
const QStringList &HotKey::modifierNames()
{
    static const QStringList names = {QStringLiteral("capsLock"), QStringLiteral("shift"),
        QStringLiteral("control"), QStringLiteral("alt"), QStringLiteral("meta"), QStringLiteral("fn")};
    return names;
}

bool HotKey::isKeyCode(const QString &keyCode)
{
    return qtKey(keyCode).has_value();
}

// The match is exact and case-sensitive: "keyB" is found, "keyb" is not.
std::optional<Qt::Key> HotKey::qtKey(const QString &keyCode)
{
    for (const KeyName &entry : keyNames()) {
        if (entry.name == keyCode)
            return entry.key;
    }
    return std::nullopt;
}

std::optional<QString> HotKey::keyCodeOf(Qt::Key key)
{
    for (const KeyName &entry : keyNames()) {
        if (entry.key == key)
            return entry.name;
    }
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return. Both become
    // "enter", and qtKey turns that name back into Key_Return.
    if (key == Qt::Key_Enter)
        return QStringLiteral("enter");
    return std::nullopt;
}

// The identifier stays empty and the scope stays system; SpecificHotkey::setHotKey fills in the
// identifier. capsLock and fn are not recorded, since no flag is tested for them.
std::optional<HotKey> HotKey::fromKeyPress(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // A modifier pressed alone arrives as a key of its own, such as Key_Shift, which has no entry
    // in the table.
    const std::optional<QString> code = keyCodeOf(key);
    if (!code)
        return std::nullopt;
    HotKey hotKey;
    hotKey.keyCode = *code;
    if (modifiers & Qt::ShiftModifier)
        hotKey.modifiers.append(QStringLiteral("shift"));
    if (modifiers & Qt::ControlModifier)
        hotKey.modifiers.append(QStringLiteral("control"));
    if (modifiers & Qt::AltModifier)
        hotKey.modifiers.append(QStringLiteral("alt"));
    if (modifiers & Qt::MetaModifier)
        hotKey.modifiers.append(QStringLiteral("meta"));
    return hotKey;
}

QString HotKey::toStored() const
{
    nlohmann::ordered_json json;
    json["keyCode"] = keyCode.toStdString();
    // Without this line a combination with no modifiers would be stored without the field instead
    // of with an empty array.
    json["modifiers"] = nlohmann::ordered_json::array();
    for (const QString &modifier : modifiers)
        json["modifiers"].push_back(modifier.toStdString());
    json["identifier"] = identifier.toStdString();
    json["scope"] = scopeName(scope).toStdString();
    return QString::fromStdString(json.dump());
}

HotKey HotKey::fromStored(const QString &text)
{
    // With exceptions turned off, text that is not JSON gives a discarded value, which is_object()
    // rejects, so the caller sees the same AppException as for the other failures.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("keyCode") || !json["keyCode"].is_string())
        throw unreadable();
    HotKey hotKey;
    hotKey.keyCode = QString::fromStdString(json["keyCode"].get<std::string>());
    if (!isKeyCode(hotKey.keyCode))
        throw unreadable();
    if (json.contains("modifiers")) {
        if (!json["modifiers"].is_array())
            throw unreadable();
        QStringList seen;
        for (const auto &item : json["modifiers"]) {
            if (!item.is_string())
                throw unreadable();
            seen.append(QString::fromStdString(item.get<std::string>()));
        }
        for (const QString &name : seen) {
            if (!modifierNames().contains(name))
                throw unreadable();
        }
        // Walking the known names instead of the stored ones restores the canonical order and
        // drops duplicates: ["alt", "shift", "alt"] becomes shift, alt.
        for (const QString &name : modifierNames()) {
            if (seen.contains(name))
                hotKey.modifiers.append(name);
        }
    }
    if (json.contains("identifier") && json["identifier"].is_string())
        hotKey.identifier = QString::fromStdString(json["identifier"].get<std::string>());
    // A scope that is missing, not a string or any other word counts as system.
    const bool inapp = json.contains("scope") && json["scope"].is_string() && json["scope"] == "inapp";
    hotKey.scope = inapp ? HotKeyScope::inapp : HotKeyScope::system;
    return hotKey;
}

QString HotKey::displayText() const
{
    QStringList parts;
    for (const QString &modifier : modifiers)
        parts.append(modifierDisplay(modifier));
    QString key = keyCode;
    // The length test limits this case to single letters: "keyB" becomes "B". "digit1" becomes
    // "1", and other names only get a capital, as "pageUp" becomes "PageUp". An empty code is left
    // alone, since it has no first character to change.
    if (key.startsWith(QStringLiteral("key")) && key.size() == 4)
        key = key.mid(3);
    else if (key.startsWith(QStringLiteral("digit")))
        key = key.mid(5);
    else if (!key.isEmpty())
        key[0] = key[0].toUpper();
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}
