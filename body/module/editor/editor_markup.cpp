#include "editor_markup.h"

#include "util/utf8_text.h"

#include <algorithm>
#include <functional>
#include <string_view>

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
    if (close <= i + 1)
        return 0;
    return int(close - i + 1);
}

// Where the mark is found at or after `from`, or -1. The standard library finds the mark's first
// byte with memchr; QByteArrayView::indexOf took over ten times as long on a book's chapters.
qsizetype find(QByteArrayView text, QByteArrayView mark, qsizetype from)
{
    const std::string_view in(text.data(), size_t(text.size()));
    const size_t at = in.find(std::string_view(mark.data(), size_t(mark.size())), size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

} // namespace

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

namespace {

// Parses the runs of the text from `plainFrom`, where no run is open, and appends them with the plain
// pieces between. Before it looks at a "«", `follow` may take over: when it answers true it has
// appended the rest itself and parsing ends.
using Follow = std::function<bool(QList<SpanItem> &items, qsizetype open, qsizetype plainFrom)>;

void parseFrom(const QString &text, QList<SpanItem> &items, qsizetype plainFrom, const Follow &follow = {})
{
    const qsizetype n = text.size();
    qsizetype i = text.indexOf(kOpen, plainFrom);
    while (i >= 0 && i < n) {
        if (follow && follow(items, i, plainFrom))
            return;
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
    if (plainFrom < n || items.isEmpty())
        items.append({SpanItem::Range, int(plainFrom), int(n), {}});
}

} // namespace

QList<SpanItem> parseSpans(const QString &text)
{
    QList<SpanItem> items;
    parseFrom(text, items, 0);
    return items;
}

QList<SpanItem> reparseSpans(const QList<SpanItem> &before, const QString &text, const TextChange &change)
{
    if (before.isEmpty())
        return parseSpans(text);
    const int p = change.start;
    const int delta = change.delta();
    const auto itemAt = [&](int offset) {
        auto it = std::upper_bound(before.cbegin(), before.cend(), offset,
            [](int o, const SpanItem &item) { return o < item.start; });
        return it == before.cbegin() ? qsizetype(0) : qsizetype(std::distance(before.cbegin(), it) - 1);
    };
    // The parse starts again at the piece before the change: a plain piece (one of its "«" may now
    // open a run) or a run that the change reaches into. A run that ends where the change starts stays.
    qsizetype k = 0;
    qsizetype plainFrom = 0;
    if (p > 0) {
        k = itemAt(p - 1);
        if (before[k].isRun() && before[k].end <= p) {
            plainFrom = before[k].end;
            ++k;
        } else {
            plainFrom = before[k].start;
        }
    }
    QList<SpanItem> items(before.cbegin(), before.cbegin() + k);
    // A run parsed again may come apart: the plain piece before it then goes on through it.
    if (!items.isEmpty() && items.last().kind == SpanItem::Range) {
        plainFrom = items.last().start;
        items.removeLast();
    }
    // Past the change, the parse follows the old one again from any place where the old one also looked
    // for a run: inside a plain piece or at the start of a run.
    parseFrom(text, items, plainFrom, [&](QList<SpanItem> &out, qsizetype open, qsizetype plain) {
        if (open < change.newEnd)
            return false;
        const int z = int(open) - delta;
        const qsizetype j = itemAt(z);
        const SpanItem &old = before[j];
        if (z >= old.end || (old.kind != SpanItem::Range && old.start != z))
            return false;
        const auto shifted = [delta](SpanItem item) {
            item.start += delta;
            item.end += delta;
            return item;
        };
        if (old.kind == SpanItem::Range) {
            out.append({SpanItem::Range, int(plain), old.end + delta, {}});
        } else {
            if (open > plain)
                out.append({SpanItem::Range, int(plain), int(open), {}});
            out.append(shifted(old));
        }
        for (qsizetype m = j + 1; m < before.size(); ++m)
            out.append(shifted(before[m]));
        return true;
    });
    return items;
}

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

bool appendCleanContentUtf8(QByteArrayView text, QByteArray &out)
{
    if (!utf8_text::isValid(text))
        return false;
    // Every mark begins with a lead byte, so in valid UTF-8 a byte match is a character match.
    static constexpr QByteArrayView openMark("\xC2\xAB");
    static constexpr QByteArrayView closeMark("\xC2\xBB");
    static constexpr QByteArrayView endMark("\xE2\x80\xBC");
    static_assert(kOpen.unicode() == 0x00AB && kClose.unicode() == 0x00BB && kEnd.unicode() == 0x203C);
    qsizetype from = 0;
    qsizetype nextOpen = find(text, openMark, 0);
    qsizetype nextEnd = find(text, endMark, 0);
    // The first "»" at or after the last place looked from (-1: none there, nor anywhere later).
    qsizetype nextClose = find(text, closeMark, 0);
    while (nextOpen >= 0 || nextEnd >= 0) {
        if (nextEnd >= 0 && (nextOpen < 0 || nextEnd < nextOpen)) {
            out.append(text.sliced(from, nextEnd - from));
            from = nextEnd + endMark.size();
            nextEnd = find(text, endMark, from);
            continue;
        }
        // A "«" followed by a "»" with at least one character between starts a run mark.
        const qsizetype inside = nextOpen + openMark.size();
        if (nextClose >= 0 && nextClose < inside)
            nextClose = find(text, closeMark, inside);
        if (nextClose > inside) {
            out.append(text.sliced(from, nextOpen - from));
            from = nextClose + closeMark.size();
            nextOpen = find(text, openMark, from);
            if (nextEnd >= 0 && nextEnd < from)
                nextEnd = find(text, endMark, from);
        } else {
            nextOpen = find(text, openMark, inside);
        }
    }
    out.append(text.sliced(from));
    return true;
}

int wordCount(QStringView text)
{
    return Writes::wordCount(text);
}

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
    return displayText(text, spans, 0, int(text.size()), selection, focused, editable);
}

QString displayText(const QString &text, const QList<SpanItem> &spans, int from, int to,
    const TextSelection &selection, bool focused, bool editable)
{
    from = std::clamp(from, 0, int(text.size()));
    to = std::clamp(to, from, int(text.size()));
    QString out = text.mid(from, to - from);
    QChar *d = out.data();
    const auto put = [&](int k, QChar c) {
        if (k >= from && k < to)
            d[k - from] = c;
    };
    auto it = std::upper_bound(spans.cbegin(), spans.cend(), from,
        [](int offset, const SpanItem &item) { return offset < item.end; });
    for (; it != spans.cend() && it->start < to; ++it) {
        const SpanItem &item = *it;
        if (item.kind == SpanItem::Block) {
            const bool active = isRunActive(item, selection, focused, editable);
            const int prefixEnd = item.contentStart() - 1;
            for (int k = std::max(item.start, from); k < std::min(prefixEnd, to); ++k)
                d[k - from] = kZeroWidth;
            put(prefixEnd, active ? kEdgeOpen : kZeroWidth);
            put(item.end - 1, active ? kEdgeClose : kZeroWidth);
        } else if (item.kind == SpanItem::Action) {
            put(item.start, kZeroWidth);
            put(item.start + 1, kLinkIcon);
            put(item.start + 2, kZeroWidth);
            put(item.end - 1, kZeroWidth);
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
                w.remove(M, 1);
                w.remove(B, q + 2);
                return finish(contentEnd - q - 2);
            }
            if (R.isEmpty())
                return finish(E);
            if (C < E && E < M) {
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
    w.insert(E + endShift, kEnd);
    w.insert(S + startShift, openR);
    return finish(E + r + 2 + endShift);
}

} // namespace EditorMarkup
