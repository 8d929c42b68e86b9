// Highlight ranges, focus mode and the display runs of EditorEditableTextState.
#include "editor_editable_text_state.h"
#include "util/app_exception.h"

#include <QTimer>

#include <algorithm>

// A range with mustSameWord counts only while the text at its offsets still equals its word, so
// one left behind by an edit drops out of drawing, focus and visiting without being removed from
// _magics.
bool EditorEditableTextState::magicDrawn(const MagicText &magic) const
{
    if (!magic.mustSameWord)
        return true;
    const int s = magic.start;
    const int e = magic.end;
    if (s < 0 || e < s || e > _value.text.size())
        return false;
    return QStringView(_value.text).mid(s, e - s) == magic.word;
}

QList<MagicPtr> EditorEditableTextState::drawnMagics() const
{
    QList<MagicPtr> out;
    out.reserve(_magics.size());
    for (const MagicPtr &m : _magics)
        if (magicDrawn(*m))
            out.append(m);
    return out;
}

// Cuts a range down to what can be shown inside the one item that holds its effective start;
// nullopt means nothing of it is visible there. For a run «粗»abc‼ stored at 10 to 17, a range over
// all of it gives 13 to 16, the text without its marks.
std::optional<std::pair<int, int>> EditorEditableTextState::magicPiece(const MagicText &magic) const
{
    const int s = magic.effectiveStart();
    const int e = magic.effectiveEnd();
    const SpanItem *found = spanAt(s);
    if (!found)
        return std::nullopt;
    const SpanItem &item = *found;
    int from = s;
    int to = std::min(e, item.end);
    if (item.kind == SpanItem::Action) {
        // A link is one unit: touching any part of its name yields the whole run, touching only
        // its marks yields nothing.
        if (s < item.markPos() && e > item.contentStart())
            return std::make_pair(item.start, item.end);
        return std::nullopt;
    }
    if (item.kind == SpanItem::Block) {
        from = std::max(s, item.contentStart());
        to = std::min(e, item.markPos());
    }
    if (from >= to)
        return std::nullopt;
    return std::make_pair(from, to);
}

QList<std::pair<MagicPtr, std::pair<int, int>>> EditorEditableTextState::visitablePieces() const
{
    QList<std::pair<MagicPtr, std::pair<int, int>>> out;
    out.reserve(_magics.size());
    for (const MagicPtr &m : _magics) {
        if (!magicDrawn(*m))
            continue;
        if (const std::optional<std::pair<int, int>> piece = magicPiece(*m))
            out.append({m, *piece});
    }
    return out;
}

// Gives the focus to a range whose visible piece holds the whole selection. When no piece does,
// the present focus stays, so moving the caret out of a range does not drop it.
void EditorEditableTextState::refreshMagicFocus()
{
    if (_magics.isEmpty())
        return;
    const TextSelection sel = _value.selection;
    if (!sel.isValid())
        return;
    const int a = sel.start();
    const int b = sel.end();
    // Ranges inside an element-link run show as the whole run, so a caret at either end of the run can
    // be held by a range that starts after it or ends before it.
    int lo = a;
    int hi = a;
    // A caret between two items touches both, so the item on each side may widen the window that
    // is searched.
    for (const int offset : {a - 1, a}) {
        if (const SpanItem *item = spanAt(offset); item && item->kind == SpanItem::Action) {
            lo = std::min(lo, item->start);
            hi = std::max(hi, item->end);
        }
    }
    std::optional<std::pair<int, int>> focusedPiece;
    if (_focusedMagic)
        focusedPiece = magicPiece(*_focusedMagic);
    // The binary search needs _magics in text order. The strict comparison keeps a range that ends
    // exactly at lo, since a caret at its end still belongs to it.
    auto it = std::lower_bound(_magics.cbegin(), _magics.cend(), lo,
        [](const MagicPtr &m, int offset) { return m->effectiveEnd() < offset; });
    for (; it != _magics.cend() && (*it)->effectiveStart() <= hi; ++it) {
        const MagicText &m = **it;
        if (!magicDrawn(m))
            continue;
        const std::optional<std::pair<int, int>> piece = magicPiece(m);
        if (!piece || !(piece->first <= a && b <= piece->second))
            continue;
        // At a boundary shared by two ranges the earlier one keeps the focus.
        if (_focusedMagic && _focusedMagic != *it && focusedPiece && focusedPiece->second == piece->first
            && !(piece->first < a))
            continue;
        magicFocus(*it);
        focusedPiece = piece;
    }
}

