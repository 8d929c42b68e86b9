/*
 * Checks that bspatch rebuilds the new data from what bsdiff writes, and that it answers malformed
 * patches with BsdiffException. The test carries its own small codec for the patch layout: unpack
 * opens a patch to look at its triples and blocks, and pack builds patches by hand, inconsistent
 * ones included. Random inputs come from generators with fixed seeds, so a failure can be
 * repeated. The later part reads gzip data through GzipStream, from a device and from memory, and
 * checks that a stream is not disturbed by an earlier one on the same thread.
 */
#include "util/bsdiff/bsdiff.h"
#include "util/bsdiff/bsdiff_exception.h"
#include "util/bsdiff/gzip_block.h"
#include "util/bsdiff/gzip_stream.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One step of a patch: x bytes are taken from the diff block and added to old bytes, y bytes are
// copied from the extra block, and then the old position moves by z, which may be negative.
struct Triple
{
    qint64 x;
    qint64 y;
    qint64 z;
    bool operator==(const Triple &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Triple. Without it a failed comparison would print raw bytes.
void PrintTo(const Triple &t, std::ostream *os)
{
    *os << "(" << t.x << ", " << t.y << ", " << t.z << ")";
}

// Reads eight bytes, most significant first; the caller makes sure they exist. The cast to quint8
// matters: a char of 0x80 or more could be negative, and its sign bits would overwrite the bytes
// already gathered.
qint64 readBe64(const QByteArray &data, qsizetype at)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | quint8(data[at + i]);
    }
    return qint64(v);
}

// Inverse of readBe64. The shift runs from 56 down to 0, so 3 becomes seven zero bytes and then 3.
// Negative values go through quint64 and keep their two's complement bits, which the malformed
// headers below rely on.
QByteArray be64(qint64 value)
{
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i) {
        out[i] = char(quint64(value) >> (56 - 8 * i));
    }
    return out;
}

// A patch taken apart, with its blocks already inflated and its triples in the order of the
// control block.
struct Unpacked
{
    qint64 newSize = 0;
    std::vector<Triple> triples;
    QByteArray diff;
    QByteArray extra;
};

// The header takes 32 bytes: an 8-byte magic, the compressed lengths of the control and diff
// blocks, and the size of the new data. The extra block has no length field and is whatever
// remains. Nothing is checked here, so pass only well-formed patches.
Unpacked unpack(const QByteArray &patch)
{
    Unpacked u;
    const qint64 c = readBe64(patch, 8);
    const qint64 d = readBe64(patch, 16);
    u.newSize = readBe64(patch, 24);
    const char *blocks = patch.constData() + 32;
    const QByteArray control = GzipBlock::decompress(blocks, c, 1 << 30);
    // A triple is three 8-byte numbers. A rest shorter than 24 bytes is left out rather than read
    // past the end.
    for (qsizetype i = 0; i + 24 <= control.size(); i += 24) {
        u.triples.push_back({readBe64(control, i), readBe64(control, i + 8), readBe64(control, i + 16)});
    }
    u.diff = GzipBlock::decompress(blocks + c, d, 1 << 30);
    u.extra = GzipBlock::decompress(blocks + c + d, patch.size() - 32 - c - d, 1 << 30);
    return u;
}

// Writes what it is given without comparing triples, blocks and newSize, so a test can make them
// contradict each other. The lengths in the header are those of the compressed blocks.
QByteArray pack(
    const std::vector<Triple> &triples, const QByteArray &diff, const QByteArray &extra, qint64 newSize)
{
    QByteArray control;
    for (const Triple &t : triples) {
        control += be64(t.x) + be64(t.y) + be64(t.z);
    }
    const QByteArray cz = GzipBlock::compress(control.constData(), control.size());
    const QByteArray dz = GzipBlock::compress(diff.constData(), diff.size());
    const QByteArray ez = GzipBlock::compress(extra.constData(), extra.size());
    return QByteArray("BZDIFF40") + be64(cz.size()) + be64(dz.size()) + be64(newSize) + cz + dz + ez;
}

// Yields byte values from 0 up to alphabet - 1. A small alphabet makes chance matches between two
// unrelated inputs frequent.
QByteArray randomBytes(std::mt19937 &rng, qsizetype size, int alphabet = 256)
{
    QByteArray out(size, '\0');
    // Draws int and narrows afterwards, because the standard does not allow character types for
    // this distribution.
    std::uniform_int_distribution<int> byte(0, alphabet - 1);
    for (auto &c : out) {
        c = char(byte(rng));
    }
    return out;
}

