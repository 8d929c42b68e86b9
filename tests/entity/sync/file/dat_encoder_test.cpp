/*
 * Pins down, byte by byte, the package file that DatEncoder writes and the side effects it leaves
 * on documents and diff bases. A file is a 41-byte header, then one record per document, then an
 * optional delete region copied from the trash log. Tests build documents and values with the
 * fixture's helpers, encode them, call finishEncode and only then read the file, skipping the
 * header with mid(41). DiffBaseFile supplies the earlier text that patches are made against: stage
 * followed by commitStagedDiffFile creates a base, while encoding only stages a new one.
 */
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/file/dat_encoder.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/trash_file.h"
#include "sync_file_fixture.h"
#include "testkit/case_name.h"
#include "util/bsdiff/bsdiff.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Shared helpers for the encoder tests. Expected records are built by hand from recordHead plus a
// mask and values, so a change of layout shows up as a byte difference.
class DatEncoderTest : public SyncFileTest
{
protected:
    // Writes one record of one document with the given values and returns the file's bytes.
    QByteArray encodeOne(DocumentClient &doc, const QList<DocumentAttrPtr> &values, bool intact = false)
    {
        // The package number is fixed at 7, which is why the chains in tests using this helper
        // start with "7:".
        DatEncoder encoder(deviceId, datFile(), 7, intact);
        encoder.encodeUpdateRegion(diffDir(), {&doc}, {values});
        encoder.finishEncode();
        // The list is copied out because the encoder goes out of scope on return, and some tests
        // check the staged paths afterwards.
        _staged = encoder.stagedFiles();
        return readAll(datFile());
    }

    QByteArray recordHead(const QString &cid, int type, const QString &chain)
    {
        // Cid, one type byte, chain length, chain. The value mask is left out because a deleted
        // document's record stops here.
        return cid.toLatin1() + QByteArray(1, char(type)) + u32(chain.size()) + chain.toLatin1();
    }

    // Paths staged by the latest encodeOne call; stays empty for an intact package.
    QStringList _staged;
};

// The header is one byte of 6, the 32-character device id, the package number with its high byte
// first, and a four-byte intact flag: 1 + 32 + 4 + 4 = 41. Other tests rely on this length.
TEST_F(DatEncoderTest, HeaderIsFortyOneBytes)
{
    for (bool intact : {false, true}) {
        DatEncoder encoder(deviceId, datFile(), 0x01020304, intact);
        encoder.finishEncode();
        const QByteArray expected = QByteArray(1, 6) + deviceId.toLatin1() + QByteArray::fromHex("01020304")
            + (intact ? QByteArray::fromHex("00000001") : QByteArray::fromHex("00000000"));
        EXPECT_EQ(readAll(datFile()), expected) << intact;
        EXPECT_EQ(encoder.lengthBeforeDelete(), 41);
    }
}

// If the encoder did not truncate the file, the old 500 bytes would leave a tail behind the
// 41-byte header.
TEST_F(DatEncoderTest, ReopeningDiscardsEarlierContent)
{
    writeAll(datFile(), QByteArray(500, 'x'));
    DatEncoder encoder(deviceId, datFile(), 1);
    encoder.finishEncode();
    EXPECT_EQ(readAll(datFile()).size(), 41);
}

// One integer and the exact bytes expected for it, sitting on either side of a point where the tag
// changes.
struct IntCase
{
    const char *name;
    qint64 value;
    const char *hex; // tag and payload
};

// WithParamInterface adds the parameter to a fixture that already has its own base class, so the
// helpers above stay available.
class DatEncoderInts
    : public DatEncoderTest
    , public ::testing::WithParamInterface<IntCase>
{
};

TEST_P(DatEncoderInts, TagFitsTheRange)
{
    DocumentClient doc = document(cidA, chapterType, 8, QStringLiteral("7:8"));
    const QByteArray bytes = encodeOne(doc, {attr(8, GetParam().value)});
    const QByteArray expected
        = recordHead(cidA, chapterType, "7:8") + u32(8) + QByteArray::fromHex(GetParam().hex);
    EXPECT_EQ(bytes.mid(41).toHex(), expected.toHex());
}

