/*
 * Drives DatDecoder over packages made in two ways: by DatEncoder for round trips, and byte by
 * byte with header, record and the value helpers for older layouts and damaged input. A test
 * writes the package to datFile(), commits base copies through DiffBaseFile where patches need
 * them, decodes with the sequence the device already holds, and compares the records handed on,
 * the logged errors, the staged copies and the disk. Encoder and decoder stage into the same
 * diffDir(), so the stage is cleaned in between wherever the reader's own copies are checked.
 * Later fixtures use packages long enough for several read windows.
 */
#include "entity/sync/codec/short_read_exception.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/file/dat_encoder.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/trash_file.h"
#include "sync_file_fixture.h"
#include "util/bsdiff/bsdiff.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QThreadPool>

#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

class DatDecoderTest : public SyncFileTest
{
protected:
    // Packs the head of a package: the version byte, the device id from version 2 on, then the
    // sequence and the intact flag. With the id that is 1 + 32 + 4 + 4 = 41 bytes, after which the
    // records begin.
    QByteArray header(int version, quint32 sequence, bool intact = false)
    {
        QByteArray out(1, char(version));
        if (version > 1) {
            out += deviceId.toLatin1();
        }
        return out + u32(sequence) + u32(intact ? 1 : 0);
    }

    // Packs one document record: cid, type byte, chain with its length, mask, values. The values
    // carry no attribute number, so the caller must lay them out from the lowest bit of the mask
    // to the highest. For mask 8 | 16 the value of 8 comes first.
    static QByteArray record(
        const QString &cid, int type, const QString &chain, quint32 mask, const QByteArray &values)
    {
        return cid.toLatin1() + QByteArray(1, char(type)) + u32(chain.size()) + chain.toLatin1() + u32(mask)
            + values;
    }

    // The length counts bytes, not characters: two characters of UTF-16 are announced as 4. The
    // caller encodes the text, which lets the same helper carry UTF-8, UTF-16 or a patch.
    static QByteArray text(const QByteArray &bytes) { return QByteArray(1, 4) + u32(bytes.size()) + bytes; }
    static QByteArray int32(quint32 v) { return QByteArray(1, 2) + u32(v); }

    // Makes the bytes the committed base copy of one value, going through stage and commit as the
    // real flow does. The mask names the value, so copies of different values of one document stay
    // apart. A second call for the same value replaces the copy.
    void commitBase(const QString &cid, qint64 mask, const QByteArray &bytes)
    {
        DiffBaseFile::commitStagedDiffFile(diffDir(), {DiffBaseFile::stage(diffDir(), cid, mask, bytes)});
    }
};

TEST_F(DatDecoderTest, WriterToReaderRoundTrip)
{
    const QString coverPath = path("pictures/cover.png");
    writeAll(coverPath, QByteArray(300000, 'c'));
    const QString draftPath = path("pictures/draft.bin");
    writeAll(draftPath, "draft bytes");
    DocumentClient created = document(cidA, chapterType, -1, QStringLiteral("7:-1"));
    // The reader below already holds sequence 5, so the step 3:-1 is old news and only 7:9 counts:
    // this record comes back with change 9, an edit of attributes 1 and 8, and not as a creation.
    DocumentClient modified = document(cidB, chapterType, 8 | 1, QStringLiteral("3:-1,7:9"));
    DocumentClient book = document(cidVolume, bookType, -2, QStringLiteral("2:-1,7:-2"));
    const QList<DocumentAttrPtr> createdValues {attr(1, QStringLiteral("第一章 开端")),
        attr(2, QStringLiteral("正文内容。\n第二段。")), attr(4, cidVolume), attr(8, 9999999999LL),
        attr(16, 1700000000000LL), attr(32, -5), attr(64, QVariant::fromValue(FileValue {coverPath})),
        attr(128, QVariant::fromValue(FileValue {draftPath}))};
    DatEncoder encoder(deviceId, datFile(), 7);
    // Documents and value lists are matched by position. The deleted book has an empty list
    // because its record carries no values.
    encoder.encodeUpdateRegion(diffDir(), {&created, &modified, &book},
        {createdValues, {attr(1, QStringLiteral("新标题")), attr(8, -2147483649LL)}, {}});
    encoder.finishEncode();

    DatDecoder decoder(datFile(), 5);
    EXPECT_EQ(decoder.version(), 6);
    EXPECT_EQ(decoder.deviceId(), deviceId);
    EXPECT_EQ(decoder.sequence(), 7);
    EXPECT_FALSE(decoder.isIntact());
    const Decoded out = decode(decoder);
    ASSERT_EQ(out.records.size(), 3u);
    const DocumentSpecialClient &a = out.records[0];
    EXPECT_EQ(a.cid, cidA);
    EXPECT_EQ(a.change, -1);
    EXPECT_EQ(a.chain, QStringLiteral("7:-1"));
    EXPECT_EQ(a.level, 4);
    EXPECT_EQ(a.size, created.size);
    EXPECT_EQ(a.status, 0);
    ASSERT_EQ(a.attrs.size(), createdValues.size());
    // Only the first six values can be compared directly. The last two are files, which the
    // decoder writes under its own cache folder, so their paths differ from the ones encoded and
    // their content is compared instead.
    for (qsizetype i = 0; i < 6; ++i) {
        EXPECT_EQ(a.attrs[i]->value(), createdValues[i]->value()) << a.attrs[i]->mark()->key().toStdString();
    }
    const QString decodedCover = valueOf(a, "cover").value<FileValue>().path;
    EXPECT_EQ(decodedCover, path("document/cache/datDecode/" + cidA + "/64/cover.png"));
    EXPECT_EQ(readAll(decodedCover), QByteArray(300000, 'c'));
    EXPECT_EQ(readAll(valueOf(a, "draft").value<FileValue>().path), "draft bytes");

    const DocumentSpecialClient &b = out.records[1];
    EXPECT_EQ(b.change, 9);
    EXPECT_EQ(valueOf(b, "title"), QVariant(QStringLiteral("新标题")));
    EXPECT_EQ(valueOf(b, "words").toLongLong(), -2147483649LL);
    EXPECT_EQ(out.records[2].change, -2);
    EXPECT_TRUE(out.records[2].attrs.isEmpty());
    // The diff-transfer values are staged for the commit that follows the apply.
    EXPECT_EQ(decoder.stagedFiles(),
        (QStringList {
            DiffBaseFile::stagePath(diffDir(), cidA, 2), DiffBaseFile::stagePath(diffDir(), cidA, 128)}));
    // The length counts from the start of the file, head included. Without a delete region it is
    // the whole file.
    EXPECT_EQ(decoder.updateRegionLength(), readAll(datFile()).size());
}