// Replaces all ranges, expected in text order. With adjustSpecial the offsets count the text
// without markup and are rewritten in the shared objects themselves, so an object already
// converted must not be passed that way again. The old focus is carried over to an equal range
// before the caret is looked at.
void EditorEditableTextState::setMagics(
    QList<MagicPtr> magics, bool adjustSpecial, std::function<void()> callback)
{
    // Checked before anything is changed, so a throw leaves the former ranges in place.
    // focusingMagics also depends on it: there an empty word marks a dimmed stretch.
    for (const MagicPtr &m : magics)
        if (m->word.isEmpty())
            throw AppException(QStringLiteral("关键字不能为空"));
    QList<MagicPtr> kept;
    kept.reserve(magics.size());
    for (const MagicPtr &m : magics) {
        // Of overlapping ranges the earlier one wins: from 0 to 5, 3 to 7 and 5 to 8, the first
        // and third stay.
        if (!kept.isEmpty() && m->start < kept.last()->end)
            continue;
        kept.append(m);
    }
    if (adjustSpecial) {
        // Clean-text offsets to stored ones, in one walk over the ranges and the runs (both in text
        // order): every run wholly before a range adds its markup to the range's offsets.
        const QList<SpanItem> &items = spans();
        QList<MagicPtr> next;
        next.reserve(kept.size());
        // The run index and the shift carry over from range to range. In ab«粗»cd‼ef the run is 2
        // to 8 and its opening marks take 3 characters: cd at 2 to 4 becomes 5 to 7, and ef at 4
        // to 6 first passes the run, adding 4, and becomes 8 to 10. A range over bc, 1 to 3,
        // starts before the run and ends beyond its start, so it is dropped.
        qsizetype j = 0;
        int shift = 0;
        const auto nextRun = [&] {
            while (j < items.size() && !items[j].isRun())
                ++j;
        };
        nextRun();
        for (const MagicPtr &m : std::as_const(kept)) {
            const int cleanStart = m->start;
            const int cleanEnd = m->end;
            bool keep = true;
            while (true) {
                const int s = cleanStart + shift;
                const int t = cleanEnd + shift;
                if (j >= items.size() || s < items[j].start) {
                    // Before the next run: kept when it ends before the run starts.
                    keep = j >= items.size() || t <= items[j].start;
                    m->start = s;
                    m->end = t;
                    break;
                }
                const SpanItem &run = items[j];
                const int B = run.start;
                const int F = run.end;
                const int e = run.ruleLength() + 2;
                // Must be tested before the general case below, which drops whatever lies in a
                // link. The offsets keep to the name while relocation is given the bounds of the
                // whole run.
                if (s == B && t + e == F - 1 && run.kind == SpanItem::Action) {
                    // A range over a link's whole name stands for the whole link.
                    m->start = s + e;
                    m->end = t + e;
                    m->relocation(B, F);
                    break;
                }
                if (s + e >= F - 1) {
                    // After this run: its markup counts for this range and all after it.
                    shift += e + 1;
                    ++j;
                    nextRun();
                    continue;
                }
                // Inside the run's text: kept there when it ends inside it too, so that replacing it keeps
                // the style; never inside a link's name.
                keep = t + e <= F - 1 && run.kind != SpanItem::Action;
                m->start = s + e;
                m->end = t + e;
                break;
            }
            if (keep)
                next.append(m);
        }
        kept = next;
    }
    const MagicPtr previous = _focusedMagic;
    _magics = kept;
    // The new list may hold other objects for the same places, so offsets and word are compared as
    // well as the pointer. Without a match magicFocus gets null and the focus is released.
    if (previous) {
        MagicPtr match;
        for (const MagicPtr &m : std::as_const(_magics)) {
            if (m == previous
                || (m->start == previous->start && m->end == previous->end && m->word == previous->word)) {
                match = m;
                break;
            }
        }
        magicFocus(match);
    }
    refreshMagicFocus();
    touchDisplay();
    if (callback)
        callback();
}

// Resets the focus directly, so unlike delMagic it does not call the focus listener.
void EditorEditableTextState::clearMagic()
{
    _magics.clear();
    _focusedMagic.reset();
    touchDisplay();
}

void EditorEditableTextState::delMagic(const MagicPtr &magic)
{
    if (magic == _focusedMagic)
        magicFocus(nullptr);
    _magics.removeOne(magic);
    touchDisplay();
}