// Non-negative values take tag 02 with four bytes up to 4294967295, then tag 03 with eight.
// Negative values take 0c with four bytes down to -2147483648, then 0d with eight. For example,
// 4294967296 no longer fits 32 bits and becomes 03 00000001 00000000.
INSTANTIATE_TEST_SUITE_P(Boundaries, DatEncoderInts,
    ::testing::Values(IntCase {"Zero", 0, "0200000000"},
        IntCase {"Largest32BitUnsigned", 4294967295LL, "02ffffffff"},
        IntCase {"Smallest64Bit", 4294967296LL, "030000000100000000"}, IntCase {"MinusOne", -1, "0cffffffff"},
        IntCase {"Smallest32BitSigned", -2147483648LL, "0c80000000"},
        IntCase {"Below32BitSigned", -2147483649LL, "0dffffffff7fffffff"}),
    testkit::CaseName());

// The document's change is -1, yet the mask written is 1 + 4 + 16 + 64 = 85, so it comes from the
// values supplied. Text lengths count bytes, not characters: three characters in UTF-16 give 6.
TEST_F(DatEncoderTest, ValuesFollowTheirMarksInOrder)
{
    DocumentClient doc = document(cidA, chapterType, -1, QStringLiteral("7:-1"));
    const QString coverPath = path("pictures/cover.png");
    writeAll(coverPath, "PNGDATA");
    const QByteArray bytes = encodeOne(doc,
        {attr(1, QStringLiteral("第一章")), attr(4, cidVolume), attr(16, true),
            attr(64, QVariant::fromValue(FileValue {coverPath}))});
    const QByteArray expected = recordHead(cidA, chapterType, "7:-1")
        + u32(1 | 4 | 16 | 64)
        // title in UTF-16LE
        + QByteArray(1, 4) + u32(6)
        + utf16(QStringLiteral("第一章"))
        // the volume's cid in ASCII
        + QByteArray(1, 4) + u32(32)
        + cidVolume.toLatin1()
        // a boolean
        + QByteArray::fromHex("0101")
        // the cover: name in UTF-8, content length and content
        + QByteArray(1, 5) + u32(9) + "cover.png" + u32(7) + "PNGDATA";
    EXPECT_EQ(bytes.mid(41).toHex(), expected.toHex());
    // The document's size counts its record only, without the 41-byte header.
    EXPECT_EQ(doc.size, expected.size());
    EXPECT_TRUE(doc.sizeChanged);
}

// With no file name after the last separator, the value is just tag 5 and a zero name length; no
// content length or content follows.
TEST_F(DatEncoderTest, FilePathEndingInSeparatorIsAnEmptyName)
{
    DocumentClient doc = document(cidA, chapterType, 64, QStringLiteral("7:64"));
    const QByteArray bytes
        = encodeOne(doc, {attr(64, QVariant::fromValue(FileValue {QStringLiteral("C:\\pics\\")}))});
    EXPECT_EQ(bytes.mid(41), recordHead(cidA, chapterType, "7:64") + u32(64) + QByteArray(1, 5) + u32(0));
}

// A change of -2 writes no mask and no values. The record is 32 + 1 + 4 + 9 = 46 bytes, so the
// size goes from 100 to 146, and deletedSize reports that same total. The stored base goes too,
// since nothing will be compared with it again.
TEST_F(DatEncoderTest, DeletedDocumentRecordEndsAfterChainAndDropsBases)
{
    DiffBaseFile::commitStagedDiffFile(diffDir(), {DiffBaseFile::stage(diffDir(), cidA, 2, "base")});
    DocumentClient doc = document(cidA, chapterType, -2, QStringLiteral("7:-1,9:-2"));
    doc.size = 100;
    DatEncoder encoder(deviceId, datFile(), 9);
    encoder.encodeUpdateRegion(diffDir(), {&doc}, {{}});
    encoder.finishEncode();
    const QByteArray record = recordHead(cidA, chapterType, "7:-1,9:-2");
    EXPECT_EQ(readAll(datFile()).mid(41), record);
    EXPECT_EQ(record.size(), 32 + 1 + 4 + 9);
    EXPECT_EQ(doc.size, 100 + record.size());
    EXPECT_EQ(encoder.deletedSize(), 100 + record.size());
    EXPECT_FALSE(QFileInfo::exists(diffDir() + "/" + cidA));
}

