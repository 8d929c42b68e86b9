/*
 * Holds a title and a content field and turns their changes into history entries, callbacks and
 * throttled saves. User edits, and calls that mimic them, raise a changed flag and feed the
 * throttle; updateStep later collects the flagged parts and clears the flags. Loading and system
 * updates take a separate path that announces the change without recording or saving it. Undo and
 * redo write through the same content field as edits do, so the replaying state of the history
 * tells the two apart.
 */
#include "input_area_core.h"

#include "text_change.h"

#include <stdexcept>

namespace {

// An offset between the halves of a surrogate pair moves to the pair's start.
int codePointBoundary(const QString &text, int offset)
{
    // Offsets at or outside the ends of the text come back unchanged, so callers clamp or check
    // the range themselves. With a pair at units 0 and 1, offset 1 becomes 0.
    if (offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate()
        && text[offset].isLowSurrogate())
        return offset - 1;
    return offset;
}

} // namespace

// The history takes its listener from the _callbacks member because the parameter has been moved
// from by then. This relies on _callbacks being declared before _history.
InputAreaCore::InputAreaCore(bool outline, Callbacks callbacks, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , _outline(outline)
    , _callbacks(std::move(callbacks))
    , _history(_callbacks.historyListener)
    , _articleUpdate(
          std::chrono::milliseconds(kSaveThrottleMs),
          [this](qint64 sequence, bool force) { return updateStep(sequence, force); }, true, scheduler)
{
    _content.setMaxLength(kContentLimit);
    _content.setOnContentChanged(
        [this](const TextEditingValue &o, const TextEditingValue &n) { onContentChanged(o, n); });
}

QString InputAreaCore::fitTitle(const QString &title) const
{
    const int limit = titleLimit();
    if (title.size() <= limit)
        return title;
    // With a limit of 40 and a pair at units 39 and 40, the cut falls at 39, so no half of the
    // pair is left behind.
    return title.left(title[limit - 1].isHighSurrogate() ? limit - 1 : limit);
}

QString InputAreaCore::fitTitleEdit(const QString &edited, int &cursor) const
{
    const int limit = titleLimit();
    if (edited.size() <= limit)
        return edited;
    const TextChange change = TextChange::between(_title, edited);
    // What the title would hold without the inserted stretch. With a limit of 20, five units typed
    // at 10 into a title of 18 give 23 units: kept is 18, room is 2, three units are removed and
    // the cursor lands at 12.
    const int kept = int(edited.size()) - (change.newEnd - change.start);
    if (kept > limit) // not an edit of the current title
        return fitTitle(edited);
    int room = limit - kept;
    if (room > 0 && edited[change.start + room - 1].isHighSurrogate())
        --room;
    QString fitted = edited;
    fitted.remove(change.start + room, change.newEnd - change.start - room);
    if (!QStringView(fitted).isValidUtf16()) // the change split a pair that was there
        fitted = _title;
    cursor = std::min(change.start + room, int(fitted.size()));
    return fitted;
}

// Both branches emit titleUpdated first. Only the mocked user input goes on to raise the changed
// flag and start the save throttle.
void InputAreaCore::updateTitle(const QString &title, bool mockUserInput)
{
    _title = fitTitle(title);
    emit titleUpdated(_title);
    if (mockUserInput) {
        onTitleChanged(_title);
        return;
    }
    if (_callbacks.titleChanging)
        _callbacks.titleChanging(_title, false);
}

void InputAreaCore::onTitleChanged(const QString &title)
{
    _title = title;
    if (_callbacks.titleChanging)
        _callbacks.titleChanging(title, true);
    // Set before input(), so that a save step started by that call already finds the flag.
    _titleChanged = true;
    _articleUpdate.input();
}

QString InputAreaCore::getContent(int start, std::optional<int> end, bool source) const
{
    const QString &text = _content.value().text;
    const int length = int(text.size());
    // The offsets count stored units, markup included, since the markup is stripped after the cut.
    // A start below 0 and an end past the text are clamped, but a start past the text throws: with
    // length 5, start 6 is greater than the end 5.
    const int s = std::max(start, 0);
    const int e = end ? std::min(*end, length) : length;
    if (s > e)
        throw std::out_of_range("getContent: start is after end");
    const QString piece = text.mid(s, e - s);
    return source ? piece : editorCleanContent(piece);
}

void InputAreaCore::updateContent(const QString &input, std::optional<int> cursor, bool mockUserInput)
{
    QString text = input;
    text.remove(QLatin1Char('\r'));
    // Measured after the carriage returns are gone, because the caret must fit the text that is
    // really set. No cursor means the end of the text; a negative one keeps the current selection
    // start, or stays at -1 when there is none.
    const int length = int(text.size());
    int caret;
    if (!cursor) {
        caret = length;
    } else if (*cursor < 0) {
        const int currentStart = _content.value().selection.start();
        caret = currentStart < 0 ? -1 : std::min(length, currentStart);
    } else {
        caret = std::min(*cursor, length);
    }
    const TextEditingValue oldValue = _content.value();
    const TextEditingValue newValue(text, TextSelection::collapsed(caret));
    _content.setValueDirect(newValue);
    if (mockUserInput) {
        // Called even when the text is the same, unlike the system branch below, which stays
        // silent unless the text differs.
        onContentChanged(oldValue, newValue);
        emit caretRevealRequested();
    } else if (oldValue.text != newValue.text) {
        notify(oldValue, newValue, ContentChangeCause::systemUpdate);
    }
}

// Replaces [start, end) and leaves the caret behind the new text: "X" over 1 to 3 of "abcd" gives
// "aXd" with the caret at 2. Without a start the selection base is used, and nothing happens if
// there is none; without an end nothing is replaced. Ends past the text are clamped, while
// negative or reversed ranges throw.
void InputAreaCore::insertContent(const QString &input, std::optional<int> start, std::optional<int> end)
{
    QString text = input;
    text.remove(QLatin1Char('\r'));
    const QString &current = _content.value().text;
    const int length = int(current.size());
    int s;
    if (start) {
        s = codePointBoundary(current, std::min(*start, length));
    } else {
        s = _content.value().selection.base;
        if (s == -1)
            return;
    }
    const int e = end ? codePointBoundary(current, std::min(*end, length)) : s;
    if (s < 0 || e < s)
        throw std::out_of_range("insertContent: invalid range");
    QString next = current;
    next.replace(s, e - s, text);
    _content.setTextEditingValue(TextEditingValue(next, TextSelection::collapsed(s + int(text.size()))));
}

QList<int> InputAreaCore::getSelection() const
{
    const TextSelection sel = _content.value().selection;
    return {sel.base, sel.extent};
}

void InputAreaCore::setSelection(int base, int extent)
{
    const QString &text = _content.value().text;
    _content.setTextSelection({codePointBoundary(text, base), codePointBoundary(text, extent)});
}

// A selected range gives -1, the same answer as no selection.
int InputAreaCore::getInputCursor() const
{
    const TextSelection sel = _content.value().selection;
    return sel.isCollapsed() ? sel.base : -1;
}

void InputAreaCore::replaceTextEditingValue(const TextEditingValue &value)
{
    const TextEditingValue oldValue = _content.value();
    _content.replaceTextEditingValue(value);
    _history.append(oldValue, value);
}

void InputAreaCore::setupContent(
    const QString &title, const QString &content, int cursor, bool focus, bool jumpToBottom)
{
    // Cleared before the new text goes in, so undo cannot lead back into the previous content. The
    // two updates run as system changes and leave the emptied history alone.
    _history.clear();
    updateTitle(title, false);
    updateContent(content, cursor, false);
    if (!_content.readOnly())
        emit setupFocusRequested(focus, jumpToBottom);
}

void InputAreaCore::onContentChanged(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    // During undo or redo the change comes from the history itself; appending it would record the
    // step as a new edit. It is still flagged for saving.
    const bool replaying = _history.replaying();
    if (!replaying)
        _history.append(oldValue, newValue);
    _contentChanged = true;
    _articleUpdate.input();
    notify(oldValue, newValue, replaying ? ContentChangeCause::history : ContentChangeCause::user);
}

void InputAreaCore::notify(
    const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause)
{
    // Cached here for the next save step, which reports this number instead of counting again.
    _contentWords = _content.wordCountOf(newValue.text);
    if (_callbacks.contentChange)
        _callbacks.contentChange(oldValue, newValue, _contentWords, cause);
}

// One save step of the throttle. The articleChange callback gets the full title and content, while
// articleUpdate gets just the flagged fields, and is called even when none is flagged.
QCoro::Task<void> InputAreaCore::updateStep(qint64 sequence, bool force)
{
    QString title = _title.trimmed();
    if (title.isEmpty())
        title = _outline ? QStringLiteral("未命名大纲") : QStringLiteral("未命名章节");
    const QString content = _content.value().text;
    ArticleUpdate update;
    update.force = force;
    if (_titleChanged) {
        update.title = title;
        // The flags are cleared before the co_await, so an edit made while the save is running
        // raises them again for a later step.
        _titleChanged = false;
    }
    if (_contentChanged) {
        update.content = content;
        update.cursor = _content.value().selection.start();
        update.words = _contentWords;
        _contentChanged = false;
    }
    if (_callbacks.articleChange)
        _callbacks.articleChange(title, content);
    if (_callbacks.articleUpdate)
        co_await _callbacks.articleUpdate(update);
}

// Answers true when the selection is invalid or already in place, and false when it had to be
// moved.
bool InputAreaCore::locate(const TextSelection &selection)
{
    if (selection.start() < 0 || selection.end() < 0)
        return true;
    const TextSelection current = _content.value().selection;
    if (selection.base == current.base && selection.extent == current.extent)
        return true;
    _content.setValueDirect(TextEditingValue(_content.value().text, selection));
    return false;
}

bool InputAreaCore::historyUndo()
{
    return historyStep(&EditorHistory::undo);
}

bool InputAreaCore::historyRedo()
{
    return historyStep(&EditorHistory::redo);
}

bool InputAreaCore::historyStep(
    bool (EditorHistory::*step)(const EditorHistory::Locate &, const EditorHistory::Apply &))
{
    // A composition still open is no part of the history: it goes before a step is taken.
    _content.cancelComposition();
    const bool acted = (_history.*step)([this](const TextSelection &s) { return locate(s); },
        [this](const TextEditingValue &v) { _content.setTextEditingValue(v); });
    if (acted)
        emit caretRevealRequested();
    return acted;
}