TEST_F(DatDecoderTest, PatchAgainstTheSameBaseRebuildsTheText)
{
    // The new text is the old one with a sentence added at the end, the easy case for a patch, and
    // the size check below relies on that.
    const QString before = QStringLiteral("天地玄黄，宇宙洪荒。").repeated(200);
    const QString after = before + QStringLiteral("日月盈昃，辰宿列张。");
    commitBase(cidA, 2, utf16(before));
    DocumentClient doc = document(cidA, chapterType, 2, QStringLiteral("3:-1,7:2"));
    DatEncoder encoder(deviceId, datFile(), 7);
    encoder.encodeUpdateRegion(diffDir(), {&doc}, {{attr(2, after)}});
    encoder.finishEncode();
    // The encoder has staged its own new copy. Without this cleaning, the staged copy checked at
    // the end could be the encoder's and prove nothing about the decoder.
    DiffBaseFile::cleanStagedDiffFile(diffDir());
    // The new text has 2,010 characters, 4,020 bytes in UTF-16, so the package must stay under
    // 1,005 bytes. That shows the value went out as a patch, without which the rest of the test
    // would not touch the base copy.
    EXPECT_LT(readAll(datFile()).size(), utf16(after).size() / 4);

    const Decoded out = decodeFile(datFile(), 3);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(valueOf(out.records[0], "content"), QVariant(after));
    EXPECT_EQ(out.records[0].status, 0);
    EXPECT_TRUE(out.errors.isEmpty());
    EXPECT_EQ(readAll(DiffBaseFile::stagePath(diffDir(), cidA, 2)), utf16(after));
}

// A copy staged for one value of a document is never the base of another value of it: a patch of the
// text reads the committed text copy although the draft of the same document was staged before it.
TEST_F(DatDecoderTest, APatchReadsTheBaseOfItsOwnValueBesideAnotherStagedOfTheSameDocument)
{
    const QString before = QStringLiteral("天地玄黄，宇宙洪荒。").repeated(200);
    const QString after = before + QStringLiteral("日月盈昃，辰宿列张。");
    commitBase(cidA, 2, utf16(before));
    const QString draftPath = path("pictures/draft.bin");
    writeAll(draftPath, "draft bytes");
    // Two records share one cid but change different values. The draft comes first, so its staged
    // copy exists by the time the patch of the text looks for its base.
    DocumentClient draft = document(cidA, chapterType, 128, QStringLiteral("3:-1,7:128"));
    DocumentClient text = document(cidA, chapterType, 2, QStringLiteral("3:-1,7:2"));
    DatEncoder encoder(deviceId, datFile(), 7);
    encoder.encodeUpdateRegion(diffDir(), {&draft, &text},
        {{attr(128, QVariant::fromValue(FileValue {draftPath}))}, {attr(2, after)}});
    encoder.finishEncode();
    DiffBaseFile::cleanStagedDiffFile(diffDir());

    DatDecoder decoder(datFile(), 3);
    const Decoded out = decode(decoder);
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_TRUE(out.errors.isEmpty());
    EXPECT_EQ(out.records[1].status, 0);
    EXPECT_EQ(valueOf(out.records[1], "content"), QVariant(after));
    EXPECT_EQ(decoder.stagedFiles(),
        (QStringList {
            DiffBaseFile::stagePath(diffDir(), cidA, 128), DiffBaseFile::stagePath(diffDir(), cidA, 2)}));
}

// A base copy this device holds that is not the one the sender patched against: the value is kept
// back with the flag and a log line, as for a missing copy, never handed on as the chapter's text;
// the base copy stays as it is (nothing staged over it).
TEST_F(DatDecoderTest, ABaseCopyThatDoesNotMatchHandsOnNothingAndFlags)
{
    const QByteArray sent = utf16(QStringLiteral("　　第一章的正文，𠀀。").repeated(20));
    const QByteArray patch = bsdiff(sent, utf16(QStringLiteral("　　第一章改过的正文。").repeated(20)));
    // The digest is taken over the text the patch was made from, not over the result. It follows
    // the patch in the record and lets the reader compare its own base before applying anything.
    const QByteArray digest = QCryptographicHash::hash(sent, QCryptographicHash::Md5).toHex();
    writeAll(datFile(),
        header(6, 7) + record(cidA, chapterType, QStringLiteral("3:-1,7:2"), 2, text(patch) + digest));
    struct DamagedBase
    {
        const char *name;
        QByteArray bytes;
    };
    const DamagedBase bases[] = {
        {"another text", utf16(QStringLiteral("local base"))},
        {"emptied by a power loss before it was flushed", QByteArray()},
        {"cut short", sent.left(sent.size() / 2)},
    };
    for (const DamagedBase &base : bases) {
        // Whether the package came from this device changes only the reporting: the value is held
        // back both ways, but the device's own package raises neither the status flag nor a log
        // line.
        for (bool fromSelf : {false, true}) {
            SCOPED_TRACE(std::string(base.name) + (fromSelf ? ", own package" : ""));
            commitBase(cidA, 2, base.bytes);
            const Decoded out = decodeFile(datFile(), 3, fromSelf);
            ASSERT_EQ(out.records.size(), 1u);
            EXPECT_FALSE(valueOf(out.records[0], "content").isValid());
            EXPECT_EQ(out.records[0].status, fromSelf ? 0 : 1);
            ASSERT_EQ(out.errors.size(), fromSelf ? 0 : 1);
            if (!fromSelf) {
                EXPECT_TRUE(
                    out.errors[0].startsWith(QStringLiteral("DatMD5不匹配 1 3 7 type:14 cid:") + cidA))
                    << out.errors[0].toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(DiffBaseFile::stagePath(diffDir(), cidA, 2)));
            // The base must be left alone even when it is damaged, as nothing has been received
            // that could take its place.
            EXPECT_EQ(DiffBaseFile::readBase(diffDir(), cidA, 2), base.bytes);
        }
    }
}

// Patches that must never replace a chapter: each hands on no value, with the flag and a log line,
// and the base copy stays the next base.
TEST_F(DatDecoderTest, PatchThatProvesNothingHandsOnNothing)
{
    // Eight bytes, highest first, the form of the three lengths after the patch's magic. The first
    // two are the sizes of packed blocks and the third is the length of the new text.
    auto be64 = [](qint64 v) {
        QByteArray out(8, '\0');
        for (int i = 0; i < 8; ++i) {
            out[i] = char(quint64(v) >> (56 - 8 * i));
        }
        return out;
    };
    const QByteArray zeros(8 << 20, '\0');
    // qCompress puts a four-byte length in front of the zlib data. The patch blocks go without it,
    // so it is cut off. Eight MiB of zeros pack into a small block, which the last patch below
    // pairs with a claimed new length of only 10 bytes.
    const QByteArray zeroBomb = qCompress(zeros).mid(4);
    const QByteArray emptyBlock = qCompress(QByteArray()).mid(4);
    const std::pair<const char *, QByteArray> patches[] = {
        {"garbage", QByteArray("BZDIFF40garbage")},
        {"zeros", QByteArray("BZDIFF40") + QByteArray(24, '\0')},
        {"empty_result_with_garbage_blocks",
            QByteArray("BZDIFF40") + be64(3) + be64(3) + be64(0) + "garbage!!"},
        {"blocks_far_beyond_the_new_length",
            QByteArray("BZDIFF40") + be64(emptyBlock.size()) + be64(zeroBomb.size()) + be64(10) + emptyBlock
                + zeroBomb + emptyBlock},
    };
    const QByteArray base = utf16(QStringLiteral("第一章的正文"));
    // The digest matches the committed base, so the comparison of the base passes and the reader
    // gets as far as the patch itself. That is why the log line expected here differs from the one
    // for a base that does not match.
    const QByteArray digest = QCryptographicHash::hash(base, QCryptographicHash::Md5).toHex();
    for (const auto &[name, patch] : patches) {
        SCOPED_TRACE(name);
        commitBase(cidA, 2, base);
        writeAll(datFile(),
            header(6, 7) + record(cidA, chapterType, QStringLiteral("3:-1,7:2"), 2, text(patch) + digest));
        const Decoded out = decodeFile(datFile(), 3);
        ASSERT_EQ(out.records.size(), 1u);
        EXPECT_FALSE(valueOf(out.records[0], "content").isValid());
        EXPECT_EQ(out.records[0].status, 1);
        ASSERT_EQ(out.errors.size(), 1);
        EXPECT_TRUE(out.errors[0].startsWith(QStringLiteral("DatMD5校验 1 3 7 type:14 cid:") + cidA));
        EXPECT_FALSE(QFileInfo::exists(DiffBaseFile::stagePath(diffDir(), cidA, 2)));
        EXPECT_EQ(DiffBaseFile::readBase(diffDir(), cidA, 2), base);
    }
}

