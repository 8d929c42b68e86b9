/*
 * Builds and applies binary patches that turn old data into new data. The making side sorts the
 * suffixes of the old data, finds where stretches of the new data nearly repeat it, and records
 * them as control triples, byte differences and literal bytes. The applying side walks the triples
 * in the same order, adding old bytes to the differences and copying the literals. Both sides must
 * agree on the header layout, the meaning of a triple and the integer coding. Applying also reuses
 * two inflate buffers that belong to the thread.
 */
#include "util/bsdiff/bsdiff.h"

#include "util/bsdiff/bsdiff_exception.h"
#include "util/bsdiff/gzip_block.h"
#include "util/bsdiff/gzip_stream.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <divsufsort.h>
#include <vector>

namespace {

// The array ends in a zero byte that is not part of the format, so copies and comparisons name 8
// bytes instead of its size.
constexpr char magic[] = "BZDIFF40";
constexpr qint64 headerSize = 32;
constexpr qint64 tripleSize = 24;
// Bounds the old position a patch can seek to, so that negating it, adding a run length or
// subtracting it from the old size stays within qint64.
constexpr qint64 oldPositionLimit = qint64(1) << 62;
// A thread keeps its inflated diff and extra blocks up to this size for the next patch: a package
// rebuilds thousands of values, and fresh buffers have their pages faulted in again each time.
constexpr qsizetype patchScratchKept = 256 * 1024;

using Byte = unsigned char;

// Highest byte first: 258 becomes six zero bytes, then 1 and 2. A negative value is written in
// two's complement, so -1 is eight 0xFF bytes.
void putInt64(Byte *out, qint64 value)
{
    const auto bits = quint64(value);
    for (int i = 0; i < 8; ++i) {
        out[i] = Byte(bits >> (56 - 8 * i));
    }
}

qint64 getInt64(const Byte *in)
{
    // Gathered as unsigned so that the shifts never touch a sign bit; the cast at the end brings
    // negative values back.
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = (bits << 8) | in[i];
    }
    return qint64(bits);
}

// Suffix array of the old data with the empty suffix first: n + 1 entries.
std::vector<saidx_t> suffixArray(const Byte *old, qint64 n)
{
    std::vector<saidx_t> sa(size_t(n) + 1);
    sa[0] = saidx_t(n);
    // The sorter does not list the empty suffix, so its output starts at entry 1. Offsets fit its
    // 32-bit index type because bsdiff refuses data above bsdiffMaxSize first.
    if (n > 0 && divsufsort(old, sa.data() + 1, saidx_t(n)) != 0) {
        throw BsdiffException(QStringLiteral("suffix sort failed"));
    }
    return sa;
}

