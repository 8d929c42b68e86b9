/*
 * Finds the one stretch in which two texts differ by trimming their common start and then their
 * common end; it also applies and checks such changes.
 */
#include "text_change.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kBlock = 64;

bool sameBlock(const QChar *a, const QChar *b, qsizetype n)
{
    return std::memcmp(a, b, size_t(n) * sizeof(QChar)) == 0;
}

} // namespace

TextChange TextChange::between(QStringView before, QStringView after)
{
    const qsizetype nb = before.size();
    const qsizetype na = after.size();
    // Two views of the same buffer need no comparison; the empty change is placed at the end.
    if (nb == na && before.data() == after.data())
        return {int(nb), int(nb), int(na)};
    const QChar *b = before.data();
    const QChar *a = after.data();
    const qsizetype common = std::min(nb, na);
    qsizetype prefix = 0;
    while (prefix + kBlock <= common && sameBlock(b + prefix, a + prefix, kBlock))
        prefix += kBlock;
    while (prefix < common && b[prefix] == a[prefix])
        ++prefix;
    // The suffix may not reach into the prefix. For "aa" and "aaa" the prefix is 2 and the limit
    // 0, giving {2, 2, 3}; unlimited, oldEnd would fall to 0, before start.
    const qsizetype limit = common - prefix;
    qsizetype suffix = 0;
    while (suffix + kBlock <= limit && sameBlock(b + nb - suffix - kBlock, a + na - suffix - kBlock, kBlock))
        suffix += kBlock;
    while (suffix < limit && b[nb - 1 - suffix] == a[na - 1 - suffix])
        ++suffix;
    return {int(prefix), int(nb - suffix), int(na - suffix)};
}

QString TextChange::replaced(QStringView text, int from, int to, QStringView input)
{
    QString out;
    out.reserve(text.size() - (to - from) + input.size());
    out.append(text.left(from)).append(input).append(text.mid(to));
    return out;
}

bool TextChange::describes(QStringView before, QStringView after) const
{
    // The bounds are tested first, so the slices compared afterwards lie within both texts.
    return 0 <= start && start <= oldEnd && start <= newEnd && oldEnd <= before.size()
        && newEnd <= after.size() && before.size() - oldEnd == after.size() - newEnd
        && before.left(start) == after.left(start) && before.mid(oldEnd) == after.mid(newEnd);
}