TEST_F(DatDecoderTest, PatchWithoutBaseIsNeverTakenAsText)
{
    // No base is committed in this test. The mask 3 puts a whole title in front of the patch,
    // which shows that one value held back does not cost the record its other values, and that the
    // reader still finds its place after the title.
    const QByteArray patch = bsdiff(utf16(QStringLiteral("their base")), utf16(QStringLiteral("their text")));
    const QByteArray values = text(utf16(QStringLiteral("title"))) + text(patch) + QByteArray(32, 'f');
    writeAll(datFile(), header(6, 7) + record(cidA, chapterType, QStringLiteral("3:-1,7:3"), 3, values));
    const Decoded out = decodeFile(datFile(), 3);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(valueOf(out.records[0], "title"), QVariant(QStringLiteral("title")));
    EXPECT_FALSE(valueOf(out.records[0], "content").isValid());
    EXPECT_EQ(out.records[0].status, 1);
    EXPECT_EQ(out.errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(DiffBaseFile::stagePath(diffDir(), cidA, 2)));
}

TEST_F(DatDecoderTest, IntactPackageReadsDiffTextWholeAndStagesIt)
{
    // With the intact flag set, the content is the text itself and no digest follows it. No base
    // copy is needed, yet the text is still staged, since later patches will be made against it.
    writeAll(datFile(),
        header(6, 7, true) + record(cidA, chapterType, QStringLiteral("7:2"), 2, text(utf16("whole"))));
    DatDecoder decoder(datFile(), 3);
    EXPECT_TRUE(decoder.isIntact());
    const Decoded out = decode(decoder);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(valueOf(out.records[0], "content"), QVariant(QStringLiteral("whole")));
    EXPECT_EQ(decoder.stagedFiles(), QStringList {DiffBaseFile::stagePath(diffDir(), cidA, 2)});
}

TEST_F(DatDecoderTest, AValueStagedTwiceKeepsTheLaterCopyWhetherWrittenAtOnceOrHeldBack)
{
    // The order is A, B, A: a copy for another document lies between the two for A, so the later
    // text must win even when the two are not neighbours.
    writeAll(datFile(),
        header(6, 7, true) + record(cidA, chapterType, QStringLiteral("7:2"), 2, text(utf16("先写的")))
            + record(cidB, chapterType, QStringLiteral("7:2"), 2, text(utf16("另一章")))
            + record(cidA, chapterType, QStringLiteral("7:2"), 2, text(utf16("后写的"))));
    const QString stagedA = DiffBaseFile::stagePath(diffDir(), cidA, 2);
    const QString stagedB = DiffBaseFile::stagePath(diffDir(), cidB, 2);
    struct Mode
    {
        const char *name;
        bool deferred;
        bool started;
    };
    // In the first mode the copies are on disk when decode returns. In the other two they wait in
    // memory, and startStagedCopies may begin the writing before writeStagedCopies asks for the
    // result.
    for (const Mode &mode :
        {Mode {"written at once", false, false}, Mode {"held back until asked", true, false},
            Mode {"started on a thread of their own", true, true}}) {
        SCOPED_TRACE(mode.name);
        const bool deferred = mode.deferred;
        DiffBaseFile::cleanStagedDiffFile(diffDir());
        DatDecoder decoder(datFile(), 3);
        DatDecoder::Folders where = folders();
        where.deferStaging = deferred;
        decoder.decode(
            false, where, [](DocumentSpecialClient &&) {},
            [&](int type) { return _sync.getDocumentLevel(type); },
            [&](int type) -> const QList<AttrMarkPtr> & { return _sync.getAllDocumentAttrMarks(type); });
        // The list names a path once for each value staged, repeats included, and is complete
        // before anything held back has been written.
        EXPECT_EQ(decoder.stagedFiles(), (QStringList {stagedA, stagedB, stagedA}));
        EXPECT_EQ(QFileInfo::exists(stagedA), !deferred);
        if (mode.started)
            decoder.startStagedCopies();
        // Called in each mode: it must do no harm where the copies are already written, and must
        // return only when those started early are on disk.
        decoder.writeStagedCopies();
        EXPECT_EQ(readAll(stagedA), utf16("后写的"));
        EXPECT_EQ(readAll(stagedB), utf16("另一章"));
        // Asking again writes nothing over them.
        writeAll(stagedB, "changed since");
        decoder.writeStagedCopies();
        EXPECT_EQ(readAll(stagedB), "changed since");
    }
}

// Copies held back that cannot be written fail when they are asked for, whether they were started
// early or not, and only once; a failed package drops them with their failure.
TEST_F(DatDecoderTest, HeldBackCopiesThatCannotBeWrittenFailWhenAskedForOrAreDropped)
{
    writeAll(datFile(),
        header(6, 7, true) + record(cidA, chapterType, QStringLiteral("7:2"), 2, text(utf16("第一章")))
            + record(cidB, chapterType, QStringLiteral("7:2"), 2, text(utf16("第二章"))));
    struct Case
    {
        const char *name;
        bool started;
        bool dropped;
    };
    const Case cases[] = {
        {"asked for", false, false},
        {"started early, then asked for", true, false},
        {"started early, then dropped", true, true},
        {"dropped", false, true},
    };
    // Starting and dropping are varied independently. A failure met on the early start must not
    // surface there but wait for writeStagedCopies, and dropStagedCopies must discard it along
    // with the copies.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DiffBaseFile::cleanStagedDiffFile(diffDir());
        DatDecoder decoder(datFile(), 3);
        DatDecoder::Folders where = folders();
        where.deferStaging = true;
        // The decode has to succeed before the stage folder is blocked. As the copies are held
        // back, it does not need the folder itself.
        decoder.decode(
            false, where, [](DocumentSpecialClient &&) {},
            [&](int type) { return _sync.getDocumentLevel(type); },
            [&](int type) -> const QList<AttrMarkPtr> & { return _sync.getAllDocumentAttrMarks(type); });
        // A file where the stage folder should be.
        writeAll(diffDir() + QStringLiteral("/stage"), "in the way");
        if (c.started)
            decoder.startStagedCopies();
        if (c.dropped) {
            decoder.dropStagedCopies();
        } else {
            try {
                decoder.writeStagedCopies();
                ADD_FAILURE() << "no failure";
            } catch (const DocSyncException &error) {
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法创建目录")))
                    << error.message().toStdString();
            }
        }
        // A failure is reported once. After it, or after a drop, there is nothing left to write,
        // so a further call returns quietly although the folder is still blocked.
        EXPECT_NO_THROW(decoder.writeStagedCopies());
        EXPECT_EQ(readAll(diffDir() + QStringLiteral("/stage")), "in the way");
        // Frees the path again, so that the next case starts without the obstacle.
        QFile::remove(diffDir() + QStringLiteral("/stage"));
    }
}

