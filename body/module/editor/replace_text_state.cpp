/*
 * Finds a text in a chapter shown in a read-only field, and replaces hits or takes replacements
 * back. Open hits and replacements are kept in two lists of shared blocks, and _spans gathers both
 * for highlighting. An edit changes the content, moves the blocks that start further on by the
 * difference in length, then rebuilds the highlights and tells the host. The focused highlight
 * leads back to its block, which decides what replace and repeal act on.
 */
#include "replace_text_state.h"

#include <algorithm>

namespace {

HighlightStyle background(QColor c, float alpha)
{
    c.setAlphaF(alpha);
    return HighlightStyle {c, 1.0};
}

// Blocks are shared by pointer, so a move shows in whichever list holds the block. Moving one
// twice for the same edit would put it off by d.
void moveBy(const TextBlockPtr &b, int d)
{
    b->setStart(b->start + d);
    b->setEnd(b->end + d);
}

// Whether a stretch overlaps the hidden markup of a run: its rule with "«" and "»", or its "‼".
bool touchesMarkup(const SpanItem &run, int start, int end)
{
    // Ranges are half open, so touching ends do not count. For a run at 10 with a rule of 3 units
    // the content starts at 15: a hit at [14, 16) overlaps the markup, one at [15, 17) does not.
    const auto overlaps = [&](int from, int to) { return start < to && from < end; };
    return overlaps(run.start, run.contentStart()) || overlaps(run.markPos(), run.end);
}

// The hits that lie wholly in shown text, in one walk over the hits and the runs (both in text order).
QList<TextBlockPtr> shownOnly(const QList<TextBlockPtr> &blocks, const QList<SpanItem> &spans)
{
    QList<TextBlockPtr> out;
    out.reserve(blocks.size());
    qsizetype k = 0;
    for (const TextBlockPtr &b : blocks) {
        // Runs that end before this hit cannot reach a later one, so k only moves forward. The
        // inner loop uses its own index because one run can hold several hits.
        while (k < spans.size() && spans[k].end <= b->start)
            ++k;
        bool shown = true;
        for (qsizetype j = k; shown && j < spans.size() && spans[j].start < b->end; ++j)
            shown = !spans[j].isRun() || !touchesMarkup(spans[j], b->start, b->end);
        if (shown)
            out.append(b);
    }
    return out;
}

} // namespace

ReplaceTextState::ReplaceTextState(
    QString chapterContent, ReplaceTextHost *host, QColor warnColor, QColor primaryColor, QObject *parent)
    : QObject(parent)
    , _host(host)
    , _searchStyle(background(warnColor, 0.3f))
    , _searchFocusStyle(background(warnColor, 0.7f))
    , _replaceStyle(background(primaryColor, 0.3f))
    , _replaceFocusStyle(background(primaryColor, 0.7f))
{
    _field.setReadOnly(true);
    _field.setFormatterConfig(&_formatterConfig);
    _field.setValueDirect(TextEditingValue(std::move(chapterContent)));
}

// Until this is called, focus changes in the field do not reach onMagicChange, so the host gets no
// search info.
void ReplaceTextState::attach()
{
    _field.setOnMagicFocus([this](const MagicPtr &m) { onMagicChange(m); });
}

void ReplaceTextState::setChapterContent(const QString &content)
{
    setContentKeepingSelection(content);
}

void ReplaceTextState::setContentKeepingSelection(const QString &content)
{
    TextSelection sel = _field.value().selection;
    const int length = int(content.size());
    // The ends are clamped, not shifted with the edit: a caret at 12 in a text that shrinks to 10
    // units moves to 10. An invalid selection is passed on as it is.
    if (sel.isValid())
        sel = {std::min(sel.base, length), std::min(sel.extent, length), sel.upstream};
    _field.setValueDirect(TextEditingValue(content, sel));
}

QList<TextBlockPtr> ReplaceTextState::find(const QString &text, const QString &content) const
{
    QList<TextBlockPtr> blocks;
    if (text.isEmpty())
        return blocks; // an empty search text finds nothing
    qsizetype from = 0;
    while ((from = content.indexOf(text, from, Qt::CaseSensitive)) >= 0) {
        blocks.append(
            std::make_shared<TextBlock>(TextBlock {text, int(from), int(from + text.size()), false}));
        // Hits do not overlap: "aa" in "aaa" is found once, at [0, 2). The step is also why an
        // empty search text must return early, as the loop would not advance.
        from += text.size();
    }
    return blocks;
}

