/*
 * Keeps a field's changes on two bounded stacks and moves an entry from one to the other as it is
 * undone or redone. A new change enters through append, which empties the redo stack; undo and
 * redo share step, which hands the value to restore to the caller's apply. A completed change ends
 * in report, which calls the listener only when the undo or redo state differs from the last one
 * sent.
 */
#include "editor_history.h"

namespace {

QString valueText(const TextEditingValue &v)
{
    return QStringLiteral("TextEditingValue(text: ┤%1├, selection: [%2, %3], composing: [%4, %5])")
        .arg(v.text)
        .arg(v.selection.base)
        .arg(v.selection.extent)
        .arg(v.composing.start)
        .arg(v.composing.end);
}

} // namespace

QString TextSnapshot::toString() const
{
    return QStringLiteral("TextSnapshot{oldValue: ") + valueText(oldValue) + QStringLiteral(", newValue: ")
        + valueText(newValue) + QStringLiteral("}");
}

void HistoryStack::push(TextSnapshot snapshot)
{
    if (isFull())
        _items.removeFirst();
    _items.append(std::move(snapshot));
}

std::optional<TextSnapshot> HistoryStack::pop()
{
    if (_items.isEmpty())
        return std::nullopt;
    return _items.takeLast();
}

EditorHistory::EditorHistory(Listener listener)
    : _listener(std::move(listener))
{ }

bool EditorHistory::append(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    _redoStack.clear();
    _undoStack.push({oldValue, newValue});
    report();
    return true;
}

bool EditorHistory::undo(const Locate &locate, const Apply &apply)
{
    return step(_undoStack, _redoStack, false, locate, apply);
}

bool EditorHistory::redo(const Locate &locate, const Apply &apply)
{
    return step(_redoStack, _undoStack, true, locate, apply);
}

// One undo (from the undo stack, back to the old value) or redo (from the redo stack, on to the new
// value): the first call may only bring the caret to where the change happened.
bool EditorHistory::step(
    HistoryStack &from, HistoryStack &to, bool forward, const Locate &locate, const Apply &apply)
{
    const TextSnapshot *top = from.top();
    if (!top)
        return false;
    // An undo wants the caret where the change left it, a redo where it was before the change. On
    // false nothing is popped, so the next call meets the same entry.
    if (!locate(forward ? top->oldValue.selection : top->newValue.selection))
        return true;
    TextSnapshot entry = *from.pop();
    to.push(entry);
    // Set only around apply, so code called from there can tell a replay from a new edit.
    _replaying = true;
    apply(forward ? entry.newValue : entry.oldValue);
    _replaying = false;
    report();
    return true;
}

void EditorHistory::clear()
{
    _replaying = false;
    _undoStack.clear();
    _redoStack.clear();
    // Noted as already sent, so a report with both stacks still empty stays silent.
    _reported = std::make_pair(false, false);
    if (_listener)
        _listener(false, false);
}

void EditorHistory::report()
{
    const std::pair<bool, bool> now {canUndo(), canRedo()};
    if (_reported && *_reported == now)
        return;
    _reported = now;
    if (_listener)
        _listener(now.first, now.second);
}