TEST_F(DatDecoderTest, OnlyNewerStepsAreApplied)
{
    const QByteArray values = int32(100) + int32(200);
    // Two steps, one value each. For a reader at 6 the step 5:8 is old and 8:16 is new, so the 100
    // has to be read past and only the 200 handed on.
    const QByteArray first = record(cidA, chapterType, QStringLiteral("5:8,8:16"), 8 | 16, values);
    const QByteArray second = record(cidB, chapterType, QStringLiteral("9:8"), 8, int32(300));
    writeAll(datFile(), header(6, 9) + first + second);

    Decoded out = decodeFile(datFile(), 6);
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_EQ(out.records[0].change, 16);
    ASSERT_EQ(out.records[0].attrs.size(), 1);
    EXPECT_EQ(out.records[0].attrs[0]->mark()->key(), QStringLiteral("createdAt"));
    EXPECT_EQ(out.records[0].attrs[0]->value().toLongLong(), 200);
    // The size is that of the record as it lies in the package, with the value that was skipped:
    // 32 + 1 + 4 + 8 + 4 + 10 = 59 bytes.
    EXPECT_EQ(out.records[0].size, first.size());

    // At 8 the step 8:16 is no longer newer, so the first record yields nothing at all, while its
    // bytes must still be stepped over to reach the second.
    out = decodeFile(datFile(), 8);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].cid, cidB);
    EXPECT_EQ(out.records[0].attrs[0]->value().toLongLong(), 300);
}

TEST_F(DatDecoderTest, DeletionTheDeviceHoldsIsSkippedWithoutAMask)
{
    // A deleted document's record ends after its chain, whatever steps the reader already holds.
    const QByteArray chain = "3:-1,4:-2";
    const QByteArray deleted = cidA.toLatin1() + QByteArray(1, char(chapterType)) + u32(chain.size()) + chain;
    const QByteArray next = record(cidB, chapterType, QStringLiteral("5:8"), 8, int32(300));
    writeAll(datFile(), header(6, 5) + deleted + next);

    // At 4 the deletion 4:-2 is already known and 5:8 is new; at 5 both are known. A reader that
    // expected a mask after the deletion would take the first four bytes of the next cid for it
    // and lose its place.
    for (const std::int64_t clientSequence : {4, 5}) {
        const Decoded out = decodeFile(datFile(), clientSequence);
        ASSERT_EQ(out.records.size(), clientSequence == 4 ? 1u : 0u) << clientSequence;
        if (clientSequence == 4) {
            EXPECT_EQ(out.records[0].cid, cidB);
            EXPECT_EQ(out.records[0].attrs[0]->value().toLongLong(), 300);
        }
    }
}

TEST_F(DatDecoderTest, CreatedDocumentGetsDefaultsOrFails)
{
    // The created book brings only attribute 1, its name. The decoder adds createdAt with its
    // default of 1, so two attributes come back although one was sent.
    writeAll(
        datFile(), header(6, 9) + record(cidB, bookType, QStringLiteral("9:-1"), 1, text(utf16("书名"))));
    Decoded out = decodeFile(datFile(), 8);
    ASSERT_EQ(out.records.size(), 1u);
    ASSERT_EQ(out.records[0].attrs.size(), 2);
    EXPECT_EQ(out.records[0].attrs[1]->mark()->key(), QStringLiteral("createdAt"));
    EXPECT_EQ(out.records[0].attrs[1]->value().toLongLong(), 1);
    EXPECT_EQ(out.records[0].level, 2);

    // Here the mask is 2, so the name is absent. It has no default to fall back on, and the whole
    // decode fails instead of handing on a book without a name.
    writeAll(datFile(), header(6, 9) + record(cidB, bookType, QStringLiteral("9:-1"), 2, int32(5)));
    try {
        decodeFile(datFile(), 8);
        FAIL();
    } catch (const DocSyncException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("缺少文档属性name"));
    }
}

struct VersionCase
{
    int version;
    const char *deviceId;
    bool utf8Texts;
    // Whether the content is followed by a field of digest length. Here it holds the word intact
    // padded with dashes, which marks the text as whole, so it is read without a base copy
    // although the intact flag in the head is 0.
    bool trailer;
};

class DatDecoderVersions
    : public DatDecoderTest
    , public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(DatDecoderVersions, ReadsEveryOlderLayout)
{
    const VersionCase &c = GetParam();
    const QString title = QStringLiteral("标题");
    const QByteArray titleBytes = c.utf8Texts ? title.toUtf8() : utf16(title);
    const QByteArray content = c.utf8Texts ? QByteArray("body") : utf16("body");
    const QByteArray values = text(titleBytes) + text(content)
        + (c.trailer ? QByteArray("intact--------------------------") : QByteArray());
    // The sequence has four different bytes, so a wrong byte order or a head read at the wrong
    // offset cannot pass unnoticed. Version 1 has no device id, and the reader answers version:1
    // in its place.
    writeAll(datFile(),
        header(c.version, 0x0a0b0c0d) + record(cidA, chapterType, QStringLiteral("2:-1,3:3"), 3, values));
    DatDecoder decoder(datFile(), 2);
    EXPECT_EQ(decoder.sequence(), 0x0a0b0c0d);
    EXPECT_EQ(decoder.deviceId(), QString::fromLatin1(c.deviceId));
    const Decoded out = decode(decoder);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(valueOf(out.records[0], "title"), QVariant(title));
    EXPECT_EQ(valueOf(out.records[0], "content"), QVariant(QStringLiteral("body")));
}

INSTANTIATE_TEST_SUITE_P(Versions, DatDecoderVersions,
    ::testing::Values(VersionCase {1, "version:1", true, false},
        VersionCase {2, "DEVICE0123456789abcdefghijklmnop", true, false},
        VersionCase {4, "DEVICE0123456789abcdefghijklmnop", true, true},
        VersionCase {6, "DEVICE0123456789abcdefghijklmnop", false, true}),
    [](const auto &info) { return std::string("v").append(std::to_string(info.param.version)); });

TEST_F(DatDecoderTest, NewerVersionIsRefused)
{
    // 7 is the first version past the newest one read here. 200 is above 127, so a reader taking
    // the byte as signed would see -56 and mistake it for an old version.
    for (int version : {7, 200}) {
        writeAll(datFile(), header(version, 1));
        try {
            // The refusal comes from the constructor, before any record can be asked for.
            DatDecoder decoder(datFile(), 0);
            FAIL() << version;
        } catch (const DocSyncException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("APP版本过低，请升级到最新版本"));
        }
    }
}

