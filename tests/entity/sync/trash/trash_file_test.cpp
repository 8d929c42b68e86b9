/*
 * Checks the log of deleted documents: appendTrashFile adds records at its end, and parseTrashFile
 * gives them back newest first. Each record is its text followed by eight bytes, the text's length
 * and then the sequence, so a log is read from its end towards its start. Tests make a log with
 * appendTrashFile, or damaged bytes with putLog, in a temporary home, then compare the raw bytes
 * or the records that parse collects.
 */
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/trash/trash_file.h"
#include "testkit/file_size_limit.h"
#include "testkit/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A cid has 32 characters, and these three do. Between them they cover small letters, capitals,
// digits, underscore and hyphen.
const QString bookCid = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
const QString chapterCid = QStringLiteral("_-ABCDEFGHIJKLMNOPQRSTUVWXYZ6789");
const QString groupCid = QStringLiteral("0123456789abcdefghijklmnopqrstuv");

DocumentClient deleted(const QString &cid, int type, int level)
{
    DocumentClient doc;
    doc.cid = cid;
    doc.type = type;
    doc.level = level;
    doc.change = -2;
    return doc;
}

// The defaulted comparison lets a test compare whole vectors, so the order of records and of their
// entries counts too.
struct Record
{
    std::int64_t sequence;
    QList<std::pair<QString, int>> entries;
    bool operator==(const Record &) const = default;
};

// Collects records in the order the parser reports them. An exception from the parser passes
// through to the caller, which the damaged logs rely on.
std::vector<Record> parse(const QString &path)
{
    std::vector<Record> records;
    TrashFile::parseTrashFile(path, [&](std::int64_t sequence, const QList<DocumentIdentity> &entries) {
        Record r {sequence, {}};
        for (const auto &e : entries) {
            r.entries.append({e.cid, e.type});
        }
        records.push_back(r);
    });
    return records;
}

// A log that cannot be opened gives the same empty bytes as an empty one.
QByteArray logBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putLog(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class TrashFileTest : public TempHomeTest
{
};

TEST_F(TrashFileTest, RecordBytesAreTextLengthAndSequence)
{
    const QString log = path("trash");
    TrashFile::appendTrashFile(log, 5, {deleted(bookCid, 12, 2), deleted(chapterCid, 14, 4)});
    const QByteArray text = (bookCid + "12," + chapterCid).toLatin1();
    // 0x43 is 67: 32 for the first cid, 2 for "12", 1 for the comma and 32 for the second cid,
    // whose type is not written at level 4.
    EXPECT_EQ(logBytes(log), text + QByteArray::fromHex("00000043") + QByteArray::fromHex("00000005"));
}

TEST_F(TrashFileTest, NewestRecordComesFirstWithTypesOfLowLevels)
{
    const QString log = path("trash");
    TrashFile::appendTrashFile(log, 5, {deleted(bookCid, 12, 2), deleted(chapterCid, 14, 4)});
    TrashFile::appendTrashFile(log, 9, {deleted(groupCid, 11, 1)});
    // Type 14 was never written for the level 4 document, so it comes back as 0.
    const std::vector<Record> expected {
        {9, {{groupCid, 11}}},
        {5, {{bookCid, 12}, {chapterCid, 0}}},
    };
    EXPECT_EQ(parse(log), expected);
}

TEST_F(TrashFileTest, MissingLogParsesToNothing)
{
    EXPECT_TRUE(parse(path("trash")).empty());
    EXPECT_FALSE(QFile::exists(path("trash")));
}

TEST_F(TrashFileTest, RecordWithoutEntriesYieldsNoCid)
{
    const QString log = path("trash");
    // An empty list still makes a record, reported with its sequence and no entries.
    TrashFile::appendTrashFile(log, 3, {});
    const std::vector<Record> expected {{3, {}}};
    EXPECT_EQ(parse(log), expected);
}

// A record cut short by a full disk would sit in front of every later record and make the whole log
// unreadable: a failed append leaves the log as it was.
TEST_F(TrashFileTest, FullDiskLeavesTheLogAsItWas)
{
    const QString log = path("trash");
    TrashFile::appendTrashFile(log, 5, {deleted(bookCid, 12, 2)});
    const QByteArray before = logBytes(log);
    {
        // The new record needs 75 bytes (67 of text, 8 of tail), so room for 10 cuts it short. The
        // limit has to end with this block, as the append after it needs 42.
        FileSizeLimit full(before.size() + 10);
        ASSERT_TRUE(full.active());
        EXPECT_THROW(
            TrashFile::appendTrashFile(log, 6, {deleted(chapterCid, 14, 4), deleted(groupCid, 11, 1)}),
            DocSyncException);
    }
    EXPECT_EQ(logBytes(log), before);
    TrashFile::appendTrashFile(log, 7, {deleted(groupCid, 11, 1)});
    const std::vector<Record> expected {
        {7, {{groupCid, 11}}},
        {5, {{bookCid, 12}}},
    };
    EXPECT_EQ(parse(log), expected);
}

struct DamagedLog
{
    const char *name;
    QByteArray bytes;
};

class TrashFileDamaged
    : public TrashFileTest
    , public ::testing::WithParamInterface<DamagedLog>
{
};

TEST_P(TrashFileDamaged, FailsWithTheEngineError)
{
    const QString log = path("trash");
    putLog(log, GetParam().bytes);
    EXPECT_THROW(parse(log), DocSyncException);
}

// Frames a text with its true length and a sequence, both highest byte first, so that only the
// text itself can be at fault.
QByteArray trashRecord(const QByteArray &text, quint32 sequence)
{
    QByteArray tail(8, '\0');
    for (int i = 0; i < 4; ++i) {
        tail[i] = char(quint32(text.size()) >> (24 - 8 * i));
        tail[4 + i] = char(sequence >> (24 - 8 * i));
    }
    return text + tail;
}

// The second case claims 4 bytes of text where only 3 stand before the tail. In the last one the
// newest record is whole, yet the three bytes before it still fail the parse.
INSTANTIATE_TEST_SUITE_P(Cases, TrashFileDamaged,
    ::testing::Values(DamagedLog {"shorter_than_a_tail", QByteArray::fromHex("000001")},
        DamagedLog {"length_past_start", QByteArray("abc") + QByteArray::fromHex("0000000400000001")},
        DamagedLog {"cid_with_dots", trashRecord("../../../../../../../../../etc/pw", 2)},
        DamagedLog {"short_cid", trashRecord("abc", 2)},
        DamagedLog {"type_not_a_number", trashRecord((bookCid + "1x").toLatin1(), 2)},
        DamagedLog {"empty_entry_between", trashRecord((bookCid + ",," + groupCid).toLatin1(), 2)},
        DamagedLog {"garbage_before_a_good_record", QByteArray("xyz") + trashRecord(bookCid.toLatin1(), 4)}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
