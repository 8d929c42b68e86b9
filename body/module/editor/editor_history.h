#pragma once

#include "text_editing_value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One change: the whole editing values before and after it.
struct TextSnapshot
{
    TextEditingValue oldValue;
    TextEditingValue newValue;

    QString toString() const;
};

// A bounded stack, newest on top; pushing onto a full stack drops the oldest entry.
class HistoryStack
{
public:
    static constexpr int kCapacity = 40;

    void push(TextSnapshot snapshot);
    std::optional<TextSnapshot> pop();
    const TextSnapshot *top() const { return _items.isEmpty() ? nullptr : &_items.last(); }
    bool isEmpty() const { return _items.isEmpty(); }
    bool isFull() const { return _items.size() == kCapacity; }
    int size() const { return int(_items.size()); }
    void clear() { _items.clear(); }

private:
    QList<TextSnapshot> _items; // oldest first
};

// The undo and redo history of one content field.
class EditorHistory
{
public:
    using Listener = std::function<void(bool canUndo, bool canRedo)>;
    // Answers true when the change can be applied with the caret where it is; otherwise moves the caret
    // to the selection and answers false.
    using Locate = std::function<bool(const TextSelection &)>;
    using Apply = std::function<void(const TextEditingValue &)>;

    explicit EditorHistory(Listener listener = {});

    bool append(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    bool undo(const Locate &locate, const Apply &apply);
    bool redo(const Locate &locate, const Apply &apply);
    void clear();

    bool replaying() const { return _replaying; }
    bool canUndo() const { return !_undoStack.isEmpty(); }
    bool canRedo() const { return !_redoStack.isEmpty(); }
    int undoSize() const { return _undoStack.size(); }

private:
    bool step(HistoryStack &from, HistoryStack &to, bool forward, const Locate &locate, const Apply &apply);
    void report();

    HistoryStack _undoStack;
    HistoryStack _redoStack;
    bool _replaying = false;
    std::optional<std::pair<bool, bool>> _reported;
    Listener _listener;
};
