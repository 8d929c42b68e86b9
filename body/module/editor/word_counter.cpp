#include "word_counter.h"

#include "editor_markup.h"

#include <algorithm>

namespace {

struct Scan
{
    qsizetype end = 0; // where the count stopped: no token is open there
    int count = 0;
};

// Counts from a place where no token is open until the first such place at or after `to`.
Scan countFrom(QStringView text, qsizetype from, qsizetype to)
{
    Scan scan {from, 0};
    qsizetype i = from;
    while (i < to) {
        const char16_t c = text[i].unicode();
        if (c == EditorMarkup::kOpen.unicode()) {
            const qsizetype close = text.indexOf(EditorMarkup::kClose, i + 1);
            if (close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        if (c != EditorMarkup::kEnd.unicode() && !EditorMarkup::isWordSpace(c))
            ++scan.count;
        ++i;
    }
    scan.end = i;
    return scan;
}

void collect(QStringView text, qsizetype from, qsizetype to, int shift, QList<int> &opens, QList<int> &closes)
{
    for (qsizetype i = from; i < to; ++i) {
        if (text[i] == EditorMarkup::kOpen)
            opens.append(int(i) + shift);
        else if (text[i] == EditorMarkup::kClose)
            closes.append(int(i) + shift);
    }
}

// The last place before `offset` in a sorted list, or -1.
int lastBefore(const QList<int> &places, int offset)
{
    auto it = std::lower_bound(places.cbegin(), places.cend(), offset);
    return it == places.cbegin() ? -1 : *(it - 1);
}

// Removes the places in [from, to) and moves the ones after by `shift`; answers where new places go.
qsizetype splice(QList<int> &places, int from, int to, int shift)
{
    auto first = std::lower_bound(places.begin(), places.end(), from);
    auto last = std::lower_bound(first, places.end(), to);
    for (auto it = last; it != places.end(); ++it)
        *it += shift;
    const qsizetype at = std::distance(places.begin(), first);
    places.erase(first, last);
    return at;
}

} // namespace

void WordCounter::reset(const QString &text)
{
    _opens.clear();
    _closes.clear();
    collect(text, 0, text.size(), 0, _opens, _closes);
    _count = EditorMarkup::wordCount(text);
}

int WordCounter::countAfter(const QString &before, const QString &after, const TextChange &change) const
{
    if (change.isEmpty())
        return _count;
    // A token open at the change started at a "«" after the last "»" before it.
    const int lastClose = lastBefore(_closes, change.start);
    const int lastOpen = lastBefore(_opens, change.start);
    const qsizetype from = lastOpen > lastClose ? lastClose + 1 : change.start;
    Scan old = countFrom(before, from, change.oldEnd);
    Scan now = countFrom(after, from, change.newEnd);
    // Behind the change both texts are the same: they count alike from a place where neither has a
    // token open.
    while (old.end - change.oldEnd != now.end - change.newEnd) {
        if (old.end - change.oldEnd < now.end - change.newEnd) {
            const Scan more = countFrom(before, old.end, now.end - change.newEnd + change.oldEnd);
            old = {more.end, old.count + more.count};
        } else {
            const Scan more = countFrom(after, now.end, old.end - change.oldEnd + change.newEnd);
            now = {more.end, now.count + more.count};
        }
    }
    return _count + now.count - old.count;
}

void WordCounter::apply(const QString &after, const TextChange &change, int count)
{
    _count = count;
    if (change.isEmpty())
        return;
    for (QList<int> *places : {&_opens, &_closes}) {
        const qsizetype at = splice(*places, change.start, change.oldEnd, change.delta());
        QList<int> fresh;
        for (qsizetype i = change.start; i < change.newEnd; ++i)
            if (after[i] == (places == &_opens ? EditorMarkup::kOpen : EditorMarkup::kClose))
                fresh.append(int(i));
        places->insert(at, fresh.size(), 0);
        std::copy(fresh.cbegin(), fresh.cend(), places->begin() + at);
    }
}
