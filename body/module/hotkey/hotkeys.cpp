/*
 * Holds the configurable combinations and connects them to the settings and to the platform's grab
 * service. Each is made on first use from its stored text, or from Ctrl and a default key. A
 * change takes two steps: setHotKey on the combination, then updateSpecificHotkey to write it.
 * setService has to come before addListen, which passes on the boss key as it is at that moment; a
 * press then comes back through onPressed to the action.
 */
#include "module/hotkey/hotkeys.h"

#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QTimer>

namespace {

// The identifier is left empty here because SpecificHotkey sets it to its own id.
HotKey defaultHotKey(Qt::Key key, HotKeyScope scope)
{
    HotKey hotKey;
    hotKey.keyCode = HotKey::keyCodeOf(key).value_or(QString());
    hotKey.modifiers = {QStringLiteral("control")};
    hotKey.scope = scope;
    return hotKey;
}

// The stored hot key under `id`; the default when absent, empty or unreadable (logged).
HotKey storedHotKey(const QString &id, const HotKey &fallback)
{
    const QString text = kv().readString(id, QString());
    if (text.isEmpty())
        return fallback;
    try {
        return HotKey::fromStored(text);
    } catch (const AppException &) {
        CommonLog::logWarn(
            QStringLiteral("Hotkeys: the stored value of %1 cannot be read, the default is used").arg(id));
        return fallback;
    }
}

} // namespace

Hotkeys::Hotkeys() = default;

Hotkeys::~Hotkeys() = default;

// The slot is filled once and not replaced, so references and pointers handed out stay valid as
// long as this object lives. On later calls the remaining arguments have no effect.
SpecificHotkey &Hotkeys::made(std::unique_ptr<SpecificHotkey> &slot, const QString &id, const QString &name,
    Qt::Key key, HotKeyScope scope)
{
    if (!slot)
        slot = std::make_unique<SpecificHotkey>(id, name, storedHotKey(id, defaultHotKey(key, scope)));
    return *slot;
}

SpecificHotkey &Hotkeys::bossKey()
{
    return made(_bossKey, bossKeyId, QStringLiteral("老板键"), Qt::Key_B, HotKeyScope::system);
}

SpecificHotkey &Hotkeys::saveChapter()
{
    return made(_saveChapter, saveChapterId, QStringLiteral("保存章节"), Qt::Key_S, HotKeyScope::inapp);
}

SpecificHotkey &Hotkeys::chapterComposing()
{
    return made(
        _chapterComposing, chapterComposingId, QStringLiteral("一键排版"), Qt::Key_K, HotKeyScope::inapp);
}

SpecificHotkey &Hotkeys::insertDivider()
{
    return made(_insertDivider, insertDividerId, QStringLiteral("插入分割线"), Qt::Key_U, HotKeyScope::inapp);
}

QList<SpecificHotkey *> Hotkeys::getSpecificHotkeys()
{
    return {&bossKey(), &saveChapter(), &chapterComposing(), &insertDivider()};
}

QCoro::Task<> Hotkeys::updateSpecificHotkey(const SpecificHotkey &hotkey)
{
    // The parameter is a reference, which may dangle once the coroutine is suspended. Both values
    // are copied out first, so nothing reads it after the await.
    const QString id = hotkey.id();
    const QString stored = hotkey.hotKey().toStored();
    co_await kv().setString(id, stored);
}

QString Hotkeys::quickInputModifier() const
{
    // The stored value is returned unchecked; quickInputModifierName is where an unknown one
    // fails.
    const QString value = kv().readString(quickInputKey, QString());
    return value.isEmpty() ? QStringLiteral("control") : value;
}

QString Hotkeys::quickInputModifierName() const
{
    const QString modifier = quickInputModifier();
    if (modifier == QStringLiteral("control"))
        return QStringLiteral("Ctrl");
    if (modifier == QStringLiteral("alt"))
        return QStringLiteral("Alt");
    if (modifier == QStringLiteral("meta"))
        return QStringLiteral("Command");
    throw AppException(wrongHotkeyText);
}

// The name is taken by value so that it lives as long as the coroutine. A wrong name's exception
// reaches the caller when the task is awaited. "Option" is accepted but reads back as "Alt".
QCoro::Task<> Hotkeys::updateSpecificHotkeyModifierByName(QString name)
{
    QString modifier;
    if (name == QStringLiteral("Ctrl") || name == QStringLiteral("Control"))
        modifier = QStringLiteral("control");
    else if (name == QStringLiteral("Alt") || name == QStringLiteral("Option"))
        modifier = QStringLiteral("alt");
    else if (name == QStringLiteral("Command"))
        modifier = QStringLiteral("meta");
    else
        throw AppException(wrongHotkeyText);
    co_await kv().setString(quickInputKey, modifier);
}

Qt::KeyboardModifier Hotkeys::quickInputQtModifier(const QString &modifier)
{
    if (modifier == QStringLiteral("alt"))
        return Qt::AltModifier;
    if (modifier == QStringLiteral("meta"))
        return Qt::MetaModifier;
    // An unknown value falls back to Ctrl here instead of throwing.
    return Qt::ControlModifier;
}

QKeyCombination Hotkeys::getSingleActivator(const SpecificHotkey &hotkey)
{
    Qt::KeyboardModifiers flags;
    for (const QString &modifier : hotkey.hotKey().modifiers) {
        if (modifier == QStringLiteral("shift"))
            flags |= Qt::ShiftModifier;
        else if (modifier == QStringLiteral("alt"))
            flags |= Qt::AltModifier;
        else if (modifier == QStringLiteral("meta"))
            flags |= Qt::MetaModifier;
        else
            flags |= Qt::ControlModifier;
    }
    // An unknown key code gives Key_unknown rather than a failure. The modifiers shift and control
    // with "keyB" give Ctrl+Shift+B.
    return QKeyCombination(flags, HotKey::qtKey(hotkey.hotKey().keyCode).value_or(Qt::Key_unknown));
}

void Hotkeys::setService(GlobalHotkeyService *service)
{
    // Disconnecting first keeps a replaced service from still triggering the boss key. On the
    // first call there is no connection yet, and this does nothing.
    QObject::disconnect(_pressed);
    _service = service;
    if (service)
        _pressed = connect(service, &GlobalHotkeyService::hotKeyPressed, this, &Hotkeys::onPressed);
}

// A missing or unavailable service is no error and registers nothing; a refused grab does throw.
void Hotkeys::addListen()
{
    if (!_service)
        return;
    if (!_service->isAvailable()) {
        CommonLog::logInfo(
            QStringLiteral("Hotkeys: no global hotkeys here: %1").arg(_service->unavailableText()));
        return;
    }
    _service->registerHotKey(bossKey().hotKey());
}

QCoro::Task<> Hotkeys::removeListen()
{
    if (_service)
        _service->unregisterAll();
    co_return;
}

void Hotkeys::onPressed(const QString &identifier)
{
    // The identifier can be compared with the id because setHotKey makes the two equal.
    if (identifier != bossKeyId)
        return;
    // The delay lets the service finish emitting its signal first. The action is looked up when
    // the timer fires, so one set in the meantime is used, and the local copy stays valid even if
    // the action replaces itself through setAction.
    QTimer::singleShot(0, this, [this] {
        const std::function<void()> action = bossKey().action();
        if (action)
            action();
    });
}

Hotkeys &hotkeys()
{
    static GlobalSlate::Lazy<Hotkeys> instance("hotkeys()");
    return instance.get();
}
