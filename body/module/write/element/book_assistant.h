#pragma once

#include "data/database/index/e_pattern.h"
#include "module/write/element/element_name_matcher.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class IndexStore;

// The element names of one open book as the UI thread sees them: the book's compiled name pattern,
// kept in step with the stored one, and the listeners (the open chapter and outline sessions) told
// at every change. UI thread only.
class BookAssistant : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void(BookAssistant &assistant)>;
    using ListenerId = quint64;

    // Reads the book's pattern at once and watches it in `store` (none: no names, nothing watched).
    BookAssistant(qint64 bookId, IndexStore *store, QObject *parent = nullptr);
    ~BookAssistant() override;

    qint64 bookId() const { return _bookId; }
    // None when the book has no element names.
    const std::optional<ElementNameMatcher> &pattern() const { return _pattern; }

    ListenerId addListener(Listener listener);
    void delListener(ListenerId id);
    qsizetype listenerCount() const { return _listeners.size(); }

    void setup(const std::optional<EPattern> &pattern);
    // Tells every listener, in the order they came; one failing does not keep the others from it.
    void refresh();
    // Forgets the listeners and stops watching.
    void cancel();

private:
    void onPatternChanged(qint64 bid);

    qint64 _bookId;
    QPointer<IndexStore> _store;
    std::optional<ElementNameMatcher> _pattern;
    struct Entry
    {
        ListenerId id;
        Listener listener;
    };
    QList<Entry> _listeners;
    ListenerId _lastId = 0;
    QMetaObject::Connection _patternListener;
};
