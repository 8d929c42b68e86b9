#include "util/text_diff.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Op = TextDiffPart::Op;
using Text = std::u32string;

struct Part
{
    Op op;
    Text text;
};
using Parts = std::vector<Part>;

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
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

Parts diffMain(const Text &a, const Text &b, Clock::time_point deadline);

Parts bisectSplit(const Text &a, const Text &b, std::size_t x, std::size_t y, Clock::time_point deadline)
{
    Parts parts = diffMain(a.substr(0, x), b.substr(0, y), deadline);
    Parts rest = diffMain(a.substr(x), b.substr(y), deadline);
    parts.insert(parts.end(), rest.begin(), rest.end());
    return parts;
}

// The middle snake of the shortest edit script (Myers), searched from both ends in linear space.
Parts bisect(const Text &a, const Text &b, Clock::time_point deadline)
{
    const long n = static_cast<long>(a.size());
    const long m = static_cast<long>(b.size());
    const long maxD = (n + m + 1) / 2;
    const long offset = maxD;
    const long length = 2 * maxD;
    std::vector<long> v1(length, -1);
    std::vector<long> v2(length, -1);
    v1[offset + 1] = 0;
    v2[offset + 1] = 0;
    const long delta = n - m;
    // With an odd difference the forward path meets the reverse one.
    const bool front = delta % 2 != 0;
    long k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    for (long d = 0; d < maxD; ++d) {
        if (Clock::now() > deadline)
            break;
        for (long k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
            const long k1Offset = offset + k1;
            long x1;
            if (k1 == -d || (k1 != d && v1[k1Offset - 1] < v1[k1Offset + 1]))
                x1 = v1[k1Offset + 1];
            else
                x1 = v1[k1Offset - 1] + 1;
            long y1 = x1 - k1;
            while (x1 < n && y1 < m && a[x1] == b[y1]) {
                ++x1;
                ++y1;
            }
            v1[k1Offset] = x1;
            if (x1 > n) {
                k1end += 2;
            } else if (y1 > m) {
                k1start += 2;
            } else if (front) {
                const long k2Offset = offset + delta - k1;
                if (k2Offset >= 0 && k2Offset < length && v2[k2Offset] != -1) {
                    const long x2 = n - v2[k2Offset];
                    if (x1 >= x2)
                        return bisectSplit(a, b, x1, y1, deadline);
                }
            }
        }
        for (long k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
            const long k2Offset = offset + k2;
            long x2;
            if (k2 == -d || (k2 != d && v2[k2Offset - 1] < v2[k2Offset + 1]))
                x2 = v2[k2Offset + 1];
            else
                x2 = v2[k2Offset - 1] + 1;
            long y2 = x2 - k2;
            while (x2 < n && y2 < m && a[n - x2 - 1] == b[m - y2 - 1]) {
                ++x2;
                ++y2;
            }
            v2[k2Offset] = x2;
            if (x2 > n) {
                k2end += 2;
            } else if (y2 > m) {
                k2start += 2;
            } else if (!front) {
                const long k1Offset = offset + delta - k2;
                if (k1Offset >= 0 && k1Offset < length && v1[k1Offset] != -1) {
                    const long x1 = v1[k1Offset];
                    const long y1 = offset + x1 - k1Offset;
                    if (x1 >= n - x2)
                        return bisectSplit(a, b, x1, y1, deadline);
                }
            }
        }
    }
    // Out of time, or no common character at all.
    return {{Op::remove, a}, {Op::insert, b}};
}

Parts diffCompute(const Text &a, const Text &b, Clock::time_point deadline)
{
    if (a.empty())
        return {{Op::insert, b}};
    if (b.empty())
        return {{Op::remove, a}};
    const bool aLonger = a.size() > b.size();
    const Text &longer = aLonger ? a : b;
    const Text &shorter = aLonger ? b : a;
    const std::size_t at = longer.find(shorter);
    if (at != Text::npos) {
        const Op op = aLonger ? Op::remove : Op::insert;
        return {{op, longer.substr(0, at)}, {Op::equal, shorter}, {op, longer.substr(at + shorter.size())}};
    }
    if (shorter.size() == 1)
        return {{Op::remove, a}, {Op::insert, b}};
    return bisect(a, b, deadline);
}

Parts diffMain(const Text &a, const Text &b, Clock::time_point deadline)
{
    if (a == b) {
        if (a.empty())
            return {};
        return {{Op::equal, a}};
    }
    const std::size_t prefix = commonPrefix(a, b);
    const Text aRest = a.substr(prefix);
    const Text bRest = b.substr(prefix);
    const std::size_t suffix = commonSuffix(aRest, bRest);
    const Text aMiddle = aRest.substr(0, aRest.size() - suffix);
    const Text bMiddle = bRest.substr(0, bRest.size() - suffix);
    Parts parts;
    if (prefix > 0)
        parts.push_back({Op::equal, a.substr(0, prefix)});
    Parts middle = diffCompute(aMiddle, bMiddle, deadline);
    parts.insert(parts.end(), middle.begin(), middle.end());
    if (suffix > 0)
        parts.push_back({Op::equal, aRest.substr(aRest.size() - suffix)});
    return parts;
}