// An edited copy: a few insertions, deletions and replacements, the way an author revises a text.
QByteArray edited(std::mt19937 &rng, QByteArray text, int edits)
{
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
        // The range is valid only for non-empty text, which is why the loop stops once deletions
        // have emptied it.
        std::uniform_int_distribution<qsizetype> at(0, text.size() - 1);
        std::uniform_int_distribution<int> kind(0, 2);
        std::uniform_int_distribution<qsizetype> len(1, 40);
        const qsizetype where = at(rng);
        switch (kind(rng)) {
        case 0:
            text.insert(where, randomBytes(rng, len(rng)));
            break;
        case 1:
            text.remove(where, len(rng));
            break;
        default:
            // The length is cut to what remains after `where`; the replacement has a length of its
            // own, so this step can also grow or shrink the text.
            text.replace(where, std::min(len(rng), text.size() - where), randomBytes(rng, len(rng)));
        }
    }
    return text;
}

// Returns the UTF-16 code units as raw bytes, two for each character, so the result is twice
// `characters` long. The array is a copy and does not depend on the local string.
QByteArray chineseText(std::mt19937 &rng, int characters)
{
    static const QString pool
        = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏，。！？“”他她说道");
    QString text;
    std::uniform_int_distribution<int> pick(0, int(pool.size()) - 1);
    for (int i = 0; i < characters; ++i) {
        text += pool[pick(rng)];
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

TEST(BsdiffTest, IdenticalDataIsOneCopyTriple)
{
    std::mt19937 rng(1);
    const QByteArray data = randomBytes(rng, 5000);
    const Unpacked u = unpack(bsdiff(data, data));
    const qint64 n = data.size();
    EXPECT_EQ(u.newSize, n);
    // One triple covers everything: 5000 bytes through the diff block, none from extra, then the
    // old position goes back from 5000 to 0. The diff block holds new minus old, hence nothing but
    // zeros for equal data.
    EXPECT_EQ(u.triples, (std::vector<Triple> {{n, 0, -n}}));
    EXPECT_EQ(u.diff, QByteArray(n, '\0'));
    EXPECT_TRUE(u.extra.isEmpty());
}

TEST(BsdiffTest, EmptyOldIsAllExtra)
{
    const Unpacked u = unpack(bsdiff(QByteArray(), QByteArray("abc")));
    EXPECT_EQ(u.newSize, 3);
    // With no old bytes to add to, the three new bytes travel in the extra block.
    EXPECT_EQ(u.triples, (std::vector<Triple> {{0, 3, 0}}));
    EXPECT_TRUE(u.diff.isEmpty());
    EXPECT_EQ(u.extra, QByteArray("abc"));
}

TEST(BsdiffTest, EmptyNewHasNoTriples)
{
    const QByteArray patch = bsdiff(QByteArray("something old"), QByteArray());
    const Unpacked u = unpack(patch);
    EXPECT_EQ(u.newSize, 0);
    EXPECT_TRUE(u.triples.empty());
    // A patch without triples is still a valid one, and applying it gives empty data.
    EXPECT_EQ(bspatch(QByteArray("something old"), patch), QByteArray());
}

TEST(BsdiffTest, HeaderAndBlocksAreGzipStreams)
{
    const QByteArray patch = bsdiff(QByteArray("hello old world"), QByteArray("hello new world!"));
    ASSERT_GE(patch.size(), 32);
    EXPECT_EQ(patch.left(8), QByteArray("BZDIFF40"));
    const qint64 c = readBe64(patch, 8);
    const qint64 d = readBe64(patch, 16);
    EXPECT_EQ(readBe64(patch, 24), 16);
    // The three blocks follow the header back to back. The cast gives the braced list a single
    // element type, without which it would not compile.
    for (qint64 offset : {qint64(32), 32 + c, 32 + c + d}) {
        // The fixed part of a gzip header is ten bytes, so the bytes examined below are inside the
        // patch.
        ASSERT_LT(offset + 10, patch.size());
        EXPECT_EQ(quint8(patch[offset]), 0x1f) << offset;
        EXPECT_EQ(quint8(patch[offset + 1]), 0x8b) << offset;
        EXPECT_EQ(quint8(patch[offset + 2]), 8) << "deflate method";
        EXPECT_EQ(quint8(patch[offset + 8]), 0) << "level 6 sets no extra flag";
    }
}

struct RoundTripCase
{
    const char *name;
    QByteArray oldData;
    QByteArray newData;
};

// The cases draw from one generator in turn, so adding or moving a case that uses it changes the
// data of those after it.
std::vector<RoundTripCase> roundTripCases()
{
    std::mt19937 rng(20261214);
    std::vector<RoundTripCase> cases;
    cases.push_back({"both_empty", {}, {}});
    cases.push_back({"single_bytes", QByteArray("a"), QByteArray("b")});
    // Each byte differs from its old one by one, so the data matches nowhere, yet the differences
    // are uniform.
    cases.push_back({"zeros_to_ones", QByteArray(5000, '\0'), QByteArray(5000, '\1')});
    cases.push_back({"random_unrelated", randomBytes(rng, 3000), randomBytes(rng, 2500)});
    cases.push_back({"small_alphabet", randomBytes(rng, 20000, 3), randomBytes(rng, 20000, 3)});
    const QByteArray base = randomBytes(rng, 40000, 64);
    cases.push_back({"random_edited", base, edited(rng, base, 30)});
    cases.push_back({"truncated", base, base.left(12345)});
    cases.push_back({"grown", base.left(1000), base});
    // The second half comes first, so the new data follows the old in two runs whose order is
    // swapped.
    cases.push_back({"moved_halves", base, base.mid(20000) + base.left(20000)});
    const QByteArray repetitive = QByteArray("abcabcabd").repeated(3000);
    cases.push_back({"repetitive", repetitive, edited(rng, repetitive, 10)});
    const QByteArray chapter = chineseText(rng, 30000);
    cases.push_back({"chinese_chapter", chapter, edited(rng, chapter, 50)});
    cases.push_back({"chinese_appended", chapter, chapter + chineseText(rng, 500)});
    return cases;
}

// Adds nothing of its own; it binds the parameter type that TEST_P reads through GetParam().
class BsdiffRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(BsdiffRoundTrip, PatchRebuildsNewData)
{
    const RoundTripCase &c = GetParam();
    const QByteArray patch = bsdiff(c.oldData, c.newData);
    EXPECT_EQ(bspatch(c.oldData, patch), c.newData);
    // Every triple accounts for its bytes exactly.
    const Unpacked u = unpack(patch);
    // The x and y counts must use up the diff and extra blocks exactly, and together make up the
    // new size; a surplus or a gap would show here even if the rebuilt data happened to match.
    qint64 x = 0;
    qint64 y = 0;
    for (const Triple &t : u.triples) {
        x += t.x;
        y += t.y;
    }
    EXPECT_EQ(x, u.diff.size());
    EXPECT_EQ(y, u.extra.size());
    EXPECT_EQ(x + y, c.newData.size());
}

// The case name becomes part of the test name, so it must be unique in its list and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BsdiffRoundTrip, ::testing::ValuesIn(roundTripCases()),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BsdiffTest, SmallEditGivesSmallPatch)
{
    std::mt19937 rng(7);
    const QByteArray chapter = chineseText(rng, 100000);
    QByteArray revised = chapter;
    // Byte 100000 is an even offset, between characters 50000 and 50001, so the two-byte units
    // stay aligned. Forty bytes go into 200000, and the patch has to stay near that scale rather
    // than that of the chapter.
    revised.insert(100000, chineseText(rng, 20));
    EXPECT_LT(bsdiff(chapter, revised).size(), 2000);
}

struct BadPatch
{
    const char *name;
    QByteArray patch;
    const char *message; // nullptr: any BsdiffException
};

// Patches that must be refused when applied to the three bytes "old". Most start from `good` or a
// small packed patch and spoil one thing, so that a refusal points to the check concerned.
std::vector<BadPatch> badPatches()
{
    // Consistent by itself: two old bytes kept, then "z", three in all.
    const QByteArray good = pack({{2, 1, 0}}, QByteArray(2, '\0'), "z", 3);
    std::vector<BadPatch> cases;
    cases.push_back({"empty", {}, "Invalid magic"});
    // The classic tool's magic is refused; this format has its own, although the layout is alike.
    cases.push_back({"published_magic", QByteArray("BSDIFF40") + good.mid(8), "Invalid magic"});
    cases.push_back({"short_header", good.left(20), nullptr});
    // The run of 4 passes the new size of 3. In the next case 1 fits, but the 5 extra bytes after
    // it do not.
    cases.push_back({"diff_runs_past_new", pack({{4, 0, 0}}, QByteArray(3, '\0'), {}, 3), "Invalid ctrl[0]"});
    cases.push_back(
        {"extra_runs_past_new", pack({{1, 5, 0}}, QByteArray(1, '\0'), "ab", 3), "Invalid ctrl[1]"});
    cases.push_back({"negative_x", pack({{-1, 0, 0}}, {}, {}, 3), nullptr});
    // Only the control length is replaced; good.mid(16) keeps the rest of the header and the
    // blocks.
    cases.push_back({"negative_header_length", QByteArray("BZDIFF40") + be64(-5) + good.mid(16), nullptr});
    cases.push_back({"control_beyond_patch", QByteArray("BZDIFF40") + be64(1 << 20) + good.mid(16), nullptr});
    // Keeps both block lengths and claims 2^50 bytes of new data, which has to fail as an
    // exception and not as an attempt to allocate that much.
    cases.push_back({"huge_new_size",
        QByteArray("BZDIFF40") + good.mid(8, 16) + be64(qint64(1) << 50) + good.mid(32), nullptr});
    // The single triple is whole but yields one byte of the three claimed, so the control block
    // runs out with two still owed.
    cases.push_back({"control_ends_inside_triple", pack({{1, 0, 0}}, QByteArray(1, '\0'), {}, 3), nullptr});
    cases.push_back({"diff_block_short", pack({{3, 0, 0}}, QByteArray(1, '\0'), {}, 3), nullptr});
    cases.push_back({"extra_block_short", pack({{0, 3, 0}}, {}, "a", 3), nullptr});
    // Triples that stop short of the new data leave no byte of it unwritten: the patch fails.
    cases.push_back(
        {"triples_stop_short", pack({{1, 1, 0}}, QByteArray(2, '\0'), "z", 3), "control block ends early"});
    // Triples of zero length bring the rebuild no further, so they must not keep it going or count
    // as success.
    cases.push_back({"empty_triples_only", pack({{0, 0, 0}, {0, 0, 0}}, {}, {}, 3), nullptr});
    // The block inflates to 10 bytes while its triple uses 3: leftover bytes are refused just as
    // missing ones are.
    cases.push_back({"diff_block_too_long", pack({{3, 0, 0}}, QByteArray(10, '\0'), {}, 3), nullptr});
    QByteArray notGzip = good;
    // Byte 32 is the first after the header, so this spoils the gzip signature of the control
    // block.
    notGzip[32] = 'X';
    cases.push_back({"control_not_gzip", notGzip, nullptr});
    cases.push_back({"extra_truncated", good.left(good.size() - 3), nullptr});
    // A header that claims no new data proves nothing: its blocks are still checked.
    cases.push_back({"empty_new_with_zero_blocks", QByteArray("BZDIFF40") + QByteArray(24, '\0'), nullptr});
    cases.push_back({"empty_new_with_garbage_blocks",
        QByteArray("BZDIFF40") + be64(4) + be64(4) + be64(0) + "junkjunkjunk", nullptr});
    cases.push_back({"empty_new_with_bytes_in_blocks", pack({}, {}, "leftover", 0), nullptr});
    // Diff and extra bytes together never exceed the new data.
    cases.push_back({"diff_and_extra_beyond_new", pack({{3, 0, 0}}, QByteArray(3, '\0'), "abc", 3), nullptr});
    return cases;
}

class BspatchRejects : public ::testing::TestWithParam<BadPatch>
{
};

// The message is compared only where the case names one. An exception of another type is not
// caught here and fails the test.
TEST_P(BspatchRejects, WithBsdiffException)
{
    const BadPatch &c = GetParam();
    try {
        bspatch(QByteArray("old"), c.patch);
        FAIL() << "patch was accepted";
    } catch (const BsdiffException &e) {
        if (c.message) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BspatchRejects, ::testing::ValuesIn(badPatches()),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BspatchTest, OldPositionOutsideOldDataAddsNothing)
{
    // z moves the old position before the start; the diff bytes are then taken as they are.
    const QByteArray patch = pack({{0, 0, -2}, {3, 0, 0}}, QByteArray("\x01\x01\x01", 3), {}, 3);
    // The first triple takes the old position from 0 to -2, so the three bytes fall on positions
    // -2, -1 and 0. The first two stay 0x01, and the last becomes 0x01 + 'a' (0x61) = 0x62.
    EXPECT_EQ(bspatch(QByteArray("ab"), patch), QByteArray("\x01\x01\x62", 3));
}

TEST(BspatchTest, ManyShortTriplesRebuildEveryByte)
{
    // More triples than are inflated at a time, each one byte of diff and one of extra.
    const int count = 1500;
    // 1500 triples of 24 bytes make a control block of 36000 bytes.
    std::vector<Triple> triples(count, Triple {1, 1, 0});
    QByteArray expected;
    QByteArray extra;
    for (int i = 0; i < count; ++i) {
        extra.append(char('a' + i % 26));
        // Diff bytes repeat every 7 and extra bytes every 26, so the pair repeats only after 182
        // triples; a block resumed at a wrong place would show in the result.
        expected.append(char(i % 7 + 1)).append(char('a' + i % 26));
    }
    QByteArray diff;
    for (int i = 0; i < count; ++i)
        diff.append(char(i % 7 + 1));
    // The old bytes added to the diff bytes are zeros.
    const QByteArray patch = pack(triples, diff, extra, 2 * count);
    EXPECT_EQ(bspatch(QByteArray(2 * count, '\0'), patch), expected);
}

TEST(BspatchTest, BlocksKeptFromAnEarlierPatchAreNeverRead)
{
    // A long patch first, so that this thread holds long diff and extra blocks afterwards.
    const QByteArray longOld(4000, 'a');
    const QByteArray longNew = QByteArray(2000, 'b') + QByteArray(2000, 'c');
    ASSERT_EQ(bspatch(longOld, bsdiff(longOld, longNew)), longNew);
    // Its own blocks are shorter than the runs it claims: the earlier bytes must not fill them in.
    try {
        // One diff byte and two extra bytes add up to the claimed size of 3, so the totals agree
        // and the shortage appears only when the diff run is read. The next patch does the same
        // for the extra run.
        bspatch(QByteArray("old"), pack({{3, 0, 0}}, QByteArray(1, '\0'), "ab", 3));
        FAIL() << "patch was accepted";
    } catch (const BsdiffException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("diff block ends early"));
    }
    try {
        bspatch(QByteArray("old"), pack({{0, 3, 0}}, QByteArray(2, '\0'), "a", 3));
        FAIL() << "patch was accepted";
    } catch (const BsdiffException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("extra block ends early"));
    }
    // After two failures on this thread, a good patch still works: "ab" with zeros added, then
    // "z".
    EXPECT_EQ(bspatch(QByteArray("ab"), pack({{2, 1, 0}}, QByteArray(2, '\0'), "z", 3)), QByteArray("abz"));
}

TEST(BspatchTest, AcceptsZlibBlocks)
{
    // qCompress puts a four-byte length before its zlib stream; mid(4) removes it and leaves plain
    // zlib data.
    auto zlib = [](const QByteArray &data) { return qCompress(data).mid(4); };
    const QByteArray control = be64(2) + be64(1) + be64(0);
    const QByteArray cz = zlib(control);
    const QByteArray dz = zlib(QByteArray(2, '\0'));
    const QByteArray patch
        = QByteArray("BZDIFF40") + be64(cz.size()) + be64(dz.size()) + be64(3) + cz + dz + zlib("!");
    EXPECT_EQ(bspatch(QByteArray("hi"), patch), QByteArray("hi!"));
}

// A gzip stream of `size` zero bytes with its last bytes cut off: inflating it to the end fails as
// truncated, so a failure about the size shows that the inflation stopped at the cap.
QByteArray truncatedZeros(qint64 size)
{
    const QByteArray zeros(qsizetype(size), '\0');
    // A gzip stream ends in eight bytes of checksum and length, so cutting 12 also takes some of
    // the compressed data.
    return GzipBlock::compress(zeros.constData(), zeros.size()).chopped(12);
}

// `patch` places the given bomb in one block and fills the others with sound data, so the failure
// can be traced to that block.
struct CapCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &bomb)> patch;
};