// Changes the focus at once but tells the listener later, from the event loop, so it never runs in
// the middle of setMagics or a caret update. The range is captured by value: two changes in a row
// give two calls, each with its own range.
void EditorEditableTextState::magicFocus(const MagicPtr &magic)
{
    if (magic == _focusedMagic)
        return;
    _focusedMagic = magic;
    touchDisplay();
    if (_magicFocusListener) {
        QTimer::singleShot(0, this, [this, magic] {
            // Tested again because the listener may have been taken away while the call was
            // waiting.
            if (_magicFocusListener)
                _magicFocusListener(magic);
        });
    }
}

// The new listener is called immediately with the present focus, which may be null. The display is
// touched too, because having a listener turns focus mode off in displayRanges.
void EditorEditableTextState::setOnMagicFocus(MagicFocusListener listener)
{
    _magicFocusListener = std::move(listener);
    if (_magicFocusListener)
        _magicFocusListener(_focusedMagic);
    touchDisplay();
}

std::optional<int> EditorEditableTextState::getFocusMagicIndex() const
{
    if (!_focusedMagic)
        return std::nullopt;
    return int(_magics.indexOf(_focusedMagic));
}

// Passes the text on unchanged and asks for the caret to be revealed only after the new selection
// has been set.
void EditorEditableTextState::moveCaretTo(int offset, SelectionCause cause)
{
    formatAndSet(TextEditingValue(_value.text, TextSelection::collapsed(offset)), cause,
        {.adjustSpan = false, .userInteraction = true});
    emit selectionRevealRequested();
}

// Puts the caret at the end of the piece it is in, or else of the next one. With pieces 2 to 5 and
// 8 to 10, position 4 leads to 5 and position 6 to 10; from 12 nothing is left, and the search
// starts over at the first piece.
void EditorEditableTextState::visitMagic(std::optional<int> position)
{
    const int pos = position.value_or(_value.selection.extent);
    const auto pieces = visitablePieces();
    std::optional<int> result;
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        const auto [from, to] = it->second;
        if (from < pos) {
            if (to >= pos)
                result = to;
            break;
        }
        result = to;
    }
    if (result) {
        moveCaretTo(*result, SelectionCause::keyboard);
        return;
    }
    if (!pieces.isEmpty())
        visitNextMagic(-1, SelectionCause::keyboard);
}

// Takes the first piece that starts at or after the position, so a piece the caret is already
// inside is passed over: with 2 to 5 and 8 to 10, position 4 leads to 10. The walk runs backwards
// and stops at the first piece starting earlier.
void EditorEditableTextState::visitNextMagic(
    std::optional<int> position, std::optional<SelectionCause> cause, bool loop)
{
    const int pos = position.value_or(_value.selection.extent);
    const auto pieces = visitablePieces();
    std::optional<int> result;
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        if (it->second.first < pos)
            break;
        result = it->second.second;
    }
    if (result) {
        moveCaretTo(*result, cause.value_or(SelectionCause::toolbar));
        return;
    }
    // Starting from -1 admits every piece, and loop is off in the second call, so the search wraps
    // at most once.
    if (loop && !pieces.isEmpty())
        visitNextMagic(-1, std::nullopt, false);
}

void EditorEditableTextState::visitPreviousMagic(
    std::optional<int> position, std::optional<SelectionCause> cause, bool loop)
{
    const int pos = position.value_or(_value.selection.extent);
    const auto pieces = visitablePieces();
    std::optional<int> result;
    for (const auto &[magic, piece] : pieces) {
        // A visit leaves the caret at a piece's end, so the end must lie strictly before the
        // position; otherwise repeated calls would stay on the same piece.
        if (piece.second >= pos)
            break;
        result = piece.second;
    }
    if (result) {
        moveCaretTo(*result, cause.value_or(SelectionCause::toolbar));
        return;
    }
    // One past the text length, so that a piece ending at the very end of the text still passes
    // the strict test.
    if (loop && !pieces.isEmpty())
        visitPreviousMagic(int(_value.text.size()) + 1, std::nullopt, false);
}

// Both ends count as inside. Where two links meet at the offset, the earlier one is returned.
std::optional<SpanItem> EditorEditableTextState::findActionText(int offset) const
{
    for (const SpanItem &item : spans())
        if (item.kind == SpanItem::Action && item.start <= offset && offset <= item.end)
            return item;
    return std::nullopt;
}

