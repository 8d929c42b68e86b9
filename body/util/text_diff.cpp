/*
 * Turns two texts into removed, inserted and equal runs, working on 32-bit code points and
 * converting to and from Qt strings only at the public entries. A diff strips the common ends,
 * settles the simple cases directly and bisects what is left, each half going through the same
 * steps again. The raw runs are then merged, and short equal runs between larger edits are
 * dissolved into them. Later steps rely on the order of runs: taken without the insertions they
 * give the old text, taken without the removals the new one.
 */
#include "util/text_diff.h"

#include <QElapsedTimer>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = TextDiffPart::Kind;
using Text = std::u32string;

// The working form of TextDiffPart. Its text may be empty between steps; toList drops such runs at
// the end.
struct Part
{
    Kind kind;
    Text text;
};

using Parts = std::vector<Part>;

Text toText(const QString &text)
{
    const QList<uint> units = text.toUcs4();
    return Text(units.begin(), units.end());
}

QString textOf(const Text &text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

std::size_t commonPrefix(const Text &a, const Text &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

std::size_t commonSuffix(const Text &a, const Text &b)
{
    // Stopping at the shorter length keeps the unsigned index below from wrapping. The count may
    // overlap a common prefix, so callers take the prefix off first.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

void append(Parts &parts, Parts more)
{
    parts.insert(parts.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The timer starts with the object and is shared by the whole recursion, so the limit covers one
// complete diff and not each level of it.
class Differ
{
public:
    explicit Differ(std::chrono::milliseconds limit)
        : _limit(limit.count())
    {
        _timer.start();
    }

    Parts diff(const Text &a, const Text &b)
    {
        // Equal texts must leave here: middle() counts on at least one side still having text once
        // the common ends are gone.
        if (a == b)
            return a.empty() ? Parts {} : Parts {{Kind::equal, a}};
        const std::size_t prefix = commonPrefix(a, b);
        const Text aRest = a.substr(prefix);
        const Text bRest = b.substr(prefix);
        // Measured on the rests, so that it can't claim characters the prefix already took. For
        // "aa" and "aaa" the prefix is 2, the rests are "" and "a", and the suffix is 0; on the
        // whole texts it would be 2 again.
        const std::size_t suffix = commonSuffix(aRest, bRest);
        Parts parts;
        if (prefix > 0)
            parts.push_back({Kind::equal, a.substr(0, prefix)});
        append(parts, middle(aRest.substr(0, aRest.size() - suffix), bRest.substr(0, bRest.size() - suffix)));
        if (suffix > 0)
            parts.push_back({Kind::equal, aRest.substr(aRest.size() - suffix)});
        return parts;
    }

private:
    // Counts whole milliseconds and needs more than the limit to have passed. Only bisect() asks,
    // so the trimming and the containment search run even when time is up.
    bool expired() const { return _timer.elapsed() > _limit; }

    Parts middle(const Text &a, const Text &b)
    {
        if (a.empty())
            return {{Kind::insert, b}};
        if (b.empty())
            return {{Kind::remove, a}};
        const bool aLonger = a.size() > b.size();
        const Text &longer = aLonger ? a : b;
        const Text &shorter = aLonger ? b : a;
        const std::size_t at = longer.find(shorter);
        if (at != Text::npos) {
            // The shorter text sits whole inside the longer one, so only the text around it is an
            // edit. For "b" and "abc" this gives insert "a", equal "b", insert "c".
            const Kind outer = aLonger ? Kind::remove : Kind::insert;
            return {{outer, longer.substr(0, at)}, {Kind::equal, shorter},
                {outer, longer.substr(at + shorter.size())}};
        }
        // A single code point that the longer text doesn't contain leaves nothing to match. It
        // also means that bisect() gets at least 2 code points on each side, so maxD is at least 2
        // and the slot offset + 1 seeded there exists.
        if (shorter.size() == 1)
            return {{Kind::remove, a}, {Kind::insert, b}};
        return bisect(a, b);
    }

    // The middle snake of the shortest edit path, found from both ends at once.
    Parts bisect(const Text &a, const Text &b)
    {
        const long n = long(a.size());
        const long m = long(b.size());
        const long maxD = (n + m + 1) / 2;
        const long offset = maxD;
        const long length = 2 * maxD;
        // v1 holds, for each diagonal k = x - y, the furthest x reached from the start, at index
        // offset + k; v2 does the same counted back from the ends. -1 marks a diagonal not reached
        // yet.
        std::vector<long> v1(std::size_t(length), -1);
        std::vector<long> v2(std::size_t(length), -1);
        // Seeds the first round: with d = 0 and k = 0 the search reads the slot of k + 1 and so
        // starts at x = 0.
        v1[std::size_t(offset + 1)] = 0;
        v2[std::size_t(offset + 1)] = 0;
        const long delta = n - m;
        // The length of an edit path is odd exactly when delta is. An odd path is therefore
        // completed by a forward step and an even one by a backward step, and only that direction
        // has to look for the meeting.
        const bool front = delta % 2 != 0;
        // Diagonals that have run off an edge of the grid are left out of the later rounds by
        // these four margins.
        long k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (long d = 0; d < maxD; ++d) {
            if (expired())
                break;
            for (long k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const long k1Offset = offset + k1;
                long x1;
                // Steps from the neighbour that got further: from k + 1 by an insertion, which
                // keeps x, or from k - 1 by a removal, which adds 1 to x. At the two outer
                // diagonals only one neighbour belongs to the previous round.
                if (k1 == -d || (k1 != d && v1[std::size_t(k1Offset - 1)] < v1[std::size_t(k1Offset + 1)]))
                    x1 = v1[std::size_t(k1Offset + 1)];
                else
                    x1 = v1[std::size_t(k1Offset - 1)] + 1;
                long y1 = x1 - k1;
                while (x1 < n && y1 < m && a[std::size_t(x1)] == b[std::size_t(y1)]) {
                    ++x1;
                    ++y1;
                }
                v1[std::size_t(k1Offset)] = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    // The same diagonal in the backward numbering is delta - k1. It may lie
                    // outside the array, hence the range check before the read.
                    const long k2Offset = offset + delta - k1;
                    if (k2Offset >= 0 && k2Offset < length && v2[std::size_t(k2Offset)] != -1) {
                        // v2 counts from the end of a, so it is turned into a position from the
                        // start before the two are compared.
                        const long x2 = n - v2[std::size_t(k2Offset)];
                        if (x1 >= x2)
                            return split(a, b, x1, y1);
                    }
                }
            }
            for (long k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const long k2Offset = offset + k2;
                long x2;
                if (k2 == -d || (k2 != d && v2[std::size_t(k2Offset - 1)] < v2[std::size_t(k2Offset + 1)]))
                    x2 = v2[std::size_t(k2Offset + 1)];
                else
                    x2 = v2[std::size_t(k2Offset - 1)] + 1;
                long y2 = x2 - k2;
                while (x2 < n && y2 < m && a[std::size_t(n - x2 - 1)] == b[std::size_t(m - y2 - 1)]) {
                    ++x2;
                    ++y2;
                }
                v2[std::size_t(k2Offset)] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const long k1Offset = offset + delta - k2;
                    if (k1Offset >= 0 && k1Offset < length && v1[std::size_t(k1Offset)] != -1) {
                        const long x1 = v1[std::size_t(k1Offset)];
                        // This is x1 - k1, since k1Offset is offset + k1.
                        const long y1 = offset + x1 - k1Offset;
                        if (x1 >= n - x2)
                            return split(a, b, x1, y1);
                    }
                }
            }
        }
        // Reached when time runs out, or when the two searches never meet because nothing matches,
        // as with "ab" and "cd".
        return {{Kind::remove, a}, {Kind::insert, b}};
    }

    Parts split(const Text &a, const Text &b, long x, long y)
    {
        // Each half goes back through diff(), which strips its new common ends. "cat" and "map"
        // meet at x = 2, y = 2: "ca" and "ma" give remove "c", insert "m", equal "a", then "t" and
        // "p" give remove "t", insert "p".
        Parts parts = diff(a.substr(0, std::size_t(x)), b.substr(0, std::size_t(y)));
        append(parts, diff(a.substr(std::size_t(x)), b.substr(std::size_t(y))));
        return parts;
    }

    QElapsedTimer _timer;
    qint64 _limit;
};

// Joins runs of one kind, moves the common ends of a removal and an insertion into the equal runs
// around them, and slides a lone edit over an equal run it repeats, until nothing changes.
void merge(Parts &parts)
{
    bool changed = true;
    while (changed) {
        changed = false;
        Parts out;
        Text removed;
        Text inserted;
        // Closes the edits gathered since the last equal run, writing one removal before one
        // insertion whatever order they came in. With removed "abxd", inserted "abyd" and next
        // "e", it writes equal "ab", remove "x", insert "y", equal "de".
        auto flush = [&](const Text *next) {
            Text tail;
            if (!removed.empty() && !inserted.empty()) {
                const std::size_t prefix = commonPrefix(removed, inserted);
                if (prefix > 0) {
                    if (!out.empty() && out.back().kind == Kind::equal)
                        out.back().text += inserted.substr(0, prefix);
                    else
                        out.push_back({Kind::equal, inserted.substr(0, prefix)});
                    removed.erase(0, prefix);
                    inserted.erase(0, prefix);
                }
                // Taken after the prefix has been erased, so the two never share a character.
                const std::size_t suffix = commonSuffix(removed, inserted);
                if (suffix > 0) {
                    tail = inserted.substr(inserted.size() - suffix);
                    removed.resize(removed.size() - suffix);
                    inserted.resize(inserted.size() - suffix);
                }
            }
            if (!removed.empty())
                out.push_back({Kind::remove, removed});
            if (!inserted.empty())
                out.push_back({Kind::insert, inserted});
            removed.clear();
            inserted.clear();
            Text equal = tail + (next ? *next : Text());
            if (equal.empty())
                return;
            if (!out.empty() && out.back().kind == Kind::equal)
                out.back().text += equal;
            else
                out.push_back({Kind::equal, equal});
        };
        for (const Part &part : parts) {
            if (part.kind == Kind::remove)
                removed += part.text;
            else if (part.kind == Kind::insert)
                inserted += part.text;
            else
                flush(&part.text);
        }
        flush(nullptr);
        // A single edit between two equal runs slides left or right when that joins the equal runs:
        // "A<ins>BA</ins>C" becomes "<ins>AB</ins>AC".
        for (std::size_t i = 1; i + 1 < out.size(); ++i) {
            Part &before = out[i - 1];
            Part &edit = out[i];
            Part &after = out[i + 1];
            if (before.kind != Kind::equal || after.kind != Kind::equal || edit.kind == Kind::equal)
                continue;
            // A reference to the edit's own text: each new text below is built in full from the
            // old one before it is assigned.
            const Text &e = edit.text;
            if (e.size() >= before.text.size()
                && e.compare(e.size() - before.text.size(), Text::npos, before.text) == 0) {
                edit.text = before.text + e.substr(0, e.size() - before.text.size());
                after.text = before.text + after.text;
                // The erase invalidates the references above, so the scan stops here and the outer
                // loop starts again. Each slide removes one equal run, so the slides come to an
                // end.
                out.erase(out.begin() + long(i - 1));
                changed = true;
                break;
            }
            // The slide the other way: "A<ins>CB</ins>C" becomes "AC<ins>BC</ins>".
            if (e.size() >= after.text.size() && e.compare(0, after.text.size(), after.text) == 0) {
                before.text += after.text;
                edit.text = e.substr(after.text.size()) + after.text;
                out.erase(out.begin() + long(i + 1));
                changed = true;
                break;
            }
        }
        parts = std::move(out);
    }
}

// Removes the equal runs no longer than the edits on both their sides, turning them into a removal
// and an insertion of the same text, then merges.
void semantic(Parts &parts)
{
    bool changed = false;
    // Indexes of the equal runs still standing, used to step back. The counters ending in 1
    // measure the edits before the last equal run, those ending in 2 the edits after it.
    std::vector<long> equalities;
    std::optional<Text> lastEquality;
    std::size_t inserted1 = 0, removed1 = 0, inserted2 = 0, removed2 = 0;
    long i = 0;
    while (i < long(parts.size())) {
        Part &part = parts[std::size_t(i)];
        if (part.kind == Kind::equal) {
            equalities.push_back(i);
            inserted1 = inserted2;
            removed1 = removed2;
            inserted2 = 0;
            removed2 = 0;
            lastEquality = part.text;
        } else {
            (part.kind == Kind::insert ? inserted2 : removed2) += part.text.size();
            // The larger of removal and insertion counts on each side, not their sum. In the runs
            // of "cat" and "map" the equal "a" has length 1 against 1 on both sides, so it
            // dissolves and the merge leaves remove "cat", insert "map".
            if (lastEquality && lastEquality->size() <= std::max(inserted1, removed1)
                && lastEquality->size() <= std::max(inserted2, removed2)) {
                const long at = equalities.back();
                parts.insert(parts.begin() + at, Part {Kind::remove, *lastEquality});
                parts[std::size_t(at + 1)].kind = Kind::insert;
                equalities.pop_back();
                // The equal run before this one now borders a larger edit, so it is dropped from
                // the list too and read again. The scan resumes after the run before that, or at
                // the start when there is none.
                if (!equalities.empty())
                    equalities.pop_back();
                i = equalities.empty() ? -1 : equalities.back();
                inserted1 = removed1 = inserted2 = removed2 = 0;
                lastEquality.reset();
                changed = true;
            }
        }
        ++i;
    }
    if (changed)
        merge(parts);
}

Parts fromList(const QList<TextDiffPart> &list)
{
    Parts parts;
    parts.reserve(std::size_t(list.size()));
    for (const TextDiffPart &part : list)
        parts.push_back({part.kind, toText(part.text)});
    return parts;
}

QList<TextDiffPart> toList(const Parts &parts)
{
    QList<TextDiffPart> list;
    list.reserve(qsizetype(parts.size()));
    for (const Part &part : parts) {
        if (!part.text.empty())
            list.append({part.kind, textOf(part.text)});
    }
    return list;
}

} // namespace

QList<TextDiffPart> TextDiff::compute(
    const QString &before, const QString &after, std::chrono::milliseconds limit)
{
    Differ differ(limit);
    Parts parts = differ.diff(toText(before), toText(after));
    // The halves of a split can end and begin with the same kind. Joining them first lets
    // semantic() weigh whole runs.
    merge(parts);
    semantic(parts);
    return toList(parts);
}

// Merging happens here only if some equal run was dissolved; otherwise neighbouring runs of one
// kind stay separate.
void TextDiff::cleanupSemantic(QList<TextDiffPart> &list)
{
    Parts parts = fromList(list);
    semantic(parts);
    list = toList(parts);
}

void TextDiff::cleanupMerge(QList<TextDiffPart> &list)
{
    Parts parts = fromList(list);
    merge(parts);
    list = toList(parts);
}