TEST_F(DatDecoderTest, CompactionPackageReportsNewerDeletionsAndTakesTheLog)
{
    const QString tmpLog = path("other/trash");
    QDir().mkpath(path("other"));
    // Three deletions logged at sequences 2, 4 and 6. For the reader at 3 further down, the last
    // two are news and the first is not.
    TrashFile::appendTrashFile(tmpLog, 2, {document(cidVolume, chapterType, -2, {})});
    TrashFile::appendTrashFile(tmpLog, 4, {document(cidB, bookType, -2, {})});
    TrashFile::appendTrashFile(tmpLog, 6, {document(cidA, chapterType, -2, {})});
    // Attribute files of a book whose deletion is in the log. Learning of that deletion must
    // remove the folder.
    writeAll(path("document/attr/" + cidB + "/1/file"), "attr");
    DocumentClient doc
        = document(QStringLiteral("live____________________________"), chapterType, 8, QStringLiteral("7:8"));
    DatEncoder encoder(deviceId, datFile(), 7, true);
    encoder.encodeUpdateRegion(diffDir(), {&doc}, {{attr(8, 1)}});
    encoder.encodeDeleteRegion(tmpLog);
    encoder.finishEncode();

    // A device with nothing yet learns of no deletions, only of the live document.
    Decoded none = decodeFile(datFile(), 0);
    ASSERT_EQ(none.records.size(), 1u);
    EXPECT_EQ(none.records[0].cid, doc.cid);
    EXPECT_EQ(readAll(trashFile()), readAll(tmpLog));

    // The first decode has already put the log in place. Removing it makes the last check prove
    // that the second decode writes it again.
    QFile::remove(trashFile());
    DatDecoder decoder(datFile(), 3);
    const Decoded out = decode(decoder);
    EXPECT_EQ(decoder.updateRegionLength(), encoder.lengthBeforeDelete());
    ASSERT_EQ(out.records.size(), 3u);
    EXPECT_EQ(out.records[0].cid, doc.cid);
    // Deletions follow the live documents, the newest first: sequence 6, then 4.
    EXPECT_EQ(out.records[1].cid, cidA);
    EXPECT_EQ(out.records[1].change, -2);
    // The document was logged as chapterType yet comes back with type 0, while the book below
    // keeps its type. Code that handles a reported deletion cannot count on the type.
    EXPECT_EQ(out.records[1].type, 0);
    EXPECT_EQ(out.records[2].cid, cidB);
    EXPECT_EQ(out.records[2].type, bookType);
    EXPECT_FALSE(QFileInfo::exists(path("document/attr/" + cidB)));
    EXPECT_EQ(readAll(trashFile()), readAll(tmpLog));
}

// One package that must be refused. The function gets a valid head and appends the bad part, so
// the failure comes from the records and not from the head; the message is a fragment that the
// error must contain.
struct HostileCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &header)> package;
    const char *message;
};

class DatDecoderHostile
    : public DatDecoderTest
    , public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(DatDecoderHostile, FailsWithoutWritingOutsideTheFolder)
{
    writeAll(trashFile(), "old log");
    writeAll(datFile(), GetParam().package(header(6, 7)));
    // What was on disk before the decode. Anything new afterwards may lie only in the stage and
    // the decode cache, which can hold leftovers of a failed package.
    const QStringList before = allFiles();
    std::vector<DocumentSpecialClient> reported;
    try {
        DatDecoder decoder(datFile(), 3);
        reported = decode(decoder).records;
        ADD_FAILURE() << "package accepted";
    } catch (const AppException &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.message().toStdString();
    }
    EXPECT_TRUE(reported.empty());
    for (const QString &file : allFiles()) {
        EXPECT_TRUE(before.contains(file) || file.startsWith("document/diff/stage/")
            || file.startsWith("document/cache/"))
            << file.toStdString();
    }
    // The log is replaced only by a package that was read to its end, so a failure must leave the
    // old one.
    EXPECT_EQ(readAll(trashFile()), "old log");
}

const QString goodCid = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");

// Does what the fixture's record does, as a free function: the case lambdas below stand outside
// the class and cannot reach its protected helpers. The type is fixed to 14, the number
// chapterType shows in the log lines above.
QByteArray rec(const QString &cid, const QString &chain, quint32 mask, const QByteArray &values)
{
    auto be = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i) {
            out[i] = char(v >> (24 - 8 * i));
        }
        return out;
    };
    return cid.toLatin1() + QByteArray(1, 14) + be(chain.size()) + chain.toLatin1() + be(mask) + values;
}

// A file value: tag 5, then name and content, each behind its length. The name goes in as raw
// bytes so that cases can use ones no encoder would take from a path.
QByteArray file(const QByteArray &name, const QByteArray &content)
{
    auto be = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i) {
            out[i] = char(v >> (24 - 8 * i));
        }
        return out;
    };
    return QByteArray(1, 5) + be(name.size()) + name + be(content.size()) + content;
}