// A link does not react to taps while the field is unfocused, while focus mode dims part of it,
// or, outside that mode, while a drawn range covers part of its name.
bool EditorEditableTextState::isActionTappable(const SpanItem &run)
{
    if (!_focused)
        return false;
    if (!_magicFocusListener && _focusing > 0) {
        const QList<MagicPtr> dim = focusingMagics();
        for (const MagicPtr &m : dim)
            if (m->word.isEmpty() && m->start < run.end && run.start < m->end)
                return false;
        return true;
    }
    // The name lies between the three characters of «角» and the closing mark, so a range that
    // touches only those marks does not block the tap.
    for (const MagicPtr &m : drawnMagics())
        if (m->effectiveStart() < run.end - 1 && m->effectiveEnd() > run.start + 3)
            return false;
    return true;
}

void EditorEditableTextState::showInteractionToolbar(const SpanItem &run)
{
    userUpdateTextEditingValue(
        TextEditingValue(_value.text, TextSelection::collapsed(run.end)), SelectionCause::keyboard);
    // Asking again for the run already shown closes its toolbar.
    if (_interactionRun && *_interactionRun == run)
        _interactionRun.reset();
    else
        _interactionRun = run;
}

void EditorEditableTextState::hideInteractionToolbar()
{
    _interactionRun.reset();
}

// Builds the ranges for focus mode: a dimmed stretch before the active part, the highlights wholly
// inside that part, and a dimmed stretch after it. The active part is stored in _focusingStart and
// _focusingEnd.
QList<MagicPtr> EditorEditableTextState::focusingMagics()
{
    const int length = int(_value.text.size());
    HighlightStyle dim;
    dim.textOpacity = 0.3;
    auto dimRange = [&](int s, int e) {
        auto m = std::make_shared<MagicText>();
        m->start = s;
        m->end = e;
        m->style = dim;
        m->focusStyle = dim;
        return m;
    };
    const TextSelection sel = _value.selection;
    // Without a usable selection there is no active part, so the whole text is dimmed.
    if (!_focused || !_previousValue || length == 0 || !sel.isValid() || sel.end() > length) {
        _focusingStart = 0;
        _focusingEnd = 0;
        return {dimRange(0, length)};
    }
    int start;
    int end;
    if (_focusing == 2 && _lineAt) {
        start = _lineAt(sel.start()).first;
        end = _lineAt(sel.end()).second;
    } else {
        // The paragraph around the selection: in "ab\ncd" with the caret at 4, the break at 2
        // gives start 3, and no later break gives end 5. Zero is handled apart because lastIndexOf
        // takes -1 as the last character and would search the whole text.
        start = sel.start() == 0 ? 0 : int(_value.text.lastIndexOf(QLatin1Char('\n'), sel.start() - 1)) + 1;
        const qsizetype nl = _value.text.indexOf(QLatin1Char('\n'), sel.end());
        end = nl < 0 ? length : int(nl);
    }
    // Text still being composed stays undimmed even where it runs past the line or paragraph.
    if (_value.hasComposing())
        end = std::max(end, std::min(_value.composing.end, length));
    _focusingStart = start;
    _focusingEnd = end;
    QList<MagicPtr> out;
    if (start > 0)
        out.append(dimRange(0, start));
    // Highlights crossing the edge of the active part are left out, as they would overlap a dimmed
    // stretch and displayRuns expects ranges in order and apart.
    for (const MagicPtr &m : std::as_const(_magics))
        if (m->start >= start && m->end <= end)
            out.append(m);
    if (end < length)
        out.append(dimRange(end, length));
    return out;
}

namespace {

void mergeHighlight(DisplayFormat &format, const HighlightStyle &style)
{
    format.hasHighlight = true;
    // A style without a valid background keeps the one already set, while the opacity is always
    // replaced; where several ranges touch one link, the last one's opacity holds.
    if (style.background.isValid())
        format.highlight.background = style.background;
    format.highlight.textOpacity = style.textOpacity;
}

} // namespace

const QList<MagicPtr> &EditorEditableTextState::displayRanges()
{
    // Rebuilt only when the display stamp has moved, so whatever alters the ranges, the selection
    // in focus mode or the mode itself has to move it. A later rebuild overwrites the list behind
    // the returned reference.
    if (_rangesStamp != _displayStamp) {
        const bool focusMode = !_magicFocusListener && _focusing > 0;
        _ranges = focusMode ? focusingMagics() : drawnMagics();
        _rangesStamp = _displayStamp;
    }
    return _ranges;
}

