/*
 * Attaches and detaches content listeners as a host is bound or unbound and passes text changes on
 * to them. Shared listeners hear a change first, then the last entry of the exclusive list, which
 * is the top of the stack. Adding and removing are queued on the event loop, so a call returns
 * before the lists have changed. A listener added while no host is bound gets its onAttach from
 * the next onBind.
 */
#include "editor_content_changer.h"

#include "util/app_exception.h"

#include <QTimer>

EditorEditableTextState *ContentChangeListener::magicController() const
{
    if (!_changer || !_changer->host())
        throw AppException(QStringLiteral("无编辑会话"));
    return _changer->host()->magicController();
}

qsizetype EditorContentChanger::find(const QList<ListenerPtr> &list, const ContentChangeListener &listener)
{
    // Matching goes by equals, so delListener may be given a different object of the same kind and
    // name than the one added.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]->equals(listener))
            return i;
    return -1;
}

void EditorContentChanger::clearHighlights()
{
    if (!_host)
        return;
    try {
        _host->magicController()->clearMagic();
    } catch (const AppException &) {
        // no active field: nothing is highlighted
    }
}

void EditorContentChanger::addListener(ListenerPtr listener, bool exclusive, bool lowPriority)
{
    // The changer is the timer's context, so the queued call is dropped if the changer dies first;
    // the captured pointer keeps the listener alive until then.
    QTimer::singleShot(0, this, [this, listener, exclusive, lowPriority] {
        if (!exclusive) {
            if (find(_shared, *listener) >= 0)
                return;
            if (lowPriority)
                _shared.append(listener);
            else
                _shared.prepend(listener);
            listener->setFocused(true);
            listener->setChanger(this);
            if (_host)
                listener->onAttach();
            return;
        }
        if (find(_exclusive, *listener) >= 0)
            return;
        if (!lowPriority) {
            for (const ListenerPtr &other : std::as_const(_exclusive)) {
                if (other->focused()) {
                    other->setFocused(false);
                    other->onFocusChange();
                }
            }
            _exclusive.append(listener);
            listener->setFocused(true);
        } else {
            // Goes to the bottom of the stack and gains focus only when there is nothing above it.
            listener->setFocused(_exclusive.isEmpty());
            _exclusive.prepend(listener);
        }
        listener->setChanger(this);
        if (_host) {
            clearHighlights();
            listener->onAttach();
        }
    });
}

void EditorContentChanger::delListener(ListenerPtr listener)
{
    QTimer::singleShot(0, this, [this, listener] {
        if (const qsizetype i = find(_exclusive, *listener); i >= 0) {
            const ListenerPtr held = _exclusive.takeAt(i);
            if (_host) {
                clearHighlights();
                held->onDetach(true);
            }
            // Removing the top promotes the one below; removing a lower entry leaves the focused
            // top as it is.
            if (!_exclusive.isEmpty() && !_exclusive.last()->focused()) {
                _exclusive.last()->setFocused(true);
                _exclusive.last()->onFocusChange();
            }
            return;
        }
        if (const qsizetype i = find(_shared, *listener); i >= 0) {
            const ListenerPtr held = _shared.takeAt(i);
            if (_host)
                held->onDetach(true);
        }
    });
}

void EditorContentChanger::onBind(ContentHost *host)
{
    _host = host;
    for (const ListenerPtr &l : std::as_const(_exclusive))
        l->onAttach();
    for (const ListenerPtr &l : std::as_const(_shared))
        l->onAttach();
}

void EditorContentChanger::onUnbind()
{
    // Cleared before the callbacks, so magicController() raises for a listener that asks during
    // onDetach(false).
    _host = nullptr;
    for (const ListenerPtr &l : std::as_const(_exclusive))
        l->onDetach(false);
    for (const ListenerPtr &l : std::as_const(_shared))
        l->onDetach(false);
}

void EditorContentChanger::onContentChange(
    const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause)
{
    // Iterates over a copy, so the loop stays valid if a callback leads to a change of the list.
    const QList<ListenerPtr> shared = _shared;
    for (const ListenerPtr &l : shared)
        l->onTextEditingValueChanged(oldValue, newValue, cause);
    if (!_exclusive.isEmpty())
        _exclusive.last()->onTextEditingValueChanged(oldValue, newValue, cause);
}