INSTANTIATE_TEST_SUITE_P(Cases, DatDecoderHostile,
    ::testing::Values(HostileCase {"cid_climbing_out",
                          [](const QByteArray &h) {
                              return h + QByteArray("../../../../../../../../../../../") + QByteArray(1, 14)
                                  + QByteArray(4, '\0');
                          },
                          "无效的文档cid"},
        HostileCase {"deleted_cid_climbing_out",
            [](const QByteArray &h) {
                // A deletion carries no values, but its cid still leads to the folder that is
                // removed with the document, so it has to be checked as strictly. Backslashes are
                // used because they separate folders on Windows.
                return h + QByteArray("..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\") + QByteArray(1, 14)
                    + QByteArray::fromHex("00000004") + "9:-2";
            },
            "无效的文档cid"},
        HostileCase {"file_name_dot_dot",
            [](const QByteArray &h) { return h + rec(goodCid, "7:64", 64, file("..", "x")); },
            "无效的文件名"},
        HostileCase {"file_name_ending_in_dot_dot",
            [](const QByteArray &h) { return h + rec(goodCid, "7:64", 64, file("sub/..", "x")); },
            "无效的文件名"},
        HostileCase {"file_name_with_nul",
            [](const QByteArray &h) {
                // The length 3 is given because a literal read as a C string would end at the NUL
                // and leave the harmless name a.
                return h + rec(goodCid, "7:64", 64, file(QByteArray("a\0b", 3), "x"));
            },
            "无效的文件名"},
        HostileCase {"truncated_record",
            [](const QByteArray &h) { return h + rec(goodCid, "7:8", 8, QByteArray::fromHex("020000")); },
            "文件数据不完整"},
        HostileCase {"truncated_text",
            [](const QByteArray &h) {
                // Announces 255 bytes of text and delivers three.
                return h + rec(goodCid, "7:1", 1, QByteArray::fromHex("04000000ff") + "abc");
            },
            "文件数据不完整"},
        HostileCase {"truncated_file_content",
            [](const QByteArray &h) {
                // The record takes 45 bytes up to its values and the file value 15, of which the
                // last is the content. chopped(1) removes that byte, so a content of length 1 is
                // announced and none follows.
                return h + rec(goodCid, "7:64", 64, file("a.png", "x").chopped(1) + "").left(h.size() + 60);
            },
            "文件数据不完整"},
        HostileCase {"huge_chain_length",
            [](const QByteArray &h) {
                // A length of 4,294,967,295 has to be held against the bytes left in the file
                // before anything is reserved or read. As a signed number it would be -1.
                return h + goodCid.toLatin1() + QByteArray(1, 14) + QByteArray::fromHex("ffffffff");
            },
            "文件数据不完整"},
        HostileCase {"unknown_tag",
            [](const QByteArray &h) { return h + rec(goodCid, "7:8", 8, QByteArray::fromHex("0900000001")); },
            "未识别的类型:9"},
        HostileCase {"unknown_attribute",
            [](const QByteArray &h) {
                // Bit 4096 belongs to no attribute the chapter type has. The value's own length
                // can be read, but the package is refused with the same advice as one of a newer
                // version.
                return h + rec(goodCid, "7:4096", 4096, QByteArray::fromHex("0200000001"));
            },
            "APP版本过低"},
        HostileCase {"unknown_type",
            [](const QByteArray &h) {
                QByteArray r = rec(goodCid, "7:8", 8, QByteArray::fromHex("0200000001"));
                // The byte after the 32 characters of the cid is the type.
                r[32] = 99;
                return h + r;
            },
            "不存在的文档类型 type:99"},
        HostileCase {"delete_region_with_bad_cid",
            [](const QByteArray &h) {
                return h + "delete--------------------------" + "../../../../../../../../../../.."
                    + QByteArray::fromHex("0000002000000009");
            },
            "无效的文档cid"},
        HostileCase {"delete_region_truncated",
            [](const QByteArray &h) {
                // The first number is 0x40, or 64, while a single cid of 32 characters stands
                // before it. The case above has 0x20 for its one cid.
                return h + "delete--------------------------" + goodCid.toLatin1()
                    + QByteArray::fromHex("0000004000000009");
            },
            "回收记录已损坏"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatDecoderTest, FileNameIsItsLastComponent)
{
    // Backslashes count as separators whatever the platform, so the folders are cut off and
    // evil.png lands in the cache. A name is refused only when what remains is unusable, as with
    // sub/.. above.
    writeAll(datFile(), header(6, 7) + rec(goodCid, "7:64", 64, file("..\\..\\..\\evil.png", "bytes")));
    const Decoded out = decodeFile(datFile(), 3);
    ASSERT_EQ(out.records.size(), 1u);
    const QString decoded = valueOf(out.records[0], "cover").value<FileValue>().path;
    EXPECT_EQ(decoded, path("document/cache/datDecode/" + goodCid + "/64/evil.png"));
    EXPECT_EQ(readAll(decoded), "bytes");
    EXPECT_FALSE(QFileInfo::exists(path("evil.png")));
    EXPECT_FALSE(QFileInfo::exists(path("document/evil.png")));
}

} // namespace

namespace {

TEST_F(DatDecoderTest, DamagedPackagesFailCleanly)
{
    // A package with every kind of value, a patch against a base copy and a delete region.
    const QByteArray base = utf16(QStringLiteral("天地玄黄，宇宙洪荒。").repeated(20));
    commitBase(cidA, 2, base);
    writeAll(path("pictures/cover.png"), QByteArray(200, 'p'));
    DocumentClient doc = document(cidA, chapterType, -1, QStringLiteral("7:-1"));
    DocumentClient gone = document(cidB, bookType, -2, QStringLiteral("5:-1,7:-2"));
    TrashFile::appendTrashFile(path("log"), 6, {document(cidVolume, bookType, -2, {})});
    {
        DatEncoder encoder(deviceId, datFile(), 7);
        encoder.encodeUpdateRegion(diffDir(), {&doc, &gone},
            {{attr(1, QStringLiteral("标题")), attr(2, QStringLiteral("天地玄黄，宇宙洪荒。").repeated(21)),
                 attr(4, cidVolume), attr(8, -7), attr(16, 5),
                 attr(64, QVariant::fromValue(FileValue {path("pictures/cover.png")})),
                 attr(128, QVariant::fromValue(FileValue {}))},
                {}});
        encoder.encodeDeleteRegion(path("log"));
        encoder.finishEncode();
    }
    const QByteArray good = readAll(datFile());
    // Drops the copies staged by the encoder, so the rounds below start from the committed base
    // alone.
    DiffBaseFile::cleanStagedDiffFile(diffDir());
    // The undamaged package must decode first, or the rejections counted below would mean nothing.
    // The three records are the chapter, the deleted book and the deletion at sequence 6 from the
    // log.
    ASSERT_EQ(decodeFile(datFile(), 3).records.size(), 3u);

    // The seed fixes the numbers of the engine, but the standard leaves the mapping of the
    // distribution open, so the positions hit may differ from one standard library to another. The
    // result is therefore only bounded from below.
    std::mt19937 rng(11);
    int rejected = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = good;
        // Starts at 41, the first byte after the head, so that the damage falls on records and the
        // delete region.
        std::uniform_int_distribution<qsizetype> at(41, damaged.size() - 1);
        // One, two or three bytes are overwritten, by round. A byte may be given the value it
        // already had, or may change only the text of a value, so a round that decodes is no
        // failure.
        for (int flips = 1 + round % 3; flips > 0; --flips) {
            damaged[at(rng)] = char(rng());
        }
        if (round % 5 == 0) {
            damaged.truncate(at(rng));
        }
        writeAll(datFile(), damaged);
        try {
            decodeFile(datFile(), 3);
        } catch (const AppException &) {
            // Damage may end only in an AppException; any other exception leaves the test and
            // fails it.
            ++rejected;
        }
        const QStringList top
            = QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        ASSERT_EQ(top, (QStringList {"document", "log", "pictures"})) << round;
        // Puts the base back, so that each round starts from the same copy whatever the damaged
        // package did to it.
        commitBase(cidA, 2, base);
    }
    EXPECT_GT(rejected, 50);
}

} // namespace

namespace {

// One value of a package read by the window: the document it changes, the length of its new text and
// whether this device lacks the base copy the patch was made against.
struct Change
{
    int doc;
    int chars;
    bool baseMissing = false;
};

struct ManyChangesCase
{
    const char *name;
    std::vector<Change> changes;
};

QString cidOf(int doc)
{
    // Three letters and 29 digits padded with zeros give the 32 characters a cid must have.
    return QStringLiteral("doc%1").arg(doc, 29, 10, QLatin1Char('0'));
}

// Builds a text that the same arguments always reproduce and that differs by seed. textOf(1, 2)
// gives U+4E0D and U+4E14. A negative seed can make the remainder negative, at lowest -1999, which
// is U+4631: still an ordinary character and no surrogate.
QString textOf(int seed, int chars)
{
    QString text;
    text.reserve(chars);
    for (int k = 0; k < chars; ++k) {
        text.append(QChar(0x4E00 + (k * 7 + seed * 13 + k / 50) % 2000));
    }
    return text;
}

std::vector<Change> manySmallThenTwoAgain()
{
    std::vector<Change> changes;
    // The lengths run through 1, 38, 75, 112 and 149. The 600 documents are there to fill more
    // than one window, so that the two changes added afterwards meet documents whose first change
    // lies in an earlier one.
    for (int doc = 0; doc < 600; ++doc) {
        changes.push_back({doc, 1 + doc % 5 * 37});
    }
    changes.push_back({0, 90});
    changes.push_back({599, 5});
    return changes;
}

class DatDecoderManyChanges : public DatDecoderTest
{
protected:
    // A record whose content is a patch from one text to another, with the digest of the first.
    // Its chain makes it new to a reader at 3. The caller must see to it that the first text is
    // the base the reader will have at that point of the package.
    QByteArray patchRecord(const QString &cid, const QByteArray &from, const QByteArray &to)
    {
        const QByteArray digest = QCryptographicHash::hash(from, QCryptographicHash::Md5).toHex();
        return record(cid, chapterType, QStringLiteral("3:-1,7:2"), 2, text(bsdiff(from, to)) + digest);
    }

    // Decodes the package and writes its staged copies (with the stage folder blocked the writing
    // fails); answers what was handed on and the staged files listed.
    std::pair<Decoded, QStringList> decodeStaging(bool deferred, bool blocked)
    {
        if (blocked)
            writeAll(diffDir() + QStringLiteral("/stage"), "in the way");
        DatDecoder decoder(datFile(), 3);
        Decoded out = decode(decoder, false, deferred);
        if (blocked)
            EXPECT_THROW(decoder.writeStagedCopies(), DocSyncException);
        else
            decoder.writeStagedCopies();
        return {std::move(out), decoder.stagedFiles()};
    }
};

// How the new base copies reach the disk: written at once; held back and (in a package of several
// windows) written while the next window is read; or held back for a stage folder that cannot be
// written, so that no copy is ever on the disk and a later change can only be rebuilt on the copy in
// memory.
struct StagingMode
{
    const char *name;
    bool deferred;
    bool blocked;
};

// Blocking is combined only with held back copies: written at once, they would run into the
// blocked folder during the decode.
const StagingMode stagingModes[] = {
    {"written at once", false, false},
    {"held back", true, false},
    {"held back, stage folder blocked", true, true},
};

// Each case in each staging mode.
template<typename Case, size_t n>
std::vector<std::pair<const Case &, const StagingMode &>> casesTimesModes(const Case (&cases)[n])
{
    // The pairs refer to the cases and modes and do not copy them, so the array passed in has to
    // outlive the result.
    std::vector<std::pair<const Case &, const StagingMode &>> all;
    for (const Case &c : cases) {
        for (const StagingMode &mode : stagingModes)
            all.emplace_back(c, mode);
    }
    return all;
}

TEST_F(DatDecoderManyChanges, RecordsFailuresAndCopiesKeepThePackageOrder)
{
    const ManyChangesCase cases[] = {
        {"small_then_large", {{0, 20}, {1, 100000}, {2, 3}}},
        {"large_then_small", {{0, 100000}, {1, 3}, {2, 40}}},
        {"missing_bases_between_large_ones", {{0, 60000}, {1, 10, true}, {2, 60000}, {3, 1, true}}},
        {"same_document_twice", {{0, 500}, {1, 80000}, {0, 700}}},
        {"same_documents_again_after_a_full_window", manySmallThenTwoAgain()},
    };
    // A later change is rebuilt on the earlier one whichever way the copies reach the disk.
    for (const auto &[c, mode] : casesTimesModes(cases)) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(mode.name);
        // Clears the bases, the staged copies and the file that blocks the stage, all left by the
        // previous combination.
        QDir(diffDir()).removeRecursively();
        // By document, the bytes its next patch has to be made from: first the committed base,
        // then the result of its latest change in this package.
        QHash<QString, QByteArray> latest;
        QByteArray package = header(6, 7);
        struct Expected
        {
            QString cid;
            QVariant content;
            std::int64_t status;
        };
        std::vector<Expected> expected;
        QStringList errors;
        QStringList staged;
        for (qsizetype i = 0; i < qsizetype(c.changes.size()); ++i) {
            const Change &change = c.changes[i];
            const QString cid = cidOf(change.doc);
            const QString next = textOf(int(i), change.chars);
            // The patch is made from a text this device never gets. The record is still expected,
            // without a value and with status 1, and neither a staged path nor an entry in latest
            // comes of it.
            if (change.baseMissing) {
                package += patchRecord(cid, utf16(QStringLiteral("别处的底稿")), utf16(next));
                expected.push_back({cid, QVariant(), 1});
                errors << QStringLiteral("DatMD5校验 1 3 7 type:14 cid:%1: 缺少差量副本").arg(cid);
                continue;
            }
            // Only the first change of a document is made against a committed copy. The base uses
            // a negative seed and 30 to 32 characters, so that it differs from the new text.
            if (!latest.contains(cid)) {
                latest.insert(cid, utf16(textOf(-change.doc, 30 + change.doc % 3)));
                commitBase(cid, 2, latest.value(cid));
            }
            package += patchRecord(cid, latest.value(cid), utf16(next));
            // In same_document_twice the third record is therefore patched from the 500 characters
            // of the first, not from the copy on disk. A reader that took the committed base would
            // fail its digest.
            latest.insert(cid, utf16(next));
            expected.push_back({cid, QVariant(next), 0});
            staged << DiffBaseFile::stagePath(diffDir(), cid, 2);
        }
        writeAll(datFile(), package);
        const auto [out, stagedFiles] = decodeStaging(mode.deferred, mode.blocked);
        ASSERT_EQ(out.records.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(out.records[i].cid, expected[i].cid) << i;
            EXPECT_EQ(valueOf(out.records[i], "content"), expected[i].content) << i;
            EXPECT_EQ(out.records[i].status, expected[i].status) << i;
        }
        EXPECT_EQ(out.errors, errors);
        EXPECT_EQ(stagedFiles, staged);
        // With the stage blocked nothing reached the disk. The records compared above already show
        // that later changes were rebuilt from memory.
        if (mode.blocked)
            continue;
        // Where a document changed twice, its file must hold the later text.
        for (auto copy = latest.cbegin(); copy != latest.cend(); ++copy) {
            EXPECT_EQ(readAll(DiffBaseFile::stagePath(diffDir(), copy.key(), 2)), copy.value())
                << copy.key().toStdString();
        }
    }
}

// The new base copy of a text is exactly the bytes rebuilt, also where they are no whole UTF-16
// text (an odd length, a lone surrogate), and a later patch of the same package applies to them.
TEST_F(DatDecoderManyChanges, StagedTextCopiesAreTheRebuiltBytes)
{
    struct Case
    {
        const char *name;
        QByteArray first;
        QByteArray second;
    };
    // The odd cases add a byte to whole characters, 5 bytes in all. The surrogate cases hold a
    // high one before A and a low one after B; the first literal is split because the A would
    // otherwise be read as another hex digit of the escape before it.
    const Case cases[] = {
        {"whole_units", utf16(QStringLiteral("天地玄黄")), utf16(QStringLiteral("宇宙洪荒"))},
        {"odd_length", utf16(QStringLiteral("天地")) + 'A', utf16(QStringLiteral("宇宙")) + 'B'},
        {"lone_surrogate",
            QByteArray("\x00\xD8"
                       "A\x00",
                4),
            QByteArray("B\x00\x00\xDC", 4)},
        {"emptied", utf16(QStringLiteral("天地")), QByteArray()},
    };
    for (const auto &[c, mode] : casesTimesModes(cases)) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(mode.name);
        QDir(diffDir()).removeRecursively();
        const QByteArray base = utf16(QStringLiteral("底稿"));
        // The second change of the document reads the first one's copy in a later window.
        QByteArray package = header(6, 7) + patchRecord(cidOf(0), base, c.first);
        // The bases are staged one by one and committed together, one commit in place of 601.
        QStringList bases {DiffBaseFile::stage(diffDir(), cidOf(0), 2, base)};
        for (int doc = 1; doc <= 600; ++doc) {
            bases << DiffBaseFile::stage(diffDir(), cidOf(doc), 2, base);
            package += patchRecord(cidOf(doc), base, utf16(textOf(doc, 3)));
        }
        DiffBaseFile::commitStagedDiffFile(diffDir(), bases);
        package += patchRecord(cidOf(0), c.first, c.second);
        writeAll(datFile(), package);
        const auto [out, stagedFiles] = decodeStaging(mode.deferred, mode.blocked);
        // The first change, 600 others and the second change of the first document.
        ASSERT_EQ(out.records.size(), 602u);
        EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join(u'\n').toStdString();
        EXPECT_EQ(out.records.front().status, 0);
        EXPECT_EQ(out.records.back().status, 0);
        const QString second = valueOf(out.records.back(), "content").toString();
        // Integer division: 5 bytes give a text of 2 characters. The odd byte has no place in the
        // text but must still be in the staged copy.
        EXPECT_EQ(second.size(), c.second.size() / 2);
        // Compares the text's units in memory with the UTF-16LE bytes. Lone surrogates would not
        // survive a conversion, and this way none takes place.
        EXPECT_EQ(QByteArrayView(reinterpret_cast<const char *>(second.constData()), second.size() * 2),
            c.second.left(second.size() * 2));
        if (!mode.blocked) {
            EXPECT_EQ(readAll(DiffBaseFile::stagePath(diffDir(), cidOf(0), 2)), c.second);
        }
    }
}