// Counts equal leading bytes, eight at a time while both sides have eight left. With 13 equal
// bytes, one word step reaches 8 and the byte loop adds the other 5; it also finds the exact place
// inside a word that differs.
qint64 matchLength(const Byte *a, qint64 aSize, const Byte *b, qint64 bSize)
{
    const qint64 limit = std::min(aSize, bSize);
    qint64 i = 0;
    while (i + 8 <= limit) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            break;
        }
        i += 8;
    }
    while (i < limit && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// Holds bare pointers into the caller's arrays, which must outlive it. The suffix array is built
// once in the constructor and then serves every search.
class Differ
{
public:
    Differ(const Byte *old, qint64 oldSize, const Byte *now, qint64 newSize)
        : _old(old)
        , _oldSize(oldSize)
        , _new(now)
        , _newSize(newSize)
        , _sa(suffixArray(old, oldSize))
    { }

    QByteArray run();

private:
    qint64 search(qint64 scan, qint64 &pos) const;
    // Only the old index is checked, since an offset can carry it outside the old data; the caller
    // must keep the new index in range.
    bool same(qint64 oldIndex, qint64 newIndex) const
    {
        return oldIndex >= 0 && oldIndex < _oldSize && _old[oldIndex] == _new[newIndex];
    }

    const Byte *_old;
    qint64 _oldSize;
    const Byte *_new;
    qint64 _newSize;
    std::vector<saidx_t> _sa;
};

// Halves the sorted suffixes until two neighbours enclose the target, then measures both and
// returns the longer match, with its old offset in pos. With empty old data both ends stay at
// entry 0 and the length is 0.
qint64 Differ::search(qint64 scan, qint64 &pos) const
{
    const Byte *target = _new + scan;
    const qint64 targetSize = _newSize - scan;
    qint64 st = 0;
    qint64 en = _oldSize;
    while (en - st > 1) {
        const qint64 x = st + (en - st) / 2;
        const qint64 at = _sa[size_t(x)];
        const qint64 len = std::min(_oldSize - at, targetSize);
        // Only the length both sides have is compared; a tie moves the upper end down.
        if (std::memcmp(_old + at, target, size_t(len)) < 0) {
            st = x;
        } else {
            en = x;
        }
    }
    const qint64 atSt = _sa[size_t(st)];
    const qint64 atEn = _sa[size_t(en)];
    const qint64 x = matchLength(_old + atSt, _oldSize - atSt, target, targetSize);
    const qint64 y = matchLength(_old + atEn, _oldSize - atEn, target, targetSize);
    if (x > y) {
        pos = atSt;
        return x;
    }
    pos = atEn;
    return y;
}

// Each pass of the outer loop looks for a match worth switching to, then settles the stretch
// between the previous match and this one. lastScan and lastPos mark where the unsettled new and
// old data begin.
QByteArray Differ::run()
{
    // Run lengths over all triples add up to the new size, so neither block can outgrow this; the
    // extra byte keeps the buffers non-empty for empty new data.
    std::vector<Byte> diffBlock(size_t(_newSize) + 1);
    std::vector<Byte> extraBlock(size_t(_newSize) + 1);
    std::vector<Byte> control;
    qint64 diffLength = 0;
    qint64 extraLength = 0;

    qint64 scan = 0;
    qint64 len = 0;
    qint64 pos = 0;
    qint64 lastScan = 0;
    qint64 lastPos = 0;
    qint64 lastOffset = 0;
    while (scan < _newSize) {
        qint64 oldScore = 0;
        scan += len;
        for (qint64 scsc = scan; scan < _newSize; ++scan) {
            // oldScore counts the bytes of the current match that the previous alignment would
            // also get right. scsc only moves forward, so no byte is counted twice as the window
            // slides.
            len = search(scan, pos);
            for (; scsc < scan + len; ++scsc) {
                if (same(scsc + lastOffset, scsc)) {
                    ++oldScore;
                }
            }
            // Stops when the old alignment does equally well, or when the new match beats it by
            // more than 8 bytes: length 20 against a score of 11 stops, against 12 it goes on.
            if ((len == oldScore && len != 0) || len > oldScore + 8) {
                break;
            }
            // The byte at scan is about to leave the window, so its share of the score goes too.
            if (same(scan + lastOffset, scan)) {
                --oldScore;
            }
        }
        // The previous alignment already covers this match, so no triple is written and the next
        // pass skips past it by len.
        if (len == oldScore && scan != _newSize) {
            continue;
        }

        qint64 lenF = 0;
        {
            qint64 s = 0;
            qint64 best = 0;
            for (qint64 i = 0; lastScan + i < scan && lastPos + i < _oldSize;) {
                if (_old[lastPos + i] == _new[lastScan + i]) {
                    ++s;
                }
                ++i;
                // Extends the previous match forward while matches outweigh mismatches, keeping
                // the length with the best 2 * s - i. For match, match, mismatch, match, match the
                // scores are 1, 2, 1, 2, 3, so lenF ends at 5; without the last byte it would stay
                // 2.
                if (s * 2 - i > best * 2 - lenF) {
                    best = s;
                    lenF = i;
                }
            }
        }
        qint64 lenB = 0;
        // Extends the new match backward by the same score. At the end of the new data there is no
        // following match to extend.
        if (scan < _newSize) {
            qint64 s = 0;
            qint64 best = 0;
            for (qint64 i = 1; scan >= lastScan + i && pos >= i; ++i) {
                if (_old[pos - i] == _new[scan - i]) {
                    ++s;
                }
                if (s * 2 - i > best * 2 - lenB) {
                    best = s;
                    lenB = i;
                }
            }
        }
        // Both extensions may claim the same new bytes. The split goes where the forward side
        // gains most over the backward side: with an overlap of 10 and lenS of 4, lenF loses 6 and
        // lenB loses 4, and the two then meet exactly.
        if (lastScan + lenF > scan - lenB) {
            const qint64 overlap = (lastScan + lenF) - (scan - lenB);
            qint64 s = 0;
            qint64 best = 0;
            qint64 lenS = 0;
            for (qint64 i = 0; i < overlap; ++i) {
                if (_new[lastScan + lenF - overlap + i] == _old[lastPos + lenF - overlap + i]) {
                    ++s;
                }
                if (_new[scan - lenB + i] == _old[pos - lenB + i]) {
                    --s;
                }
                if (s > best) {
                    best = s;
                    lenS = i + 1;
                }
            }
            lenF += lenS - overlap;
            lenB -= lenS;
        }

        for (qint64 i = 0; i < lenF; ++i) {
            // The difference wraps modulo 256: new 3 minus old 250 gives 9, and bspatch gets 3
            // back from 250 + 9.
            diffBlock[size_t(diffLength + i)] = Byte(_new[lastScan + i] - _old[lastPos + i]);
        }
        const qint64 extra = (scan - lenB) - (lastScan + lenF);
        if (extra > 0) {
            std::memcpy(extraBlock.data() + extraLength, _new + lastScan + lenF, size_t(extra));
        }
        diffLength += lenF;
        extraLength += extra;

        Byte triple[tripleSize];
        putInt64(triple, lenF);
        putInt64(triple + 8, extra);
        // The seek runs from the end of this diff run to the start of the next one in the old
        // data, and is negative when the next match lies earlier.
        putInt64(triple + 16, (pos - lenB) - (lastPos + lenF));
        control.insert(control.end(), triple, triple + tripleSize);

        // The next stretch starts at the backward extension, so those bytes go into the next
        // triple's diff run.
        lastScan = scan - lenB;
        lastPos = pos - lenB;
        lastOffset = pos - scan;
    }

    const QByteArray controlZ
        = GzipBlock::compress(reinterpret_cast<const char *>(control.data()), qint64(control.size()));
    const QByteArray diffZ
        = GzipBlock::compress(reinterpret_cast<const char *>(diffBlock.data()), diffLength);
    const QByteArray extraZ
        = GzipBlock::compress(reinterpret_cast<const char *>(extraBlock.data()), extraLength);

    // The header stores no length for the extra block: it is whatever follows the diff block, so
    // it must come last.
    QByteArray patch;
    patch.reserve(headerSize + controlZ.size() + diffZ.size() + extraZ.size());
    Byte header[headerSize];
    std::memcpy(header, magic, 8);
    putInt64(header + 8, controlZ.size());
    putInt64(header + 16, diffZ.size());
    putInt64(header + 24, _newSize);
    patch.append(reinterpret_cast<const char *>(header), headerSize);
    patch.append(controlZ);
    patch.append(diffZ);
    patch.append(extraZ);
    return patch;
}

void checkSize(qint64 size, const char *what)
{
    if (size > bsdiffMaxSize) {
        throw BsdiffException(
            QStringLiteral("%1 data too large: %2 bytes").arg(QLatin1String(what)).arg(size));
    }
}

} // namespace