class BspatchCaps : public ::testing::TestWithParam<CapCase>
{
};

TEST_P(BspatchCaps, StopInflatingAtTheCap)
{
    // 64 MiB of zeros, which compress to less than 100 KiB: a small patch that would inflate to
    // far more than the 1000 bytes it may yield.
    const QByteArray bomb = truncatedZeros(qint64(64) << 20);
    ASSERT_LT(bomb.size(), 100 * 1024);
    try {
        bspatch(QByteArray(1000, 'o'), GetParam().patch(bomb));
        FAIL() << "patch was accepted";
    } catch (const BsdiffException &e) {
        // Inflating to the end would instead report truncation, so this wording shows that the
        // size limit came first.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("gzip block larger than")))
            << e.message().toStdString();
    }
}

// Unlike pack, it takes blocks that are already compressed, so a cut-off stream can be put in as
// it is.
QByteArray withBlocks(
    const QByteArray &control, const QByteArray &diff, const QByteArray &extra, qint64 newSize)
{
    return QByteArray("BZDIFF40") + be64(control.size()) + be64(diff.size()) + be64(newSize) + control + diff
        + extra;
}

QByteArray gz(const QByteArray &data)
{
    return GzipBlock::compress(data.constData(), data.size());
}

// The bomb goes into each block in turn. For the extra block, the diff run already fills the 1000
// bytes, so no extra byte is allowed; in the last case the new size is 0, and the blocks must be
// limited all the same.
INSTANTIATE_TEST_SUITE_P(Cases, BspatchCaps,
    ::testing::Values(CapCase {"control",
                          [](const QByteArray &bomb) {
                              return withBlocks(bomb, gz(QByteArray(1000, '\0')), gz({}), 1000);
                          }},
        CapCase {"diff",
            [](const QByteArray &bomb) {
                return withBlocks(gz(be64(1000) + be64(0) + be64(0)), bomb, gz({}), 1000);
            }},
        CapCase {"extra_after_a_full_diff",
            [](const QByteArray &bomb) {
                return withBlocks(gz(be64(1000) + be64(0) + be64(0)), gz(QByteArray(1000, '\0')), bomb, 1000);
            }},
        CapCase {"every_block_of_an_empty_result",
            [](const QByteArray &bomb) { return withBlocks(gz({}), gz({}), bomb, 0); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Replaces one byte at a random place in a fresh copy each round. The new value can equal the old
// one, so an accepted patch is no failure; what matters is that no other exception or crash gets
// out, and that some patches are rejected.
TEST(BspatchTest, DamagedPatchesFailCleanly)
{
    std::mt19937 rng(99);
    const QByteArray oldData = randomBytes(rng, 4000, 16);
    const QByteArray patch = bsdiff(oldData, edited(rng, oldData, 20));
    int rejected = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = patch;
        std::uniform_int_distribution<qsizetype> at(0, damaged.size() - 1);
        damaged[at(rng)] = char(rng());
        try {
            bspatch(oldData, damaged);
        } catch (const BsdiffException &) {
            ++rejected;
        }
    }
    EXPECT_GT(rejected, 0);
}

// The triples must be those of the classic algorithm: compare with Debian's bsdiff tool, whose
// control block holds the same triples in its own integer form under bzip2.
TEST(BsdiffTest, TriplesMatchTheClassicTool)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("bsdiff"));
    const QString bzip2 = QStandardPaths::findExecutable(QStringLiteral("bzip2"));
    if (tool.isEmpty() || bzip2.isEmpty()) {
        GTEST_SKIP() << "bsdiff or bzip2 not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 rng(5);
    const QByteArray oldData = chineseText(rng, 20000);
    const QByteArray newData = edited(rng, oldData, 40);
    // The file object closes when the lambda returns, so the data is on disk before the external
    // tool opens it. A failed assertion in here leaves only the lambda.
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write("old", oldData);
    write("new", newData);
    ASSERT_EQ(QProcess::execute(tool, {dir.filePath("old"), dir.filePath("new"), dir.filePath("patch")}), 0);
    QFile patchFile(dir.filePath("patch"));
    ASSERT_TRUE(patchFile.open(QIODevice::ReadOnly));
    const QByteArray theirs = patchFile.readAll();
    ASSERT_EQ(theirs.left(8), QByteArray("BSDIFF40"));
    // The tool stores numbers least significant byte first, with bit 63 as a sign beside the
    // magnitude, not as two's complement. Bytes 05 00 … 00 mean 5, and with a last byte of 80 they
    // mean -5.
    auto le = [&](qsizetype at) {
        quint64 v = 0;
        for (int i = 7; i >= 0; --i) {
            v = (v << 8) | quint8(theirs[at + i]);
        }
        return v & (quint64(1) << 63) ? -qint64(v & ~(quint64(1) << 63)) : qint64(v);
    };
    // The compressed control block starts after the 32-byte header, and its length stands at
    // offset 8.
    write("ctrl.bz2", theirs.mid(32, le(8)));
    QProcess unzip;
    unzip.start(bzip2, {QStringLiteral("-dc"), dir.filePath("ctrl.bz2")});
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray control = unzip.readAllStandardOutput();
    std::vector<Triple> expected;
    for (qsizetype i = 0; i + 24 <= control.size(); i += 24) {
        auto value = [&](qsizetype at) {
            quint64 v = 0;
            for (int k = 7; k >= 0; --k) {
                v = (v << 8) | quint8(control[at + k]);
            }
            return v & (quint64(1) << 63) ? -qint64(v & ~(quint64(1) << 63)) : qint64(v);
        };
        expected.push_back({value(i), value(i + 8), value(i + 16)});
    }
    // Without this, a bzip2 run that printed nothing would show up only as a puzzling difference
    // in the triples.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(unpack(bsdiff(oldData, newData)).triples, expected);
}

} // namespace

namespace {

// One compressed file and how reading it must end: with `expected`, or with a GzipStreamException
// for the reason in `failure`. `members` says whether reading goes on past the first gzip member.
struct FileStreamCase
{
    const char *name;
    QByteArray file;
    GzipStream::Members members;
    qint64 limit;
    // Empty when the stream reads whole.
    std::optional<GzipStreamException::Reason> failure;
    QByteArray expected;
};

// Takes the text up to its terminating zero, so it cannot hold zero bytes.
QByteArray member(const char *text)
{
    return GzipBlock::compress(text, qint64(qstrlen(text)));
}

class GzipFileStream : public ::testing::TestWithParam<FileStreamCase>
{
};

TEST_P(GzipFileStream, ReadsFromADevice)
{
    QBuffer device;
    device.setData(GetParam().file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    GzipStream stream(device, GetParam().limit, GetParam().members);
    QByteArray out;
    // A small buffer, so that members and refills fall across reads.
    char piece[7];
    try {
        // atEnd() must not be true at once for an empty file: that case expects a truncation
        // error, not an empty result.
        while (!stream.atEnd())
            out.append(piece, stream.read(piece, sizeof piece));
        // Reached when nothing was thrown, so a case that names a failure has to fail here.
        ASSERT_FALSE(GetParam().failure) << "read whole: " << out.toStdString();
        EXPECT_EQ(out, GetParam().expected);
    } catch (const GzipStreamException &e) {
        ASSERT_TRUE(GetParam().failure) << e.message().toStdString();
        EXPECT_EQ(e.reason(), *GetParam().failure) << e.message().toStdString();
    }
}

using Reason = GzipStreamException::Reason;

// The limit counts the bytes of the members together: 10 and 10 pass 15 although neither does
// alone. Cutting 5 bytes off the second member reaches into its 8-byte trailer, so even a missing
// end counts as truncated.
INSTANTIATE_TEST_SUITE_P(Cases, GzipFileStream,
    ::testing::Values(
        FileStreamCase {"OneMember", member("风起雪落"), GzipStream::Members::all, 100, {}, "风起雪落"},
        FileStreamCase {
            "TwoMembersRead", member("前半") + member("后半"), GzipStream::Members::all, 100, {}, "前半后半"},
        FileStreamCase {
            "FirstMemberOnly", member("前半") + member("后半"), GzipStream::Members::first, 100, {}, "前半"},
        FileStreamCase {"SecondMemberCutShort", member("前半") + member("后半").chopped(5),
            GzipStream::Members::all, 100, Reason::truncated, {}},
        FileStreamCase {"GarbageAfterAMember", member("前半") + QByteArray("not gzip at all"),
            GzipStream::Members::all, 100, Reason::damaged, {}},
        FileStreamCase {"MembersTogetherPastTheLimit", member("0123456789") + member("0123456789"),
            GzipStream::Members::all, 15, Reason::tooLarge, {}},
        FileStreamCase {"Empty", QByteArray(), GzipStream::Members::all, 100, Reason::truncated, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A thread keeps its inflate state from one stream to the next: whatever an earlier stream on the
// thread did, a later one reads its own bytes whole and nothing of the earlier one.
struct EarlierStreamCase
{
    const char *name;
    // Runs the earlier stream; `later` is then read while what it returns is still held.
    std::function<std::shared_ptr<void>()> earlier;
};

void PrintTo(const EarlierStreamCase &c, std::ostream *os)
{
    *os << c.name;
}

class GzipStreamAfterAnother : public ::testing::TestWithParam<EarlierStreamCase>
{
};

TEST_P(GzipStreamAfterAnother, ReadsItsOwnBytesWhole)
{
    // Declared first and thus released last, after the later stream is gone; what the earlier
    // stream read from stays in memory meanwhile.
    const std::shared_ptr<void> held = GetParam().earlier();
    const QByteArray later = member("风起雪落");
    GzipStream stream(later.constData(), later.size(), 100);
    char out[64];
    // The buffer is larger than the 12 bytes of text, so a single read must return the whole of
    // it.
    const qint64 got = stream.read(out, sizeof out);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(QByteArray(out, qsizetype(got)), QByteArray("风起雪落"));
}

INSTANTIATE_TEST_SUITE_P(Cases, GzipStreamAfterAnother,
    ::testing::Values(
        // Its second member is input left unread, and still in memory.
        EarlierStreamCase {"LeftInputUnread",
            [] {
                auto both = std::make_shared<QByteArray>(member("前半") + member("后半"));
                GzipStream first(both->constData(), both->size(), 100);
                char out[64];
                first.read(out, sizeof out);
                // A stream over memory built without a member choice ends after its first member,
                // leaving the second one in the input.
                EXPECT_TRUE(first.atEnd());
                return std::shared_ptr<void>(both);
            }},
        EarlierStreamCase {"FailedOnDamage",
            [] {
                // Its check value does not match its bytes.
                auto damaged = std::make_shared<QByteArray>(member("前半后半"));
                (*damaged)[damaged->size() - 6] = char((*damaged)[damaged->size() - 6] ^ 0x5a);
                // The altered byte is in the checksum, which fills the first four of the last
                // eight bytes, so the text itself inflates properly and the mismatch comes out at
                // the end.
                GzipStream first(damaged->constData(), damaged->size(), 100);
                char out[64];
                EXPECT_THROW(first.read(out, sizeof out), GzipStreamException);
                return std::shared_ptr<void>(damaged);
            }},
        EarlierStreamCase {"StoppedAtItsLimit",
            [] {
                auto longer = std::make_shared<QByteArray>(member("0123456789"));
                // The limit of 4 is below the ten bytes of text, so the stream gives up with input
                // and output still outstanding.
                GzipStream first(longer->constData(), longer->size(), 4);
                char out[64];
                EXPECT_THROW(first.read(out, sizeof out), GzipStreamException);
                return std::shared_ptr<void>(longer);
            }},
        // Still open, half read, while the later stream is read: each keeps its own place.
        EarlierStreamCase {"StillOpen",
            [] {
                // `bytes` has to come before `stream`, which is initialised with a pointer into
                // it; members are built in the order they are declared.
                struct Open
                {
                    QByteArray bytes = member("一二三四五六七八九十");
                    GzipStream stream {bytes.constData(), bytes.size(), 100};
                };
                auto open = std::make_shared<Open>();
                char out[6];
                // Six bytes are two characters of three UTF-8 bytes each, so the stream stops
                // midway with eight characters left.
                EXPECT_EQ(open->stream.read(out, sizeof out), 6);
                EXPECT_EQ(QByteArray(out, 6), QByteArray("一二"));
                // The deleter holds its own reference to `open`, so the stream lives until the
                // test lets go of the returned pointer. Only then, with the later stream finished,
                // are the remaining eight characters read and compared.
                return std::shared_ptr<void>(open.get(), [open](void *) {
                    char rest[64];
                    const qint64 got = open->stream.read(rest, sizeof rest);
                    EXPECT_EQ(QByteArray(rest, qsizetype(got)), QByteArray("三四五六七八九十"));
                });
            }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// The size estimate the package reader sizes its rebuild windows by.
TEST(BsdiffTest, TheClaimedSizeIsTheHeadersCappedOrNoneWithoutAWholeHeader)
{
    const QByteArray patch
        = bsdiff(QByteArray("风起于青萍之末"), QByteArray("风起于青萍之末，浪成于微澜之间"));
    EXPECT_TRUE(isBsdiffPatch(patch));
    // The size counts UTF-8 bytes: 15 characters of three bytes each, thus 45.
    EXPECT_EQ(bspatchClaimedSize(patch), qint64(QByteArray("风起于青萍之末，浪成于微澜之间").size()));

    QByteArray hostile = patch;
    // Bytes 24 to 31 hold the new size. Filled with 0x7f they form a huge positive number; filled
    // with 0xff, further down, they form -1. Both must give the cap.
    for (int i = 24; i < 32; ++i)
        hostile[i] = char(0x7f);
    EXPECT_EQ(bspatchClaimedSize(hostile), bsdiffMaxSize) << "a claim past the cap";
    for (int i = 24; i < 32; ++i)
        hostile[i] = char(0xff);
    EXPECT_EQ(bspatchClaimedSize(hostile), bsdiffMaxSize) << "a negative claim";

    // One byte short of a whole header, while the next input is long enough but has the wrong
    // magic.
    EXPECT_EQ(bspatchClaimedSize(patch.left(31)), std::nullopt) << "a truncated header";
    EXPECT_EQ(bspatchClaimedSize(QByteArray(40, 'x')), std::nullopt) << "not a patch";
    // Seven of the eight magic bytes: too short to be recognised.
    EXPECT_FALSE(isBsdiffPatch(QByteArray("BZDIFF4")));
}