// The common start of two texts in code units, never ending inside a surrogate pair.
qsizetype prefixOf(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    return i;
}

// The common end of two texts in code units, never starting inside a surrogate pair.
qsizetype suffixOf(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    if (i > 0 && a[a.size() - i].isLowSurrogate())
        --i;
    return i;
}

} // namespace

QList<TextDiffPart> TextDiff::compute(const QString &from, const QString &to, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const QList<uint> fromUcs = from.toUcs4();
    const QList<uint> toUcs = to.toUcs4();
    const Text a(fromUcs.begin(), fromUcs.end());
    const Text b(toUcs.begin(), toUcs.end());
    QList<TextDiffPart> parts;
    for (const Part &part : diffMain(a, b, deadline)) {
        if (!part.text.empty())
            parts.append(
                {part.op, QString::fromUcs4(part.text.data(), static_cast<qsizetype>(part.text.size()))});
    }
    cleanupMerge(parts);
    return parts;
}

void TextDiff::cleanupSemantic(QList<TextDiffPart> &parts)
{
    bool changes = false;
    QList<qsizetype> equalities;
    std::optional<QString> lastEquality;
    qsizetype insertedBefore = 0, removedBefore = 0, insertedAfter = 0, removedAfter = 0;
    qsizetype pointer = 0;
    while (pointer < parts.size()) {
        if (parts[pointer].op == Op::equal) {
            equalities.append(pointer);
            insertedBefore = insertedAfter;
            removedBefore = removedAfter;
            insertedAfter = 0;
            removedAfter = 0;
            lastEquality = parts[pointer].text;
        } else {
            if (parts[pointer].op == Op::insert)
                insertedAfter += parts[pointer].text.size();
            else
                removedAfter += parts[pointer].text.size();
            if (lastEquality && lastEquality->size() <= std::max(insertedBefore, removedBefore)
                && lastEquality->size() <= std::max(insertedAfter, removedAfter)) {
                // The equality becomes a removal followed by an insertion of the same text.
                const qsizetype at = equalities.takeLast();
                parts.insert(at, {Op::remove, *lastEquality});
                parts[at + 1].op = Op::insert;
                if (!equalities.isEmpty())
                    equalities.removeLast();
                pointer = equalities.isEmpty() ? -1 : equalities.last();
                insertedBefore = removedBefore = insertedAfter = removedAfter = 0;
                lastEquality.reset();
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes)
        cleanupMerge(parts);
}

void TextDiff::cleanupMerge(QList<TextDiffPart> &parts)
{
    parts.append({Op::equal, QString()});
    qsizetype pointer = 0;
    qsizetype removedCount = 0;
    qsizetype insertedCount = 0;
    QString removed;
    QString inserted;
    while (pointer < parts.size()) {
        switch (parts[pointer].op) {
        case Op::insert:
            ++insertedCount;
            inserted += parts[pointer].text;
            ++pointer;
            break;
        case Op::remove:
            ++removedCount;
            removed += parts[pointer].text;
            ++pointer;
            break;
        case Op::equal:
            if (removedCount + insertedCount > 0) {
                if (removedCount > 0 && insertedCount > 0) {
                    // Text both edits start with belongs to the equality before them.
                    const qsizetype prefix = prefixOf(inserted, removed);
                    if (prefix > 0) {
                        const qsizetype before = pointer - removedCount - insertedCount - 1;
                        if (before >= 0 && parts[before].op == Op::equal) {
                            parts[before].text += inserted.left(prefix);
                        } else {
                            parts.insert(0, {Op::equal, inserted.left(prefix)});
                            ++pointer;
                        }
                        inserted = inserted.mid(prefix);
                        removed = removed.mid(prefix);
                    }
                    const qsizetype suffix = suffixOf(inserted, removed);
                    if (suffix > 0) {
                        parts[pointer].text = inserted.right(suffix) + parts[pointer].text;
                        inserted.chop(suffix);
                        removed.chop(suffix);
                    }
                }
                pointer -= removedCount + insertedCount;
                parts.remove(pointer, removedCount + insertedCount);
                if (!removed.isEmpty()) {
                    parts.insert(pointer, {Op::remove, removed});
                    ++pointer;
                }
                if (!inserted.isEmpty()) {
                    parts.insert(pointer, {Op::insert, inserted});
                    ++pointer;
                }
                ++pointer;
            } else if (pointer != 0 && parts[pointer - 1].op == Op::equal) {
                parts[pointer - 1].text += parts[pointer].text;
                parts.removeAt(pointer);
            } else {
                ++pointer;
            }
            insertedCount = 0;
            removedCount = 0;
            removed.clear();
            inserted.clear();
            break;
        }
    }
    parts.removeIf([](const TextDiffPart &part) { return part.text.isEmpty(); });
    // Two equalities may meet once an empty edit between them is gone.
    for (qsizetype i = parts.size() - 1; i > 0; --i) {
        if (parts[i].op == Op::equal && parts[i - 1].op == Op::equal) {
            parts[i - 1].text += parts[i].text;
            parts.removeAt(i);
        }
    }
}