// A pool thread that cannot start (no memory, a thread limit: QThread::start only warns) never runs
// what it was handed: the window's rebuilds are done all the same, on the reading thread, and the
// package is read to its end. A stack smaller than any thread may have fails every start.
TEST_F(DatDecoderManyChanges, RebuildsAreDoneOnAPoolWhoseThreadsCannotStart)
{
    // QThreadPool's destructor would wait for ever for the threads that never started: the pool
    // stays to the process's end.
    static QThreadPool *const unstartable = [] {
        auto *pool = new QThreadPool;
        pool->setStackSize(1);
        return pool;
    }();
    QByteArray package = header(6, 7);
    std::vector<QString> expected;
    for (int doc = 0; doc < 12; ++doc) {
        const QByteArray base = utf16(textOf(-doc, 40));
        commitBase(cidOf(doc), 2, base);
        expected.push_back(textOf(doc, 60 + doc));
        package += patchRecord(cidOf(doc), base, utf16(expected.back()));
    }
    writeAll(datFile(), package);
    // Twice: the pool's lost threads are still counted as busy by the next window.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DatDecoder decoder(datFile(), 3);
        // Has to come before decode, which hands the rebuilds to the pool.
        decoder.rebuildOn(*unstartable);
        const Decoded out = decode(decoder);
        EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join(u'\n').toStdString();
        ASSERT_EQ(out.records.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(valueOf(out.records[i], "content").toString(), expected[i]) << i;
    }
}

