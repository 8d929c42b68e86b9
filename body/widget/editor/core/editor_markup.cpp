/*
 * Handles text in which styled runs are written inline as «rule», content and an end mark.
 * parseSpans() cuts the text into ranges and runs, and the functions that take both a text and a
 * span list need the list parsed from that same text. displayText() hides the marks without moving
 * an offset, applySelectionSpan() rewrites them for a new style, and cleanContent() and
 * wordCount() skip them. Offsets count QChars and an item's end is exclusive.
 */
#include "editor_markup.h"

namespace {

const QChar kOpen = EditorMarkup::kOpen;
const QChar kClose = EditorMarkup::kClose;
const QChar kEnd = EditorMarkup::kEnd;

// Length of the "«…»" token starting at i (at least one character inside), or 0.
int markupTokenAt(QStringView text, qsizetype i)
{
    if (text[i] != kOpen)
        return 0;
    const qsizetype close = text.indexOf(kClose, i + 1);
    // Covers both a missing close mark (-1) and the empty pair «», whose close mark sits at i + 1.
    if (close <= i + 1)
        return 0;
    return int(close - i + 1);
}

bool isWordSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

} // namespace

// Unknown words are skipped, and of several colours the last one wins. The colour is an index into
// colorWords(), so the order of that list matters.
RunStyle RunStyle::fromRule(const QString &rule)
{
    RunStyle style;
    const QStringList &colors = EditorMarkup::colorWords();
    for (const QString &word : rule.split(QLatin1Char(' '))) {
        if (word == QStringLiteral("粗"))
            style.bold = true;
        else if (word == QStringLiteral("斜"))
            style.italic = true;
        else if (word == QStringLiteral("线"))
            style.underline = true;
        else if (word == QStringLiteral("删"))
            style.strike = true;
        else if (const int c = int(colors.indexOf(word)); c >= 0)
            style.color = c;
    }
    return style;
}

namespace EditorMarkup {

const QStringList &colorWords()
{
    static const QStringList words {
        QStringLiteral("绿"), QStringLiteral("蓝"), QStringLiteral("橙"), QStringLiteral("黄")};
    return words;
}

// Scans left to right for runs whose rule and content are both non-empty; the text between them
// becomes ranges. With | for the end mark, a«粗»bc| gives the range 0 to 1 and the block 1 to 7. A
// run's content is not searched for further runs.
QList<SpanItem> parseSpans(const QString &text)
{
    QList<SpanItem> items;
    const qsizetype n = text.size();
    qsizetype plainFrom = 0;
    qsizetype i = text.indexOf(kOpen);
    while (i >= 0 && i < n) {
        const qsizetype close = text.indexOf(kClose, i + 1);
        if (close < 0)
            break; // no "»" anywhere after: no run can start here or later
        qsizetype mark = -1;
        if (close > i + 1) {
            mark = text.indexOf(kEnd, close + 1);
            if (mark < 0)
                break; // no end mark after: nothing later can match either
        }
        if (close > i + 1 && mark > close + 1) {
            if (i > plainFrom)
                items.append({SpanItem::Range, int(plainFrom), int(i), {}});
            const QString rule = text.mid(i + 1, close - i - 1);
            items.append({rule == QStringLiteral("角") ? SpanItem::Action : SpanItem::Block, int(i),
                int(mark + 1), rule});
            plainFrom = mark + 1;
            i = text.indexOf(kOpen, plainFrom);
        } else {
            i = text.indexOf(kOpen, i + 1);
        }
    }
    // Empty text still gives one empty range, so the list is never empty.
    if (plainFrom < n || items.isEmpty())
        items.append({SpanItem::Range, int(plainFrom), int(n), {}});
    return items;
}

// Text is copied in stretches, from being the first character not yet copied. End marks go even
// when stray, while an open mark without a full token stays as text.
QString cleanContent(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kEnd) {
            out.append(text.mid(from, i - from));
            from = i + 1;
        } else if (c == kOpen) {
            if (const int len = markupTokenAt(text, i)) {
                out.append(text.mid(from, i - from));
                i += len - 1;
                from = i + 1;
            }
        }
    }
    out.append(text.mid(from));
    return out;
}

// Counts QChars that are neither blank nor markup: «粗»a b with its end mark gives 2.
int wordCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kEnd || isWordSpace(c))
            continue;
        if (c == kOpen) {
            if (const int len = markupTokenAt(text, i)) {
                i += len - 1;
                continue;
            }
        }
        ++count;
    }
    return count;
}

// Only the two ends of the selection are tested, edges included: a caret at 7 activates a run from
// 1 to 7, but a selection from 0 to 9 around it does not.
bool isRunActive(const SpanItem &run, const TextSelection &selection, bool focused, bool editable)
{
    if (!focused || !editable || !selection.isValid())
        return false;
    auto within = [&](int offset) { return offset >= run.start && offset <= run.end; };
    return within(selection.start()) || within(selection.end());
}

