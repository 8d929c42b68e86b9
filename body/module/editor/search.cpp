/*
 * Marks the matches of a keyword as highlights in the active field, steps through them and
 * replaces them. A direct search and a content change both end in runSearch, which rebuilds the
 * highlights and has report send the position and count to the view. A replacement only writes new
 * text; the search that follows comes from onContentChanged, which learns through _visit and
 * _visitFrom whether and from where to visit a match. Both must therefore be set before the text
 * is written.
 */
#include "search.h"

#include "util/app_exception.h"

Search::Search(QColor warnColor)
    : ContentChangeListener(QStringLiteral("search"))
{
    QColor c = warnColor;
    c.setAlphaF(0.3f);
    _style.background = c;
    c.setAlphaF(0.7f);
    _focusStyle.background = c;
}

void Search::requireFocus() const
{
    if (!focused())
        throw AppException(QStringLiteral("未激活搜索功能"));
}

void Search::search(const QString &keyword)
{
    requireFocus();
    runSearch(editorContent(), keyword, true);
}

// Sends no report itself: the callback set in registerFocus does that when a match gets the focus.
void Search::searchMoveNext()
{
    requireFocus();
    magicController()->visitNextMagic();
}

void Search::searchMoveLast()
{
    requireFocus();
    magicController()->visitPreviousMagic();
}

namespace {

// The stored ranges to rewrite for the highlight ranges. Removing every character of a run's text
// removes the run with it, so that no bare "«rule»‼" is left on screen.
QList<std::pair<int, int>> replaceTargets(
    const QList<MagicPtr> &magics, bool removing, const QList<SpanItem> &spans)
{
    QList<std::pair<int, int>> targets;
    for (const MagicPtr &m : magics)
        targets.append({m->effectiveStart(), m->effectiveEnd()});
    if (!removing)
        return targets;
    for (const SpanItem &run : spans) {
        if (!run.isRun())
            continue;
        const int from = run.contentStart();
        const int to = run.markPos();
        // Adding up lengths proves full cover because runSearch makes matches that do not overlap.
        // For content [5, 9), targets [5, 7) and [7, 9) give 4 = 9 - 5, so the whole run goes; [5,
        // 7) alone gives 2 and the run stays.
        int covered = 0;
        for (const auto &[s, e] : std::as_const(targets))
            if (s >= from && e <= to)
                covered += e - s;
        // Without the first test a run with no content would count as covered, since 0 equals 0.
        if (to <= from || covered != to - from)
            continue;
        // The run's range contains these targets, so keeping them would cut the same text twice.
        targets.removeIf([&](const std::pair<int, int> &t) { return t.first >= from && t.second <= to; });
        targets.append({run.start, run.end});
    }
    // Runs were appended out of order, and the caller's walk from back to front relies on
    // ascending targets.
    std::sort(targets.begin(), targets.end());
    return targets;
}

} // namespace

void Search::replace(const QString &text, bool replaceAll)
{
    requireFocus();
    EditorEditableTextState *field = magicController();
    QString source = field->value().text;
    if (replaceAll) {
        const QList<MagicPtr> magics = field->magics();
        if (magics.isEmpty())
            return;
        const QList<std::pair<int, int>> targets = replaceTargets(magics, text.isEmpty(), field->spans());
        // Going backwards keeps the earlier offsets valid: with [2, 4) and [6, 8) and a text of
        // three characters, replacing [2, 4) first would move the second match to 7.
        for (auto it = targets.crbegin(); it != targets.crend(); ++it)
            source.replace(it->first, it->second - it->first, text);
        _visit = true;
        // The field gets its caret after the last replacement; the visit still starts from the top.
        _visitFrom = -1;
        const QString before = field->value().text;
        field->setTextEditingValue(TextEditingValue(source));
        if (field->value().text == before) { // refused (length limit): no search follows to visit
            _visit = false;
            _visitFrom.reset();
        }
        return;
    }
    const MagicPtr focusedMagic = field->focusedMagic();
    if (!focusedMagic)
        return;
    // One highlight gives exactly one target, its own range or the run around it, so first() has
    // an element.
    const auto [s, e] = replaceTargets({focusedMagic}, text.isEmpty(), field->spans()).first();
    source.replace(s, e - s, text);
    _visit = true;
    // The caret s + size counts in the new text, while e counts in the old one: replacing [4, 6)
    // by three characters gives 7 and 6.
    field->setTextEditingValue(TextEditingValue(source, TextSelection::collapsed(s + int(text.size()))),
        TextSelection::collapsed(e));
}

void Search::onAttach()
{
    if (focused())
        registerFocus();
}

void Search::onFocusChange()
{
    if (focused()) {
        registerFocus();
    } else {
        // With no keyword, a later content change clears the highlights instead of searching
        // again.
        _keyword.reset();
        unregisterFocus();
    }
}

void Search::onDetach(bool removed)
{
    _keyword.reset();
    _view = nullptr;
    if (removed)
        unregisterFocus();
}

void Search::onContentChanged(const QString &content, ContentChangeCause cause)
{
    if (!_keyword) {
        magicController()->clearMagic();
        return;
    }
    runSearch(content, *_keyword, _visit, _visitFrom);
    // The visit is good for one search, so ordinary typing afterwards refreshes the marks without
    // moving to a match.
    _visit = false;
    _visitFrom.reset();
}

void Search::runSearch(const QString &text, const QString &keyword, bool visit, std::optional<int> visitFrom)
{
    EditorEditableTextState *field = magicController();
    if (keyword.isEmpty()) {
        _keyword.reset();
        field->clearMagic();
        report();
        return;
    }
    // When called from onContentChanged, keyword refers to the string inside _keyword, so it must
    // not be read after a reset.
    _keyword = keyword;
    QList<MagicPtr> ranges;
    qsizetype from = 0;
    while ((from = text.indexOf(keyword, from)) >= 0) {
        auto m = std::make_shared<MagicText>();
        m->start = int(from);
        m->end = int(from + keyword.size());
        m->word = keyword;
        m->style = _style;
        m->focusStyle = _focusStyle;
        m->mustSameWord = true;
        ranges.append(m);
        // Matches do not overlap: "aa" in "aaa" gives only [0, 2). The empty keyword was turned
        // away above, so each round advances.
        from += keyword.size();
    }
    if (ranges.isEmpty()) {
        field->clearMagic();
    } else {
        field->setMagics(ranges, true, [field, visit, visitFrom] {
            if (visit)
                field->visitMagic(visitFrom);
        });
    }
    report();
}

void Search::registerFocus()
{
    try {
        magicController()->setOnMagicFocus([this](const MagicPtr &) { report(); });
    } catch (const AppException &) {
        // No editing session: nothing to follow.
    }
}

void Search::unregisterFocus()
{
    try {
        magicController()->setOnMagicFocus({});
    } catch (const AppException &) {
        // The session has gone, and its focus callback with it.
    }
}

void Search::report()
{
    if (!_view)
        return;
    EditorEditableTextState *field = magicController();
    const int count = int(field->magics().size());
    // With no focused match the index is -1 and the position sent is 0; among several matches the
    // last branch then offers both directions.
    const int index = field->getFocusMagicIndex().value_or(-1);
    if (count == 0) {
        _view->onSearchInfo(false, false, 0, 0);
    } else if (count == 1) {
        _view->onSearchInfo(false, false, index + 1, 1);
    } else if (index == 0) {
        _view->onSearchInfo(false, true, 1, count);
    } else if (index == count - 1) {
        _view->onSearchInfo(true, false, index + 1, count);
    } else {
        _view->onSearchInfo(true, true, index + 1, count);
    }
}