QList<DisplayRun> EditorEditableTextState::buildDisplayRuns()
{
    return displayRuns(0, int(_value.text.size()));
}

// Turns the items that reach into from..to into formatted runs in three layers: the style of the
// item, then the highlights over it, then the composing mark. Offsets are those of the stored
// text, because hidden marks get runs of their own instead of being left out.
QList<DisplayRun> EditorEditableTextState::displayRuns(int from, int to)
{
    const QList<MagicPtr> ranges = displayRanges();
    QList<DisplayRun> runs;
    auto styleFor = [&](const MagicPtr &m) { return m == _focusedMagic ? m->focusStyle : m->style; };
    auto add = [&](int s, int e, const DisplayFormat &format) {
        s = std::max(s, from);
        e = std::min(e, to);
        if (s < e)
            runs.append({s, e, format});
    };
    // Splits a stretch at the edges of the highlights: 0 to 10 with a range 3 to 5 gives 0 to 3
    // plain, 3 to 5 highlighted and 5 to 10 plain. The cursor marks how far the stretch has been
    // dealt with.
    auto pieces = [&](int start, int end, const DisplayFormat &base) {
        start = std::max(start, from);
        end = std::min(end, to);
        int cursor = start;
        auto it = std::lower_bound(ranges.cbegin(), ranges.cend(), start,
            [](const MagicPtr &m, int offset) { return m->end <= offset; });
        for (; it != ranges.cend(); ++it) {
            const MagicText &m = **it;
            if (m.start >= end)
                break;
            if (m.end <= cursor)
                continue;
            if (cursor < m.start)
                runs.append({cursor, m.start, base});
            DisplayFormat f = base;
            mergeHighlight(f, styleFor(*it));
            const int s = std::max(m.start, cursor);
            const int e = std::min(m.end, end);
            runs.append({s, e, f});
            cursor = e;
        }
        if (cursor < end)
            runs.append({cursor, end, base});
    };
    const QList<SpanItem> &items = spans();
    auto item = std::upper_bound(
        items.cbegin(), items.cend(), from, [](int offset, const SpanItem &i) { return offset < i.end; });
    for (; item != items.cend() && item->start < to; ++item) {
        if (item->kind == SpanItem::Range) {
            pieces(item->start, item->end, {});
            continue;
        }
        if (item->kind == SpanItem::Action) {
            DisplayFormat f;
            // Colors are indexes into colorWords, so links share the color of the rule word 蓝.
            f.color = 1;
            f.link = true;
            // A highlight that touches the name colors the whole link and takes away its link
            // format. Stopping at the first range past the name relies on text order.
            for (const MagicPtr &m : ranges) {
                if (m->effectiveStart() >= item->end - 1)
                    break;
                if (m->effectiveEnd() <= item->start + 3)
                    continue;
                mergeHighlight(f, styleFor(m));
                f.link = false;
            }
            add(item->start, item->end, f);
            continue;
        }
        const RunStyle style = RunStyle::fromRule(item->rule);
        DisplayFormat block;
        block.bold = style.bold;
        block.italic = style.italic;
        block.underline = style.underline;
        block.strike = style.strike;
        block.color = style.color;
        DisplayFormat hidden;
        hidden.hidden = true;
        hidden.color = style.color;
        add(item->start, item->contentStart(), hidden);
        pieces(item->contentStart(), item->markPos(), block);
        add(item->markPos(), item->end, hidden);
    }
    const TextRange comp = _value.composing;
    // Done last, so composing text keeps its style and highlight. A run 0 to 10 with composing 4
    // to 6 becomes 0 to 4, 4 to 6 flagged and 6 to 10; the two cuts add at most two runs, hence
    // the reserve.
    if (comp.isValid() && comp.end > comp.start && comp.start < to && comp.end > from) {
        QList<DisplayRun> split;
        split.reserve(runs.size() + 2);
        for (const DisplayRun &r : std::as_const(runs)) {
            if (r.end <= comp.start || r.start >= comp.end) {
                split.append(r);
                continue;
            }
            if (r.start < comp.start)
                split.append({r.start, comp.start, r.format});
            DisplayRun mid {std::max(r.start, comp.start), std::min(r.end, comp.end), r.format};
            mid.format.composing = true;
            split.append(mid);
            if (r.end > comp.end)
                split.append({comp.end, r.end, r.format});
        }
        runs = split;
    }
    return runs;
}