void ReplaceTextState::search(const QString &text)
{
    // Kept because replace and repeal need its length, and repeal puts it back into the text. The
    // replacement list is emptied along with it, so the blocks that can be repealed belong to this
    // search text.
    _searchText = text;
    emit scrollToTopRequested();
    _searchBlocks.clear();
    _replaceBlocks.clear();
    // A hit in hidden markup is no occurrence: it could not be shown, and replacing it would break a run.
    _searchBlocks = shownOnly(find(text, getContent()), _field.spans());
    highlight();
    refreshHighlight();
}

void ReplaceTextState::highlight()
{
    _spans.clear();
    _spans.append(_searchBlocks);
    _spans.append(_replaceBlocks);
}

void ReplaceTextState::refreshHighlight(std::function<void()> visit)
{
    // Edits append moved blocks at the end of _spans, so text order is restored here before the
    // highlights are numbered.
    std::stable_sort(_spans.begin(), _spans.end(),
        [](const TextBlockPtr &a, const TextBlockPtr &b) { return a->start < b->start; });
    QList<MagicPtr> magics;
    for (const TextBlockPtr &block : std::as_const(_spans)) {
        // A replacement with empty text has nothing to highlight, but its block stays in the lists
        // and can still be repealed.
        if (block->word.isEmpty())
            continue;
        auto m = std::make_shared<MagicText>();
        m->start = block->start;
        m->end = block->end;
        m->word = block->word;
        m->mustSameWord = true;
        // The block's address serves as an identity, so that focusedBlock can find the block again
        // from the highlight.
        m->data = QVariant::fromValue(reinterpret_cast<quintptr>(block.get()));
        m->style = block->replaced ? _replaceStyle : _searchStyle;
        m->focusStyle = block->replaced ? _replaceFocusStyle : _searchFocusStyle;
        magics.append(m);
    }
    if (!visit)
        visit = [this] { _field.visitNextMagic(-1); };
    _field.setMagics(magics, false, visit);
}

TextBlockPtr ReplaceTextState::focusedBlock() const
{
    const MagicPtr m = _field.focusedMagic();
    if (!m)
        return nullptr;
    // The address is only compared with the blocks in _spans and not followed, so one that no
    // longer belongs to a listed block gives null.
    const auto raw = reinterpret_cast<TextBlock *>(m->data.value<quintptr>());
    for (const TextBlockPtr &b : _spans)
        if (b.get() == raw)
            return b;
    return nullptr;
}

// Reads the state from the field, not from the argument. The position is reported from 1, with 0
// for no focus: among 3 highlights, no focus gives 0 with both directions open, the first gives 1
// without a previous one, and the last gives 3 without a next one.
void ReplaceTextState::onMagicChange(const MagicPtr &)
{
    if (!_host)
        return;
    const int n = int(_field.magics().size());
    const int i = _field.getFocusMagicIndex().value_or(-1);
    bool hasPrev = false;
    bool hasNext = false;
    if (n >= 2) {
        hasPrev = i != 0;
        hasNext = i == -1 || i != n - 1;
        if (i == 0)
            hasNext = true;
    }
    const TextBlockPtr focused = focusedBlock();
    const bool canReplace = !_searchBlocks.isEmpty() && focused && !focused->replaced;
    _host->onSearchInfo(
        hasPrev, hasNext, i + 1, n, !_replaceBlocks.isEmpty(), canReplace, !_searchBlocks.isEmpty());
}

void ReplaceTextState::next()
{
    _field.visitNextMagic();
}

void ReplaceTextState::prev()
{
    _field.visitPreviousMagic();
}

