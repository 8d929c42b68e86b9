/*
 * Installs itself as an event filter on the application object, so it sees key events before the
 * widgets they are meant for. Each one goes through recordable(), and a match is swallowed and
 * reported by signal.
 */
#include "module/hotkey/hot_key_recorder.h"

#include <QCoreApplication>
#include <QKeyEvent>

HotKeyRecorder::HotKeyRecorder(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

HotKeyRecorder::~HotKeyRecorder()
{
    // The application object may already be gone when a recorder is destroyed late in shutdown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

std::optional<HotKey> HotKeyRecorder::recordable(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    std::optional<HotKey> hotKey = HotKey::fromKeyPress(key, modifiers);
    if (!hotKey)
        return std::nullopt;
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F12;
    // Shift does not count as held: Shift+B is refused, Ctrl+Shift+B passes, and Shift+F5 passes
    // as a function key.
    const bool held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!functionKey && !held)
        return std::nullopt;
    return hotKey;
}

bool HotKeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Both event types are QKeyEvents, which the cast below relies on.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<HotKey> hotKey = recordable(Qt::Key(key->key()), key->modifiers());
    if (!hotKey)
        return QObject::eventFilter(watched, event);
    // The override is taken so that no shortcut runs; the press that follows is recorded.
    event->accept();
    // A repeat of a held combination is swallowed too, but not reported.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        emit recorded(*hotKey);
    return true;
}