QString displayText(const QString &text, const QList<SpanItem> &spans, const TextSelection &selection,
    bool focused, bool editable)
{
    // Each hidden character is replaced by one other, so an offset means the same in the shown
    // text and the source.
    QString out = text;
    QChar *d = out.data();
    for (const SpanItem &item : spans) {
        if (item.kind == SpanItem::Block) {
            const bool active = isRunActive(item, selection, focused, editable);
            const int prefixEnd = item.contentStart() - 1;
            for (int k = item.start; k < prefixEnd; ++k)
                d[k] = kZeroWidth;
            d[prefixEnd] = active ? kEdgeOpen : kZeroWidth;
            d[item.end - 1] = active ? kEdgeClose : kZeroWidth;
        } else if (item.kind == SpanItem::Action) {
            // The rule of an action is the single character 角, so its opening token is exactly
            // three characters.
            d[item.start] = kZeroWidth;
            d[item.start + 1] = kLinkIcon;
            d[item.start + 2] = kZeroWidth;
            d[item.end - 1] = kZeroWidth;
        }
    }
    return out;
}

std::optional<SpanRule> currentSpan(const QList<SpanItem> &spans, const TextSelection &selection)
{
    if (!selection.isValid() || selection.isCollapsed())
        return std::nullopt;
    for (const SpanItem &item : spans) {
        if (!(item.start <= selection.start() && selection.end() <= item.end))
            continue;
        if (!item.isRun())
            return std::nullopt;
        return SpanRule::fromRule(item.rule);
    }
    return std::nullopt;
}

// Walks the runs in ascending order and edits w, while S, E, B, F, C and M stay offsets in the old
// text. C is where a run's content starts and M is its end mark. startShift and endShift carry the
// old selection ends over into w, and endShift also places the run at hand.
std::optional<TextEditingValue> applySelectionSpan(const QString &text, const QList<SpanItem> &spans,
    const TextSelection &selection, const SpanRule &spanRule)
{
    if (!selection.isValid() || selection.isCollapsed())
        return std::nullopt;
    const int S = selection.start();
    const int E = selection.end();
    const QString R = spanRule.rule();
    const int r = int(R.size());
    const QString openR = kOpen + R + kClose;
    QString w = text;
    int startShift = 0;
    int endShift = 0;
    auto finish = [&](int caret) { return TextEditingValue(w, TextSelection::collapsed(caret)); };

    // A selection of hidden marks alone has nothing to style.
    bool holdsText = false;
    for (const SpanItem &item : spans) {
        const int from = item.isRun() ? item.contentStart() : item.start;
        const int to = item.isRun() ? item.markPos() : item.end;
        holdsText = holdsText || (std::max(from, S) < std::min(to, E));
    }
    if (!holdsText)
        return finish(E);

    for (const SpanItem &run : spans) {
        if (!run.isRun())
            continue;
        const int B = run.start;
        const int F = run.end;
        const QString Q = run.rule;
        const int q = int(Q.size());
        const int C = B + q + 2;
        const int M = F - 1;
        const QString openQ = kOpen + Q + kClose;

        if (B <= S && E <= F) {
            if (S <= C && E >= M) {
                // The caret ends after the content whether or not the end mark was selected.
                const int contentEnd = std::min(E, M);
                if (!R.isEmpty()) {
                    w.replace(B + 1, q, R);
                    return finish(contentEnd + r - q);
                }
                // The later mark goes first so that B still fits. For «粗»bc with 3 to 5 selected,
                // this leaves bc and the caret at 5 - 1 - 2 = 2.
                w.remove(M, 1);
                w.remove(B, q + 2);
                return finish(contentEnd - q - 2);
            }
            if (R.isEmpty())
                return finish(E);
            if (C < E && E < M) {
                // Splits the run: the part before S keeps Q, the selection gets R and the rest
                // reopens with Q. An end mark plus openR is r + 3 characters.
                if (S > C) {
                    w.insert(S, kEnd + openR);
                    startShift += r + 3;
                }
                w.insert(E + startShift, kEnd + openQ);
                if (S <= C) {
                    w.replace(B + 1, q, R);
                    startShift += r - q;
                }
                return finish(E + startShift);
            }
            return finish(E);
        }
        if (R.isEmpty())
            continue;
        if (F <= S || E <= B)
            continue;
        const int b = B + endShift;
        if (S < B && (E == F || E == M)) {
            // The run's end mark closes the new run, also when the selection stops just before it.
            w.remove(b, q + 2);
            w.insert(S + startShift, openR);
            return finish(M + r - q + endShift);
        }
        if (S < B && B < E && E < F) {
            w.insert(E + endShift, kEnd + openQ);
            w.remove(b, q + 2);
            w.insert(S + startShift, openR);
            return finish(E + r - q + endShift);
        }
        if (B < S && S < F && E > F) {
            if (S <= C) {
                // The selection starts at the run's content: the whole run lies inside it.
                w.remove(M + endShift, 1);
                w.remove(b, q + 2);
                startShift -= S - B;
                endShift -= q + 3;
            } else {
                // Moves the end mark from M back to S. The length stays the same, so endShift does
                // not change.
                w.remove(M + endShift, 1);
                w.insert(S + startShift, kEnd);
                startShift += 1;
            }
            continue;
        }
        if (S <= B && E > F) {
            w.remove(M + endShift, 1);
            w.remove(b, q + 2);
            endShift -= q + 3;
            continue;
        }
    }
    if (R.isEmpty())
        return finish(E + endShift);
    // With | for the end mark and all of a«粗»b|c selected, the loop left abc and endShift at -4.
    // The end mark goes in at 3, then «斜» at 0, and the caret is 7 + 1 + 2 - 4 = 6, just before
    // the end mark.
    w.insert(E + endShift, kEnd);
    w.insert(S + startShift, openR);
    return finish(E + r + 2 + endShift);
}

} // namespace EditorMarkup