// Replaces the focused hit and does nothing if the focus is missing or on a replacement. Example:
// with "cat" at 5 and 12 and "lion" as the new text, d is 1, the replacement covers [5, 9) and the
// second hit moves to [13, 16).
void ReplaceTextState::replace(const QString &r)
{
    const TextBlockPtr block = focusedBlock();
    if (_searchBlocks.isEmpty() || !block || block->replaced)
        return;
    const qsizetype k = _searchBlocks.indexOf(block);
    _searchBlocks.removeAt(k);
    removeSpan(block);
    const int d = int(r.size() - _searchText.size());
    QList<TextBlockPtr> collected;
    // After the removal, index k holds the next hit. This relies on _searchBlocks being in text
    // order, so that the blocks from k on are the ones to move.
    for (qsizetype j = k; j < _searchBlocks.size(); ++j) {
        const TextBlockPtr &b = _searchBlocks[j];
        removeSpan(b);
        moveBy(b, d);
        collected.append(b);
    }
    for (const TextBlockPtr &b : std::as_const(_replaceBlocks)) {
        if (b->start > block->start) {
            removeSpan(b);
            moveBy(b, d);
            collected.append(b);
        }
    }
    QString content = getContent();
    // Uses the block's old end, which still matches the text here; the end is moved only after the
    // content has been set.
    content.replace(block->start, block->end - block->start, r);
    setContentKeepingSelection(content);
    block->setEnd(block->end + d);
    auto replacedBlock = std::make_shared<TextBlock>(TextBlock {r, block->start, block->end, true});
    // Put in front, so that repeal without a focused replacement takes back the latest single one
    // first.
    _replaceBlocks.prepend(replacedBlock);
    _spans.append(collected);
    _spans.append(replacedBlock);
    const int after = replacedBlock->end;
    refreshHighlight([this, after] { _field.visitNextMagic(after); });
    if (_host)
        _host->onContentChange(getContent());
}

void ReplaceTextState::replaceAll(const QString &r)
{
    if (_searchBlocks.isEmpty())
        return;
    const int d = int(r.size() - _searchText.size());
    QString content = getContent();
    // The loop works on a copy of the list because the member is emptied before the hits become
    // replacements.
    const QList<TextBlockPtr> blocks = _searchBlocks;
    _searchBlocks.clear();
    for (const TextBlockPtr &block : blocks) {
        // Goes through the hits in text order and moves the later ones at once, so the next
        // offsets fit the changed content. Replacing "a" in "a-a-a" with "bb" turns the starts 0,
        // 2, 4 into 0, 3, 6.
        content.replace(block->start, block->end - block->start, r);
        for (const TextBlockPtr &other : blocks)
            if (other != block && other->start > block->start)
                moveBy(other, d);
        for (const TextBlockPtr &other : std::as_const(_replaceBlocks))
            if (other->start > block->start)
                moveBy(other, d);
        block->setEnd(block->end + d);
        _replaceBlocks.append(std::make_shared<TextBlock>(TextBlock {r, block->start, block->end, true}));
    }
    // The caret rests after the last replacement until a highlight is visited; with nothing left to
    // highlight it stays there instead of nowhere.
    const int caret = std::clamp(blocks.last()->end, 0, int(content.size()));
    _field.setValueDirect(TextEditingValue(content, TextSelection::collapsed(caret)));
    highlight();
    refreshHighlight();
    if (_host)
        _host->onContentChange(getContent());
}

// Takes back one replacement: the focused one, or else the first in the list. The block's word is
// the text put in, so d reverses the earlier shift: from "lion" back to "cat" it is -1, and [5, 9)
// becomes [5, 8).
void ReplaceTextState::repeal()
{
    if (_replaceBlocks.isEmpty())
        return;
    TextBlockPtr block = focusedBlock();
    if (!block || !block->replaced)
        block = _replaceBlocks.first();
    _replaceBlocks.removeOne(block);
    removeSpan(block);
    const int d = int(_searchText.size() - block->word.size());
    QList<TextBlockPtr> collected;
    for (const TextBlockPtr &b : std::as_const(_replaceBlocks)) {
        if (b->start > block->start) {
            removeSpan(b);
            moveBy(b, d);
            collected.append(b);
        }
    }
    // Finds the place behind the last hit that starts before the block, which keeps _searchBlocks
    // in the text order that replace and replaceAll depend on.
    qsizetype insertAt = 0;
    for (qsizetype j = 0; j < _searchBlocks.size(); ++j) {
        const TextBlockPtr &b = _searchBlocks[j];
        if (b->start < block->start) {
            insertAt = j + 1;
        } else if (b->start > block->start) {
            removeSpan(b);
            moveBy(b, d);
            collected.append(b);
        }
    }
    QString content = getContent();
    content.replace(block->start, block->end - block->start, _searchText);
    setContentKeepingSelection(content);
    block->setEnd(block->end + d);
    // A fresh block marked as not replaced, so it is drawn in the search style and can be replaced
    // again.
    auto restored = std::make_shared<TextBlock>(TextBlock {_searchText, block->start, block->end, false});
    _searchBlocks.insert(insertAt, restored);
    _spans.append(collected);
    _spans.append(restored);
    const int at = restored->end;
    refreshHighlight([this, at] { _field.visitMagic(at); });
    if (_host)
        _host->onContentChange(getContent());
}