// A normal package adds to the document's running size, while an intact one replaces it. The
// record here is 32 + 1 + 4 + 3 + 4 + 5 = 49 bytes, giving 1049 or 49.
TEST_F(DatEncoderTest, SizesAddUpOrAreSetInIntactPackages)
{
    for (bool intact : {false, true}) {
        DocumentClient doc = document(cidA, chapterType, 8, QStringLiteral("7:8"));
        doc.size = 1000;
        const QByteArray bytes = encodeOne(doc, {attr(8, 5)}, intact);
        const qint64 record = bytes.size() - 41;
        EXPECT_EQ(doc.size, intact ? record : 1000 + record) << intact;
    }
}

// With no base to compare against, the full text is written and a fixed marker takes the place of
// the base's digest. The text is staged as well, so that a later commit can make it the base for
// the next patch.
TEST_F(DatEncoderTest, DiffTextWithoutBaseIsWholeAndStaged)
{
    DocumentClient doc = document(cidA, chapterType, 2, QStringLiteral("7:2"));
    const QString text = QStringLiteral("他说道，天地玄黄。");
    const QByteArray bytes = encodeOne(doc, {attr(2, text)});
    EXPECT_EQ(bytes.mid(41),
        recordHead(cidA, chapterType, "7:2") + u32(2) + QByteArray(1, 4) + u32(text.size() * 2) + utf16(text)
            + "intact--------------------------");
    ASSERT_EQ(_staged.size(), 1);
    EXPECT_EQ(readAll(_staged[0]), utf16(text));
    EXPECT_EQ(_staged[0], DiffBaseFile::stagePath(diffDir(), cidA, 2));
}