QByteArray bsdiff(const QByteArray &oldData, const QByteArray &newData)
{
    checkSize(oldData.size(), "old");
    checkSize(newData.size(), "new");
    Differ differ(reinterpret_cast<const Byte *>(oldData.constData()), oldData.size(),
        reinterpret_cast<const Byte *>(newData.constData()), newData.size());
    return differ.run();
}

bool isBsdiffPatch(const QByteArray &bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.constData(), magic, 8) == 0;
}

std::optional<qint64> bspatchClaimedSize(const QByteArray &patch)
{
    // The size field sits in the last 8 header bytes, so a shorter patch has none to read.
    if (patch.size() < headerSize || !isBsdiffPatch(patch))
        return std::nullopt;
    const qint64 claimed = getInt64(reinterpret_cast<const Byte *>(patch.constData()) + 24);
    return claimed < 0 || claimed > bsdiffMaxSize ? bsdiffMaxSize : claimed;
}

QByteArray bspatch(const QByteArray &oldData, const QByteArray &patch)
{
    const auto *p = reinterpret_cast<const Byte *>(patch.constData());
    const qint64 patchSize = patch.size();
    if (patchSize < 8 || std::memcmp(p, magic, 8) != 0) {
        throw BsdiffException(QStringLiteral("Invalid magic"));
    }
    if (patchSize < headerSize) {
        throw BsdiffException(QStringLiteral("patch header truncated"));
    }
    const qint64 controlLength = getInt64(p + 8);
    const qint64 diffLength = getInt64(p + 16);
    const qint64 newSize = getInt64(p + 24);
    if (controlLength < 0 || diffLength < 0 || newSize < 0) {
        throw BsdiffException(QStringLiteral("negative length in patch header"));
    }
    if (newSize > bsdiffMaxSize) {
        throw BsdiffException(QStringLiteral("patch claims %1 bytes of new data").arg(newSize));
    }
    // Written as subtractions because adding two huge claimed lengths could overflow. In a
    // 100-byte patch with a 40-byte control block, the diff block may have at most 28 bytes. The
    // negative check above has to come first.
    if (controlLength > patchSize - headerSize || diffLength > patchSize - headerSize - controlLength) {
        throw BsdiffException(QStringLiteral("patch block outside the patch"));
    }
    const char *blocks = patch.constData() + headerSize;
    // Every block is inflated and checked before anything is returned, an empty result included.
    // Each new byte comes from exactly one diff or extra byte, so the two blocks together hold no
    // more than the new data; they are refused before the new data is allocated.
    thread_local QByteArray diffScratch;
    thread_local QByteArray extraScratch;
    // Runs on a throw as well, so a failed patch does not leave an oversized buffer with the
    // thread.
    const auto release = qScopeGuard([] {
        for (QByteArray *scratch : {&diffScratch, &extraScratch}) {
            if (scratch->size() > patchScratchKept)
                *scratch = QByteArray();
        }
    });
    // The returned lengths must be used from here on, not the scratch sizes: a reused buffer can
    // be longer and hold bytes of an earlier patch.
    const qint64 diffSize
        = GzipBlock::decompressInto(blocks + controlLength, diffLength, newSize, diffScratch);
    const qint64 extraSize = GzipBlock::decompressInto(blocks + controlLength + diffLength,
        patchSize - headerSize - controlLength - diffLength, newSize - diffSize, extraScratch);
    // The two limits already keep the sum from exceeding newSize, so past this check it is equal.
    if (newSize > diffSize + extraSize) {
        throw BsdiffException(QStringLiteral("patch blocks shorter than the new data"));
    }
    // The control block is read as it is applied: an honest patch has at most one triple per new
    // byte plus the first, and nothing more is ever inflated.
    GzipStream control(blocks, controlLength, tripleSize * (newSize + 1));
    // Left unfilled: the loop below writes every byte of it, one diff or extra run after another,
    // or throws.
    QByteArray out(qsizetype(newSize), Qt::Uninitialized);

    auto *target = reinterpret_cast<Byte *>(out.data());
    const auto *old = reinterpret_cast<const Byte *>(oldData.constData());
    const qint64 oldSize = oldData.size();
    const auto *diffBytes = reinterpret_cast<const Byte *>(diffScratch.constData());
    qint64 newPos = 0;
    qint64 oldPos = 0;
    qint64 diffPos = 0;
    qint64 extraPos = 0;
    // Triples are inflated a few hundred at a time into a buffer on the stack, left unfilled: only
    // the bytes inflated into it are read.
    Byte triples[tripleSize * 256];
    constexpr qint64 tripleRoom = sizeof triples;
    qint64 triplesHeld = 0;
    qint64 triplePos = 0;
    while (newPos < newSize) {
        // True on the first round too, when nothing is held. A leftover part of a triple moves to
        // the front before more is read behind it.
        if (triplePos + tripleSize > triplesHeld) {
            const qint64 kept = triplesHeld - triplePos;
            std::memmove(triples, triples + triplePos, size_t(kept));
            triplesHeld = kept + control.read(reinterpret_cast<char *>(triples) + kept, tripleRoom - kept);
            triplePos = 0;
            if (triplesHeld < tripleSize) {
                throw BsdiffException(QStringLiteral("control block ends early"));
            }
        }
        const Byte *triple = triples + triplePos;
        triplePos += tripleSize;
        const qint64 x = getInt64(triple);
        const qint64 y = getInt64(triple + 8);
        const qint64 z = getInt64(triple + 16);
        if (x < 0 || y < 0) {
            throw BsdiffException(QStringLiteral("negative length in control block"));
        }
        // Compared with the room left before anything is copied, so the writes stay inside the
        // result.
        if (x > newSize - newPos) {
            throw BsdiffException(QStringLiteral("Invalid ctrl[0]"));
        }
        if (x > diffSize - diffPos) {
            throw BsdiffException(QStringLiteral("diff block ends early"));
        }
        std::memcpy(target + newPos, diffBytes + diffPos, size_t(x));
        // Add the old bytes where the old range lies inside the old data.
        const qint64 from = std::clamp<qint64>(-oldPos, 0, x);
        // With oldPos -3, oldSize 5 and x 10, from is 3 and to is 8, so old bytes 0 to 4 are
        // added; the other diff bytes stand as they are.
        const qint64 to = std::clamp<qint64>(oldSize - oldPos, from, x);
        for (qint64 i = from; i < to; ++i) {
            target[newPos + i] = Byte(target[newPos + i] + old[oldPos + i]);
        }
        newPos += x;
        oldPos += x;
        diffPos += x;
        if (y > newSize - newPos) {
            throw BsdiffException(QStringLiteral("Invalid ctrl[1]"));
        }
        if (y > extraSize - extraPos) {
            throw BsdiffException(QStringLiteral("extra block ends early"));
        }
        std::memcpy(target + newPos, extraScratch.constData() + extraPos, size_t(y));
        newPos += y;
        extraPos += y;
        // Literal bytes do not move the old position; only x and this seek do. It may land outside
        // the old data, which the clamping above copes with.
        if (__builtin_add_overflow(oldPos, z, &oldPos) || oldPos > oldPositionLimit
            || oldPos < -oldPositionLimit) {
            throw BsdiffException(QStringLiteral("old position out of range"));
        }
    }
    // Triples past the new data are never applied, but the block must still be sound.
    control.finish();
    return out;
}
