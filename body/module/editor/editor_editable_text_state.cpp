/*
 * Holds the text, selection and composing range of an editor field and keeps its markup runs whole
 * while they are edited. Most edits enter formatAndSet, which mends damaged runs, moves the
 * magics, applies the writing rules and formatters and ends in setValue. setValue stores the
 * value, raises the version and emits valueChanged. The span list, word counter and change memo
 * describe _value, so an edit consults them before setValue replaces it. An input-method
 * composition is remembered from its start and judged as a single edit when it ends.
 */
#include "editor_editable_text_state.h"

#include "text_change.h"

#include <QDebug>

#include <cmath>

namespace {

const QChar kIdeoSpace = QChar(0x3000);
const QString kIndent = QStringLiteral("　　");

TextEditingValue collapsedValue(QString text, int caret)
{
    return TextEditingValue(std::move(text), TextSelection::collapsed(caret));
}

// A change that would take the text past the limit keeps only as much of what it inserted before the
// caret as fits; the text around the insertion is never cut, and a text already past the limit may only
// shrink. A change that is not one insertion ending at the caret (a replace-all), or of which nothing
// fits, is refused.
TextEditingValue limitInsertion(const TextEditingValue &oldValue, const TextEditingValue &value, int limit)
{
    const QString &before = oldValue.text;
    const QString &after = value.text;
    if (!value.selection.isValid() || !value.selection.isCollapsed() || value.selection.base > after.size())
        return oldValue;
    const qsizetype caret = value.selection.base;
    const qsizetype tail = after.size() - caret;
    // The text behind the caret must be the old text's tail; otherwise more than one place changed
    // and nothing can be trimmed.
    if (tail > before.size() || QStringView(after).mid(caret) != QStringView(before).right(tail))
        return oldValue;
    // With limit 10, four units typed at 4 in an 8-unit text give length 12 and caret 8; prefix is
    // 4 and keepEnd 8 - 2 = 6, so two of them stay.
    qsizetype prefix = 0;
    const qsizetype prefixLimit = std::min(caret, before.size() - tail);
    while (prefix < prefixLimit && before[prefix] == after[prefix])
        ++prefix;
    // The inserted text is after[prefix, caret); keep its head.
    qsizetype keepEnd = caret - (after.size() - limit);
    // Cutting between the halves of a surrogate pair would leave a broken character, so the whole
    // pair goes.
    if (keepEnd > prefix && after[keepEnd - 1].isHighSurrogate())
        --keepEnd;
    if (keepEnd <= prefix)
        return oldValue;
    return collapsedValue(after.left(keepEnd) + after.mid(caret), int(keepEnd));
}

// Several units deleted at a collapsed caret (Backspace over a pair or a word) are repaired as if they
// had been selected and deleted.
TextEditingValue withDeletedRange(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    const TextSelection sel = oldValue.selection;
    // Deleting "cd" from "ab cd" with the caret at 5 gives removed 2 and a new caret 3, so the old
    // value comes back with 3..5 selected.
    const qsizetype removed = oldValue.text.size() - newValue.text.size();
    if (!sel.isValid() || !sel.isCollapsed() || removed < 2 || !newValue.selection.isCollapsed())
        return oldValue;
    const int k = newValue.selection.base;
    if (k < 0 || k + removed > oldValue.text.size()
        || QStringView(newValue.text).left(k) != QStringView(oldValue.text).left(k)
        || QStringView(newValue.text).mid(k) != QStringView(oldValue.text).mid(k + removed))
        return oldValue;
    return oldValue.withSelection({k, int(k + removed)});
}

// Where the changed stretch of the new text ends: before the tail both texts share, never inside a
// surrogate pair.
int changeEnd(const QString &before, const QString &after)
{
    qsizetype prefix = 0;
    const qsizetype common = std::min(before.size(), after.size());
    while (prefix < common && before[prefix] == after[prefix])
        ++prefix;
    qsizetype tail = 0;
    while (tail < common - prefix && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    qsizetype end = after.size() - tail;
    if (end > 0 && end < after.size() && after[end - 1].isHighSurrogate() && after[end].isLowSurrogate())
        ++end;
    return int(end);
}

} // namespace

EditorEditableTextState::EditorEditableTextState(QObject *parent)
    : QObject(parent)
    , _clock(EditorClock::system())
{ }

void EditorEditableTextState::setMaxLength(int maxLength)
{
    // Applies from the next formatted edit; text already longer is not cut. A negative length
    // switches the limit off.
    _maxLength = maxLength;
}

void EditorEditableTextState::setFocusing(int focusing)
{
    if (_focusing == focusing)
        return;
    _focusing = focusing;
    touchDisplay();
}

void EditorEditableTextState::setReadOnly(bool readOnly)
{
    if (_readOnly == readOnly)
        return;
    _readOnly = readOnly;
    touchDisplay();
}

void EditorEditableTextState::setFocused(bool focused)
{
    if (_focused == focused)
        return;
    _focused = focused;
    if (!focused) {
        // Without focus the watched pair is forgotten, so a later Enter is an ordinary line break
        // again.
        _pairRange.reset();
        _interactionRun.reset();
    }
    touchDisplay();
}

namespace {

bool sameText(const QString &a, const QString &b)
{
    // Compares buffer address and length, not characters. It is cheap and never wrongly true as
    // long as both strings are held, but equal text in two buffers answers false, so callers must
    // read false as unknown.
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

std::pair<TextChange, int> EditorEditableTextState::changeTo(const QString &text) const
{
    if (!_counterValid) {
        _counter.reset(_value.text);
        _counterValid = true;
    }
    // One edit can ask for the same text more than once, from the word statistics and again from
    // setValue; the memo answers the repeats until the version moves on.
    if (_memoVersion == _valueVersion && sameText(text, _memoText))
        return {_memoChange, _memoCount};
    const bool made = sameText(text, _madeText) && sameText(_value.text, _madeFrom);
    // A change recorded by replacedText is preferred, because comparing "aa" with "a" cannot tell
    // which letter went.
    const TextChange change = made ? _madeChange : TextChange::between(_value.text, text);
    Q_ASSERT(!made || change.describes(_value.text, text));
    const int count = _counter.countAfter(_value.text, text, change);
    _memoText = text;
    _memoChange = change;
    _memoCount = count;
    _memoVersion = _valueVersion;
    return {change, count};
}

QString EditorEditableTextState::replacedText(int from, int to, QStringView input)
{
    // Remembers the edit next to its result, so changeTo and shiftMagics can recognise the
    // returned text by its buffer. Pass that string on unmodified, or the record no longer
    // matches.
    _madeFrom = _value.text;
    _madeText = TextChange::replaced(_value.text, from, to, input);
    _madeChange = TextChange {from, to, from + int(input.size())};
    return _madeText;
}

std::optional<TextChange> EditorEditableTextState::lastChangeFrom(const QString &text) const
{
    if (!sameText(text, _lastChangeBase))
        return std::nullopt;
    return _lastChange;
}

int EditorEditableTextState::wordCount() const
{
    if (!_counterValid) {
        _counter.reset(_value.text);
        _counterValid = true;
    }
    return _counter.count();
}

int EditorEditableTextState::wordCountOf(const QString &text) const
{
    if (sameText(text, _value.text))
        return wordCount();
    return changeTo(text).second;
}

int EditorEditableTextState::countFor(const QString &text) const
{
    // The count was saved when the composition began, as _value already holds the composed text by
    // the time it ends.
    if (_composingStartValue && sameText(text, _composingStartValue->text))
        return _composingStartWords;
    return wordCountOf(text);
}

void EditorEditableTextState::setValue(const TextEditingValue &value)
{
    // The word count and the runs follow the change instead of reading the whole text again.
    const bool spansFresh = _spansVersion == _valueVersion;
    _lastChangeBase = _value.text;
    // The default is an empty change at the end of the text, {5, 5, 5} for five units, and stands
    // when just the selection or composing range moved.
    _lastChange = TextChange {int(_value.text.size()), int(_value.text.size()), int(_value.text.size())};
    if (!sameText(value.text, _value.text)) {
        // Must run before _value is replaced, since the change is measured against it.
        const auto [change, count] = changeTo(value.text);
        _counter.apply(value.text, change, count);
        if (spansFresh && !change.isEmpty())
            _spans = EditorMarkup::reparseSpans(_spans, value.text, change);
        _lastChange = change;
    }
    _previousValue = _value;
    _value = value;
    ++_valueVersion;
    ++_displayStamp;
    if (spansFresh)
        _spansVersion = _valueVersion;
    refreshMagicFocus();
    emit valueChanged();
}

void EditorEditableTextState::touchDisplay()
{
    ++_displayStamp;
    emit displayInvalidated();
}

void EditorEditableTextState::setValueDirect(const TextEditingValue &value)
{
    // Stores the value as given, without span repair, caret rules or formatters; the magics are
    // not shifted and a watched pair is kept.
    setValue(value);
}

bool EditorEditableTextState::cancelComposition()
{
    if (!_value.hasComposing())
        return false;
    TextEditingValue restored;
    // The start value also brings back text that the composition replaced. Without it the
    // composing range alone is cut: "abXYc" with 2..4 composing becomes "abc", caret 2.
    if (_composingStartValue) {
        restored = *_composingStartValue;
    } else {
        const TextRange c = _value.composing;
        restored = collapsedValue(QString(_value.text).remove(c.start, c.length()), c.start);
    }
    restored.composing = TextRange::empty();
    _composingStartValue.reset();
    _composingStartTime = 0;
    _pairRange.reset();
    // Has to precede setValue, which overwrites the old text the shift is measured from.
    if (!_magics.isEmpty())
        shiftMagics(_value, restored);
    setValue(restored);
    return true;
}

void EditorEditableTextState::formatAndSet(TextEditingValue value, SelectionCause cause, FormatFlags flags)
{
    TextEditingValue oldValue = _value;
    const bool selectionChanged = oldValue.selection != value.selection;
    bool textChanged = oldValue.text != value.text;
    // A composition can end without altering the text, so the commit is noted separately and still
    // gets its formatting.
    const bool textCommitted = oldValue.hasComposing() && value.composing.isCollapsed();

    if (_pairRange) {
        const int d = int(value.text.size() - oldValue.text.size());
        TextRange &pair = *_pairRange;
        if (d < 0) {
            // For a pair at 10..14 a deletion leaving the caret at 11 or 12 lies inside and
            // shortens the range; at 10 or 13 one of the pair's marks may be gone, so watching
            // ends.
            if (pair.start < value.selection.start() && value.selection.end() < pair.end - 1)
                pair.end += d;
            else
                _pairRange.reset();
        } else if (d > 0) {
            const int from = oldValue.selection.start();
            const int to = value.selection.end();
            if (from >= 0 && to >= from && to <= value.text.size()
                && QStringView(value.text).mid(from, to - from) == u"\n") {
                // Enter inside the pair steps out of it: the old text returns and the caret goes
                // to the pair's end, 14 for a pair at 10..14. From here on it counts as a mere
                // caret move.
                value = collapsedValue(oldValue.text, std::min(pair.end, int(oldValue.text.size())));
                _pairRange.reset();
                textChanged = false;
            } else {
                pair.end += d;
            }
        } else if (selectionChanged) {
            if (value.selection.start() <= pair.start || value.selection.end() >= pair.end)
                _pairRange.reset();
        }
    }

    if (textChanged) {
        if (flags.adjustSpan) {
            // The repairs read spans() of the old text, which is still in _value. A lost single
            // unit may be a mark that takes its partners along; other changes are handled by the
            // selection they replaced.
            const bool single = oldValue.text.size() == value.text.size() + 1
                && oldValue.selection.end() - oldValue.selection.start() <= 1;
            if (single)
                repairSingleDeletion(oldValue, value);
            else
                repairOtherChange(withDeletedRange(oldValue, value), value);
        }
        // After the repairs, because they may remove or add marks of their own.
        if (!_magics.isEmpty())
            shiftMagics(oldValue, value);
    } else if (value.selection != oldValue.selection) {
        value = applyCaretRules(oldValue, value, cause);
    }

    if (textChanged || textCommitted) {
        // The formatters run inside handleTextEditing, before the change is reported, so that history,
        // saving and word counts never see a text the limits refuse.
        if (flags.textEditing)
            value = handleTextEditing(value, flags.userEditing);
        else
            value = applyFormatters(oldValue, value);
    }

    setValue(value);
    if (selectionChanged
        || (flags.userInteraction
            && (cause == SelectionCause::longPress || cause == SelectionCause::keyboard)))
        emit selectionRevealRequested();
}

void EditorEditableTextState::updateEditingValue(const TextEditingValue &value)
{
    if (_readOnly || value == _value)
        return;
    if (value.text == _value.text && value.composing == _value.composing) {
        formatAndSet(value, SelectionCause::keyboard, {.adjustSpan = false, .textEditing = true});
        return;
    }
    formatAndSet(value, SelectionCause::keyboard, {.userEditing = true});
}

void EditorEditableTextState::userUpdateTextEditingValue(
    const TextEditingValue &value, SelectionCause cause, bool userEditing)
{
    if (value == _value)
        return;
    formatAndSet(value, cause, {.userEditing = userEditing, .userInteraction = true});
}

void EditorEditableTextState::setTextEditingValue(
    const TextEditingValue &value, std::optional<TextSelection> overrideOldSelection)
{
    // Puts the field back at the selection the change began from, so the difference below is
    // judged from there.
    if (overrideOldSelection
        && (overrideOldSelection->start() != _value.selection.start()
            || overrideOldSelection->end() != _value.selection.end()))
        setValue(_value.withSelection(*overrideOldSelection));
    if (value.selection.isValid() && _value.selection.isValid()) {
        formatAndSet(value, SelectionCause::keyboard, {.adjustSpan = false});
    } else {
        const TextEditingValue oldValue = _value;
        TextEditingValue v = handleTextEditing(value, false);
        if (!_magics.isEmpty() && oldValue.text != v.text)
            shiftMagics(oldValue, v);
        // A value set without a caret (a replace-all, or its redo) gets one after the change, so
        // that the next keystroke does not land at the start of the text.
        if (!v.selection.isValid())
            v.selection = TextSelection::collapsed(changeEnd(oldValue.text, v.text));
        setValue(v);
    }
}

void EditorEditableTextState::replaceTextEditingValue(const TextEditingValue &value)
{
    _pairRange.reset();
    setValue(value);
}

void EditorEditableTextState::setTextSelection(const TextSelection &selection)
{
    const int length = int(_value.text.size());
    if (selection.start() < 0 || selection.end() > length)
        return;
    formatAndSet(TextEditingValue(_value.text, selection), SelectionCause::toolbar,
        {.adjustSpan = false, .userInteraction = true});
}

bool EditorEditableTextState::isCompositionWrapper(const SpanItem &item, const TextRange &composing) const
{
    if (item.kind != SpanItem::Range || !composing.isValid() || composing.end < composing.start)
        return false;
    const int cs = composing.start;
    const int ce = composing.end;
    // Both ends count as inside: for an item 4..8, composing 8..10 touches and 9..10 does not, nor
    // does 2..10 around it. Callers stop scanning there, so a run that is being composed in is
    // left alone.
    return (cs >= item.start && item.end >= ce) || (cs >= item.start && item.end >= cs)
        || (ce >= item.start && item.end >= ce);
}

bool EditorEditableTextState::repairSingleDeletion(TextEditingValue &oldValue, TextEditingValue &newValue)
{
    const int k = newValue.selection.start();
    if (k < 0)
        return false;
    for (const SpanItem &item : spans()) {
        if (isCompositionWrapper(item, oldValue.composing) || item.start > k)
            break;
        if (item.end <= k)
            continue;
        if (!item.isRun())
            return false;
        const int s = item.start;
        const int e = item.end;
        const int n = item.ruleLength();
        QString t = newValue.text;
        // The end mark was deleted: the opening goes too and the text stays as plain text. For
        // "«r»ab‼" at 0, k is 5 and "ab" remains with the caret at 2.
        if (k == e - 1) {
            t.remove(s, n + 2);
            newValue = collapsedValue(t, e - 1 - (n + 2));
        } else if (k == s || k == s + n + 1) {
            // One of the opening's marks went, so the rest is dissolved. The end mark is removed
            // first, as the other cut would move it: "«rab‼" loses index 4, then 0..2, leaving
            // "ab".
            t.remove(e - 2, 1);
            t.remove(s, n + 1);
            newValue = collapsedValue(t, s);
        } else if (k == s + n + 2 && e == k + 2) {
            // The only visible unit went, so the empty run follows. oldValue is unwrapped in the
            // same way, which makes the later comparison see a plain one-unit deletion.
            t.remove(k, 1);
            t.remove(s, n + 2);
            newValue = collapsedValue(t, s);
            QString o = oldValue.text;
            o.remove(e - 1, 1);
            o.remove(s, n + 2);
            oldValue = collapsedValue(o, s + 1);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

bool EditorEditableTextState::repairOtherChange(const TextEditingValue &oldValue, TextEditingValue &newValue)
{
    const int S = oldValue.selection.start();
    const int E = oldValue.selection.end();
    if (S < 0 || newValue.selection.start() < 0)
        return false;
    // What the change put in place of the old selection.
    const int inserted = int(newValue.text.size() - oldValue.text.size()) + (E - S);
    // first is the caret to end up with, and shift sums what earlier repairs added or removed, so
    // m is the place of the change in t.
    int first = newValue.selection.start();
    int shift = 0;
    bool changed = false;
    QString t = newValue.text;
    for (const SpanItem &item : spans()) {
        if (isCompositionWrapper(item, oldValue.composing))
            break;
        if (!item.isRun())
            continue;
        const int s = item.start;
        const int e = item.end;
        const int n = item.ruleLength();
        const int m = S + shift;
        if (S <= s && s + n + 1 <= E && E < e) {
            if (E == e - 1) {
                // Only the end mark is left; it follows whatever was typed.
                t.remove(m + inserted, 1);
                shift -= 1;
            } else if (E == s + n + 1) {
                // The closing "»" survived: give it back its opening.
                t.insert(m + inserted, EditorMarkup::kOpen + item.rule);
                shift += n + 1;
            } else {
                // The remaining text gets its opening back in front of the typed text, which so
                // joins the run: in "xx«r»abc‼" replacing 0..6 by "z" gives "«r»zbc‼" with the
                // caret at 4.
                t.insert(m, EditorMarkup::kOpen + item.rule + EditorMarkup::kClose);
                shift += n + 2;
                first += n + 2;
            }
            changed = true;
        } else if (S == s + n + 2 && E == e - 1 && inserted == 0) {
            // The whole visible text went and nothing took its place: the bare "«rule»‼" left behind
            // would show as plain characters, so the run goes with its text.
            t.remove(m, 1);
            t.remove(s + shift, n + 2);
            shift -= n + 3;
            first -= n + 2;
            changed = true;
        } else if (E >= e && S < e && S >= s + 3) {
            if (S == s + n + 2) {
                t.remove(s + shift, n + 2);
                shift -= n + 2;
                first -= n + 2;
            } else {
                // Closes the run before the typed text, which stays outside: in "«r»abc‼de"
                // replacing 4..8 by "z" gives "«r»a‼ze".
                t.insert(m, EditorMarkup::kEnd);
                shift += 1;
                first += 1;
            }
            changed = true;
        }
    }
    if (!changed)
        return false;
    if (newValue.hasComposing()) {
        // An input-method composition that began over the selection goes on where its text now stands;
        // dropping its range would leave its first letters behind as typed text.
        const int moved = first - newValue.selection.start();
        const TextSelection sel = newValue.selection;
        const TextRange composing = newValue.composing;
        newValue = TextEditingValue(t, {sel.base + moved, sel.extent + moved, sel.upstream},
            {composing.start + moved, composing.end + moved});
        return true;
    }
    newValue = collapsedValue(t, std::clamp(first, 0, int(t.size())));
    return true;
}

void EditorEditableTextState::shiftMagics(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    // A range that held changed text goes; ranges after the change move with the text behind them. The
    // change a keystroke made is where it was made: comparing the texts would place a deletion among
    // alike characters at the last of them.
    const bool made = sameText(oldValue.text, _madeFrom) && sameText(newValue.text, _madeText);
    const TextChange change = made ? _madeChange : TextChange::between(oldValue.text, newValue.text);
    if (change.isEmpty())
        return;
    // For 4..6 replaced by three units, delta is 1: a range 2..4 stays, 5..7 is dropped and 6..8
    // becomes 7..9.
    const int delta = change.delta();
    QList<MagicPtr> kept;
    kept.reserve(_magics.size());
    for (const MagicPtr &m : std::as_const(_magics)) {
        if (m->effectiveEnd() <= change.start) {
            kept.append(m);
            continue;
        }
        if (m->effectiveStart() >= change.oldEnd) {
            m->start += delta;
            m->end += delta;
            // Testing the start alone requires both relocated bounds to be set together.
            if (m->relocatedStart) {
                *m->relocatedStart += delta;
                *m->relocatedEnd += delta;
            }
            kept.append(m);
            continue;
        }
        if (m == _focusedMagic)
            magicFocus(nullptr);
    }
    _magics = kept;
}

TextEditingValue EditorEditableTextState::applyCaretRules(
    const TextEditingValue &oldValue, TextEditingValue value, SelectionCause cause) const
{
    const TextSelection sel = value.selection;
    if (!sel.isValid())
        return value;
    const bool keyboard = cause == SelectionCause::keyboard;
    if (sel.isCollapsed()) {
        const int p = sel.base;
        const int oldCaret = oldValue.selection.extent;
        for (const SpanItem &item : spans()) {
            if (isCompositionWrapper(item, value.composing) || item.start >= p)
                break;
            if (item.end <= p)
                continue;
            // The inside of an action is no place for a caret: a key moving left lands before it,
            // other moves land behind it.
            if (item.kind == SpanItem::Action) {
                if (keyboard && oldCaret >= p)
                    value.selection = TextSelection::collapsed(item.start, true);
                else
                    value.selection = TextSelection::collapsed(item.end, false);
            } else if (item.kind == SpanItem::Block) {
                const int n = item.ruleLength();
                // Inside the opening. For a block at 10 with a one-unit rule, offsets 11 and 12 go
                // to 13, or back to 10 when a key moved the caret left.
                if (p <= item.start + n + 1) {
                    if (!keyboard || oldCaret < p)
                        value.selection = TextSelection::collapsed(item.start + n + 2, false);
                    else
                        value.selection = TextSelection::collapsed(item.start, true);
                }
            }
            break;
        }
        return value;
    }
    int a = sel.start();
    int b = sel.end();
    for (const SpanItem &item : spans()) {
        if (isCompositionWrapper(item, value.composing) || item.start >= b)
            break;
        // Only an item that holds an end of the selection matters; one wholly selected needs no
        // change.
        const bool holdsA = item.start < a && a < item.end;
        if (!(holdsA || b < item.end) || !item.isRun())
            continue;
        if (item.kind == SpanItem::Action) {
            a = std::min(a, item.start);
            b = std::max(b, item.end);
        } else {
            // An opening is not split: with one at 10..13, selecting 12..15 widens to 10..15 and
            // 8..11 to 8..13.
            const int prefixEnd = item.start + item.ruleLength() + 2;
            if (item.start < a && a < prefixEnd)
                a = item.start;
            if (b < prefixEnd)
                b = prefixEnd;
        }
    }
    if (sel.base <= sel.extent)
        value.selection = {a, b, sel.upstream};
    else
        value.selection = {b, a, sel.upstream};
    return value;
}

TextEditingValue EditorEditableTextState::applyFormatters(
    const TextEditingValue &oldValue, TextEditingValue value)
{
    // Text still being composed is left alone; limits and formatters wait for the commit.
    if (value.hasComposing())
        return value;
    const TextEditingValue before = value;
    try {
        for (const InputFormatter &formatter : _formatters)
            value = formatter(oldValue, value);
        if (_maxLength >= 0 && value.text.size() > _maxLength && value.text.size() > oldValue.text.size())
            value = limitInsertion(oldValue, value, _maxLength);
    } catch (const std::exception &e) {
        qWarning() << "while applying input formatters:" << e.what();
        // One failing formatter discards the work of all of them, and the edit goes in
        // unformatted.
        return before;
    }
    // A pair the writing rules just completed is only watched while it went in as it was made.
    if (_pairRange && value.text != before.text)
        _pairRange.reset();
    return value;
}

TextEditingValue EditorEditableTextState::handleTextEditing(TextEditingValue value, bool userEditing)
{
    const TextEditingValue cur = _value;
    const bool curComposing = cur.hasComposing();
    const bool valueComposing = value.hasComposing();
    // Start of a composition: the state before it is kept, and nothing is formatted or reported
    // until it ends.
    if (!curComposing && valueComposing) {
        _composingStartWords = wordCount();
        _composingStartValue = cur;
        _composingStartTime = _clock->nowMs();
        return value;
    }
    if (!curComposing && !valueComposing) {
        if (userEditing)
            value = composingTextValue(cur, value);
        // The writing rules come first so that the length limit also covers the indent or pair
        // they add.
        value = applyFormatters(cur, value);
        if (userEditing)
            handleWriteWords(cur, value, 0);
        handleTextChange(cur, value);
        return value;
    }
    if (curComposing && !valueComposing && _composingStartValue) {
        // Measured from the start value, the whole composition counts as one insertion, whatever
        // letters came and went in between.
        const TextEditingValue start = *_composingStartValue;
        if (userEditing)
            value = composingTextValue(start, value);
        value = applyFormatters(start, value);
        if (userEditing)
            handleWriteWords(start, value, _clock->nowMs() - _composingStartTime);
        handleTextChange(start, value);
        // Cleared last, as handleWriteWords takes the saved word count through it.
        _composingStartValue.reset();
        _composingStartTime = 0;
        return value;
    }
    // Either the composition goes on, and applyFormatters returns the value as it is, or it ended
    // without a recorded start.
    return applyFormatters(cur, value);
}

TextEditingValue EditorEditableTextState::composingTextValue(
    const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    if (!_formatterConfig)
        return newValue;
    const int o = oldValue.selection.start();
    const int c = newValue.selection.start();
    const int end = newValue.selection.end();
    const QString &t = newValue.text;
    if (o < 0 || c < 0 || end > t.size() || o > oldValue.text.size())
        return newValue;
    const bool indent = _formatterConfig->isIndent();

    if (c > o) {
        if (o > end)
            return newValue;
        QString typed = t.mid(o, end - o);
        QString text = t;
        int caret = end;
        int typedAt = o;
        bool rewritten = false;
        if (o == 0) {
            if (indent) {
                if (typed == u"\n") {
                    text = QStringLiteral("\n") + kIndent + t.mid(1);
                    caret = 3;
                } else {
                    // Text typed at the very start is indented: "A" in an empty field becomes two
                    // wide spaces and "A", caret 3.
                    text = kIndent + t;
                    caret = end + 2;
                    typedAt = 2;
                }
                rewritten = true;
            }
        } else if (typed.size() == 1) {
            if (typed == u"\n") {
                const int keep = _formatterConfig->getKeepLine();
                QString add(keep < 1 ? 0 : keep, QLatin1Char('\n'));
                if (indent)
                    add += kIndent;
                // With one kept line and indent, Enter at 5 adds one more break and two wide
                // spaces after the typed one, so the caret goes from 6 to 9.
                text = t.left(end) + add + t.mid(end);
                caret = end + int(add.size());
                rewritten = true;
            } else if (typed == u" " && _formatterConfig->isSingleSpace() && o >= 1
                && oldValue.text[o - 1] == QLatin1Char(' ')) {
                return oldValue;
            }
        }
        if (_increaseText && typed != u"\n") {
            const int typedEnd = typedAt + int(typed.size());
            const std::optional<QChar> next
                = typedEnd < text.size() ? std::optional<QChar>(text[typedEnd]) : std::nullopt;
            if (const std::optional<IncreaseText> inc = _increaseText(typed, next)) {
                // If "(" typed at 7 is answered by "()" with caret offset 1 and pair length 2, the
                // caret goes to 8 and 7..9 is watched for Enter.
                text = text.left(typedAt) + inc->text + text.mid(typedEnd);
                caret = typedAt + inc->caretOffset;
                if (inc->pairLength)
                    _pairRange = TextRange {typedAt, typedAt + *inc->pairLength};
                rewritten = true;
            }
        }
        return rewritten ? collapsedValue(text, caret) : newValue;
    }
    if (c < o) {
        if (c >= oldValue.text.size())
            return newValue;
        const QChar ch = oldValue.text[c];
        if (ch == kIdeoSpace && c >= 1 && c - 1 < t.size() && t[c - 1] == kIdeoSpace) {
            // Spaces right behind a run's opening are left to single deletion.
            if (c >= 2 && t[c - 2] == EditorMarkup::kClose)
                return newValue;
            QString text = t;
            text.remove(c - 1, 1);
            return collapsedValue(text, c - 1);
        }
        // Deleting the break after a bare indent removes the indent too, so no wide spaces stay
        // behind in the joined line; a cut at 4 leaves the caret at 2.
        if (ch == QLatin1Char('\n') && c >= 2 && c <= t.size() && QStringView(t).mid(c - 2, 2) == kIndent) {
            QString text = t;
            text.remove(c - 2, 2);
            return collapsedValue(text, c - 2);
        }
    }
    return newValue;
}

// Reports the word change of an edit unless its pace looks implausible. A refused edit keeps its
// text; just the _onWriteWords call is left out.
void EditorEditableTextState::handleWriteWords(
    const TextEditingValue &oldValue, const TextEditingValue &newValue, qint64 compositionMs)
{
    const int delta = countFor(newValue.text) - countFor(oldValue.text);
    if (delta > 0) {
        const qint64 now = _clock->nowMs();
        const qint64 interval = now - _lastInputTime;
        _lastInputTime = now;
        if (interval > 10) {
            // An input within 500 ms raises the burst and with it the least allowed gap: after
            // five quick ones the next must come more than 150 ms later. A longer pause resets it.
            if (interval <= 30 * qint64(_inputBurst)) {
                if (_cheatMonitor)
                    _cheatMonitor->onInputFrequency(interval);
                return;
            }
            if (interval <= 500)
                ++_inputBurst;
            else
                _inputBurst = 0;
        }
        // Eight words after 1000 ms exceed the allowance of 5 and are refused; after 1600 ms the
        // allowance is 8 and they pass.
        if (delta > 5 && delta > qint64(std::ceil(double(interval) / 200.0))) {
            if (_cheatMonitor)
                _cheatMonitor->onWriteFaster(delta, interval);
            return;
        }
        // Covers a large insertion after a long pause, which the pace test lets through.
        if (compositionMs < 1 && delta > 30) {
            if (_cheatMonitor)
                _cheatMonitor->onInputTooMany(delta);
            return;
        }
    } else if (delta < -5 || delta == 0) {
        // Deletions of one to five words still go on as a negative delta.
        return;
    }
    if (_onWriteWords)
        _onWriteWords(delta, compositionMs);
}

void EditorEditableTextState::handleTextChange(
    const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    // Runs before setValue, so _value still holds the earlier text during the callback, which has
    // to work from its two arguments.
    if (oldValue.text != newValue.text && _onContentChanged)
        _onContentChanged(oldValue, newValue);
}

const QList<SpanItem> &EditorEditableTextState::spans() const
{
    // Parses the whole text only if setValue could not carry the list along. The returned
    // reference points into the cache, so do not keep it across an edit.
    if (_spansVersion != _valueVersion) {
        _spans = EditorMarkup::parseSpans(_value.text);
        _spansVersion = _valueVersion;
    }
    return _spans;
}

const SpanItem *EditorEditableTextState::spanAt(int offset) const
{
    const QList<SpanItem> &items = spans();
    // Relies on the spans being in text order. With items 0..4 and 6..9, offset 7 finds the second
    // and 5 finds none, as ends are exclusive.
    auto it = std::upper_bound(
        items.cbegin(), items.cend(), offset, [](int o, const SpanItem &item) { return o < item.start; });
    if (it == items.cbegin() || offset < 0)
        return nullptr;
    --it;
    return offset < it->end ? &*it : nullptr;
}

std::optional<SpanRule> EditorEditableTextState::currentSpan() const
{
    const TextSelection sel = _value.selection;
    if (!sel.isValid() || sel.isCollapsed())
        return std::nullopt;
    for (const SpanItem &item : spans()) {
        if (isCompositionWrapper(item, _value.composing))
            return std::nullopt;
        if (item.start <= sel.start() && sel.end() <= item.end)
            return item.isRun() ? std::optional<SpanRule>(SpanRule::fromRule(item.rule)) : std::nullopt;
    }
    return std::nullopt;
}

void EditorEditableTextState::setSelectionSpan(const SpanRule &rule)
{
    if (_readOnly)
        return;
    const std::optional<TextEditingValue> result
        = EditorMarkup::applySelectionSpan(_value.text, spans(), _value.selection, rule);
    if (!result)
        return;
    // The marks in the result are the change itself, so span repair is off.
    formatAndSet(*result, SelectionCause::toolbar, {.adjustSpan = false, .userInteraction = true});
}

bool EditorEditableTextState::isFocusBlock() const
{
    for (const SpanItem &item : spans())
        if (item.kind == SpanItem::Block
            && EditorMarkup::isRunActive(item, _value.selection, _focused, !_readOnly))
            return true;
    return false;
}

QString EditorEditableTextState::selectedCleanText() const
{
    const TextSelection sel = _value.selection;
    if (!sel.isValid() || sel.isCollapsed())
        return {};
    return EditorMarkup::cleanContent(QStringView(_value.text).mid(sel.start(), sel.end() - sel.start()));
}

QString EditorEditableTextState::displayText() const
{
    return displayText(0, int(_value.text.size()));
}

QString EditorEditableTextState::displayText(int from, int to) const
{
    // The shown text depends on selection, focus and read-only state as well as on the text, which
    // is why a change of any of them raises the display stamp.
    return EditorMarkup::displayText(_value.text, spans(), from, to, _value.selection, _focused, !_readOnly);
}