// The base holds 400 characters and the new text appends four. After the usual tag come the patch
// length, the patch, and the MD5 of the base in hex, which identifies the text the patch applies
// to.
TEST_F(DatEncoderTest, DiffTextWithBaseIsPatchAndDigest)
{
    const QByteArray base = utf16(QStringLiteral("天地玄黄宇宙洪荒").repeated(50));
    DiffBaseFile::commitStagedDiffFile(diffDir(), {DiffBaseFile::stage(diffDir(), cidA, 2, base)});
    const QString text = QStringLiteral("天地玄黄宇宙洪荒").repeated(50) + QStringLiteral("日月盈昃");
    DocumentClient doc = document(cidA, chapterType, 2, QStringLiteral("7:2"));
    const QByteArray bytes = encodeOne(doc, {attr(2, text)});
    const QByteArray head = recordHead(cidA, chapterType, "7:2") + u32(2) + QByteArray(1, 4);
    ASSERT_TRUE(bytes.mid(41).startsWith(head));
    const QByteArray rest = bytes.mid(41 + head.size());
    // The casts to quint8 matter: where char is signed, a byte of 0x80 or more would be
    // sign-extended and spoil the higher bits.
    const quint32 patchLength
        = (quint8(rest[0]) << 24) | (quint8(rest[1]) << 16) | (quint8(rest[2]) << 8) | quint8(rest[3]);
    ASSERT_EQ(rest.size(), 4 + patchLength + 32);
    EXPECT_EQ(bspatch(base, rest.mid(4, patchLength)), utf16(text));
    EXPECT_EQ(rest.right(32), QCryptographicHash::hash(base, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(readAll(DiffBaseFile::stagePath(diffDir(), cidA, 2)), utf16(text));
    // The base copy itself is untouched until the package is committed.
    EXPECT_EQ(DiffBaseFile::readBase(diffDir(), cidA, 2), base);
}

// A base exists here, yet the text is written like any other string, with neither patch nor digest
// marker after it.
TEST_F(DatEncoderTest, IntactPackageWritesDiffTextPlainAndStagesNothing)
{
    DiffBaseFile::commitStagedDiffFile(diffDir(), {DiffBaseFile::stage(diffDir(), cidA, 2, "base")});
    DocumentClient doc = document(cidA, chapterType, 2, QStringLiteral("7:2"));
    const QByteArray bytes = encodeOne(doc, {attr(2, QStringLiteral("ab"))}, true);
    EXPECT_EQ(bytes.mid(41),
        recordHead(cidA, chapterType, "7:2") + u32(2) + QByteArray(1, 4) + u32(4) + utf16("ab"));
    EXPECT_TRUE(_staged.isEmpty());
    // This also requires the commit above to leave no stage directory behind.
    EXPECT_FALSE(QFileInfo::exists(diffDir() + "/stage"));
}

// The limit is checked after a record is written. The second text alone takes 2400 bytes, so its
// record is complete in the file when the exception comes, and the third document is never
// started.
TEST_F(DatEncoderTest, SizeLimitFailsAfterTheRecordThatPassedIt)
{
    DocumentClient small = document(cidA, chapterType, 1, QStringLiteral("7:1"));
    DocumentClient large = document(cidB, chapterType, 1, QStringLiteral("7:1"));
    DocumentClient never = document(cidVolume, chapterType, 1, QStringLiteral("7:1"));
    DatEncoder encoder(deviceId, datFile(), 7);
    try {
        encoder.encodeUpdateRegion(diffDir(), {&small, &large, &never},
            {{attr(1, QStringLiteral("short"))}, {attr(1, QString(1200, QChar(u'字')))},
                {attr(1, QStringLiteral("x"))}},
            2048);
        FAIL() << "no sizeLimit";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("sizeLimit"));
    }
    // The encoder can still be finished after the exception, which lets the test read what was
    // written.
    encoder.finishEncode();
    const QByteArray bytes = readAll(datFile());
    EXPECT_GT(bytes.size(), 2048);
    EXPECT_TRUE(bytes.contains(cidB.toLatin1()));
    EXPECT_FALSE(bytes.contains(cidVolume.toLatin1()));
}

TEST_F(DatEncoderTest, DeleteRegionCopiesTheTrashLog)
{
    TrashFile::appendTrashFile(trashFile(), 4, {document(cidB, bookType, -2, {})});
    DocumentClient doc = document(cidA, chapterType, 8, QStringLiteral("7:8"));
    DatEncoder encoder(deviceId, datFile(), 7, true);
    encoder.encodeUpdateRegion(diffDir(), {&doc}, {{attr(8, 3)}});
    // This sum works because an intact package sets doc.size to the record's length, whatever it
    // was before.
    const qint64 before = 41 + doc.size;
    encoder.encodeDeleteRegion(trashFile());
    encoder.finishEncode();
    EXPECT_EQ(encoder.lengthBeforeDelete(), before);
    // The delete marker comes first, then the trash log unchanged. lengthBeforeDelete stops ahead
    // of the marker.
    EXPECT_EQ(readAll(datFile()).mid(before), "delete--------------------------" + readAll(trashFile()));
}

// A reader has only the mask to tell which value comes next, so values must go from the lowest bit
// up. Mask 9 means bit 1, then bit 8, though the list gives them the other way round.
TEST_F(DatEncoderTest, ValuesGoInBitOrderWhateverTheListOrder)
{
    DocumentClient doc = document(cidA, chapterType, 9, QStringLiteral("7:9"));
    const QByteArray bytes = encodeOne(doc, {attr(8, 2), attr(1, QStringLiteral("t"))});
    EXPECT_EQ(bytes.mid(41).toHex(),
        (recordHead(cidA, chapterType, "7:9") + u32(9) + QByteArray(1, 4) + u32(2) + utf16("t")
            + QByteArray::fromHex("0200000002"))
            .toHex());
}

// Refused here: a value of type double, two values for the same bit, and a value list whose length
// differs from the document list.
TEST_F(DatEncoderTest, RefusesWhatItCannotWrite)
{
    DocumentClient doc = document(cidA, chapterType, 8, QStringLiteral("7:8"));
    DatEncoder encoder(deviceId, datFile(), 7);
    try {
        encoder.encodeUpdateRegion(diffDir(), {&doc}, {{attr(8, QVariant(1.5))}});
        FAIL();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未支持的类型"));
    }
    EXPECT_THROW(encoder.encodeUpdateRegion(diffDir(), {&doc}, {{attr(8, 1), attr(8, 2)}}), DocSyncException);
    EXPECT_THROW(encoder.encodeUpdateRegion(diffDir(), {&doc}, {}), DocSyncException);
    // A change of -2 removes bases at a path that contains the cid, so a cid made of parent steps
    // has to be refused before it could lead out of diffDir.
    DocumentClient hostile
        = document(QStringLiteral("../../../../../../../../../../../"), chapterType, -2, {});
    EXPECT_THROW(encoder.encodeUpdateRegion(diffDir(), {&hostile}, {{}}), DocSyncException);
    // Dropping the package still works after the failed calls and removes the partly written file.
    encoder.deleteEncode();
    EXPECT_FALSE(QFileInfo::exists(datFile()));
}

} // namespace