// A base copy that cannot be read stops the reading at its document, with the error of that
// document, after exactly the records before it were handed on.
TEST_F(DatDecoderManyChanges, TheFirstUnreadableBaseInPackageOrderIsTheError)
{
    struct Case
    {
        const char *name;
        int documents;
        // In ascending order: the test takes the first entry for the one the reader meets first.
        // It must not be 0, since the last check looks at the document before it.
        std::vector<int> unreadable;
    };
    const Case cases[] = {
        {"early_in_a_short_package", 10, {3, 7}},
        {"in_a_later_window", 700, {550, 620}},
        {"last_and_alone", 40, {39}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(diffDir()).removeRecursively();
        QByteArray package = header(6, 7);
        for (int doc = 0; doc < c.documents; ++doc) {
            const QByteArray base = utf16(textOf(doc, 40 + doc % 7 * 300));
            package += patchRecord(cidOf(doc), base, utf16(textOf(doc + 1, 50)));
            if (std::find(c.unreadable.begin(), c.unreadable.end(), doc) == c.unreadable.end()) {
                commitBase(cidOf(doc), 2, base);
            } else {
                // A folder stands where the file should be. The copy thus exists but cannot be
                // read, which ends the decode, whereas a missing copy would only hold back its own
                // value.
                QDir().mkpath(DiffBaseFile::basePath(diffDir(), cidOf(doc), 2));
            }
        }
        writeAll(datFile(), package);
        const QString first = DiffBaseFile::basePath(diffDir(), cidOf(c.unreadable.front()), 2);

        DatDecoder decoder(datFile(), 3);
        std::vector<QString> handed;
        try {
            // Called directly with a collecting function, so that the records handed on before the
            // exception are still there after it.
            decoder.decode(
                false, folders(), [&](DocumentSpecialClient &&record) { handed.push_back(record.cid); },
                [&](int type) { return _sync.getDocumentLevel(type); },
                [&](int type) -> const QList<AttrMarkPtr> & { return _sync.getAllDocumentAttrMarks(type); });
            ADD_FAILURE() << "no failure";
        } catch (const AppException &error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法读取差量副本 ") + first + u':'))
                << error.message().toStdString();
        }
        // Documents count from 0, so the number of the unreadable one equals the number of records
        // before it: with 3 unreadable, 0, 1 and 2 arrive.
        ASSERT_EQ(handed.size(), size_t(c.unreadable.front()));
        EXPECT_EQ(handed.back(), cidOf(c.unreadable.front() - 1));
    }
}

} // namespace

namespace {

// What a window counts for a value is what its rebuild holds: the value read, the result a patch
// claims, and a decoded text beside the result unless the text's units are the result's bytes
// (UTF-16LE), when the result is let go.
TEST(DatDecoderWindowTest, AValueIsCountedAsOftenAsItIsHeld)
{
    // 16 characters repeated 200 times: 3,200 characters, which take 6,400 bytes in UTF-16LE and,
    // at three bytes each, 9,600 in UTF-8.
    const QString chapter = QStringLiteral("　　第一章，天地玄黄，宇宙洪荒。").repeated(200);
    const QByteArray wide = utf16LeCodec().encode(chapter);
    const QByteArray narrow = utf8Codec().encode(chapter);
    const QByteArray widePatch = bsdiff(utf16LeCodec().encode(QStringLiteral("底稿")), wide);
    const QByteArray narrowPatch = bsdiff(utf8Codec().encode(QStringLiteral("底稿")), narrow);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool whole;
        // Null for a file, which is not decoded into a text.
        const StringCodec *codec;
        qint64 held;
    };
    // The UTF-8 text read whole counts 2 × 9,600 = 19,200: the decoded text is taken at the length
    // of the bytes, not at the 6,400 it fills. A patch adds its own size to what its result
    // counts.
    const Case cases[] = {
        {"a UTF-16LE text read whole", wide, true, &utf16LeCodec(), wide.size()},
        {"a UTF-16LE text's patch", widePatch, false, &utf16LeCodec(), widePatch.size() + wide.size()},
        {"a UTF-8 text read whole", narrow, true, &utf8Codec(), 2 * narrow.size()},
        {"a UTF-8 text's patch", narrowPatch, false, &utf8Codec(), narrowPatch.size() + 2 * narrow.size()},
        {"a file read whole", narrow, true, nullptr, narrow.size()},
        {"a file's patch", narrowPatch, false, nullptr, narrowPatch.size() + narrow.size()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatDecoder::rebuildFootprint(c.bytes, c.whole, c.codec), c.held);
    }
}

} // namespace
