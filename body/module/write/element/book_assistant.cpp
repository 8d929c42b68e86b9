/*
 * Holds one book's compiled name pattern and passes each change on to the listeners. The
 * constructor reads the stored pattern and starts the watch; from then on patternChanged leads to
 * setup(), which swaps the matcher, and then to refresh(), which calls the listeners. cancel()
 * ends both and is also run by the destructor.
 */
#include "module/write/element/book_assistant.h"

#include "data/database/index/index_store.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

BookAssistant::BookAssistant(qint64 bookId, IndexStore *store, QObject *parent)
    : QObject(parent)
    , _bookId(bookId)
    , _store(store)
{
    if (!_store)
        return;
    setup(_store->getPattern(_bookId));
    _store->watchPattern(_bookId);
    _patternListener = connect(_store, &IndexStore::patternChanged, this, &BookAssistant::onPatternChanged);
}

BookAssistant::~BookAssistant()
{
    cancel();
}

void BookAssistant::cancel()
{
    _listeners.clear();
    // The connection doubles as the flag for a running watch, so a second cancel(), such as the
    // destructor's after a reset, does not unwatch twice.
    if (_patternListener) {
        disconnect(_patternListener);
        _patternListener = {};
        if (_store)
            _store->unwatchPattern(_bookId);
    }
}

BookAssistant::ListenerId BookAssistant::addListener(Listener listener)
{
    // Ids start at 1 and are not reused, so a late delListener() cannot hit a newer listener.
    const ListenerId id = ++_lastId;
    _listeners.append(Entry {id, std::move(listener)});
    return id;
}

void BookAssistant::delListener(ListenerId id)
{
    _listeners.removeIf([id](const Entry &entry) { return entry.id == id; });
}

void BookAssistant::setup(const std::optional<EPattern> &pattern)
{
    if (!pattern) {
        _pattern.reset();
        return;
    }
    // A rebuild that left the names as they were keeps the automaton.
    if (!_pattern || _pattern->pattern() != pattern->pattern)
        _pattern.emplace(pattern->pattern);
}

void BookAssistant::refresh()
{
    // A listener may remove itself or another one while it runs.
    const QList<Entry> listeners = _listeners;
    // The round runs over the copy: a listener removed midway is still called this time, one added
    // midway waits for the next round.
    for (const Entry &entry : listeners) {
        try {
            entry.listener(*this);
        } catch (const AppException &error) {
            CommonLog::logError(QStringLiteral("元素名称刷新:") + error.message());
        } catch (const std::exception &error) {
            CommonLog::logError(QStringLiteral("元素名称刷新:") + QString::fromUtf8(error.what()));
        }
    }
}

void BookAssistant::onPatternChanged(qint64 bid)
{
    if (bid != _bookId || !_store)
        return;
    // The matcher is replaced first because listeners read it through pattern().
    setup(_store->getPattern(_bookId));
    refresh();
}
