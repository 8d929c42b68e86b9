#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr qint64 frameSize = 4096 + 24;

// A chapter-sized row rewritten in one transaction, as a save while typing does.
void saveRow(SqliteDatabase &db, int round)
{
    SqliteTransaction transaction(db);
    SqliteStatement update = db.prepare(QStringLiteral("UPDATE chapter SET content = ?1 WHERE id = 1"));
    update.bind(1, QString(10000, QChar(0x5B57)) + QString::number(round));
    update.exec();
    transaction.commit();
}

SqliteDatabase openWith(const QString &path, WalCheckpointing when)
{
    SqliteOpenOptions options;
    options.memoryTemp = true;
    options.checkpointing = when;
    SqliteDatabase db(path, options);
    db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS chapter (id INTEGER PRIMARY KEY, content TEXT NOT NULL)"));
    db.exec(QStringLiteral("INSERT OR IGNORE INTO chapter VALUES (1, '')"));
    return db;
}

QString storedContent(SqliteDatabase &db)
{
    SqliteStatement read = db.prepare(QStringLiteral("SELECT content FROM chapter WHERE id = 1"));
    return read.step() ? read.columnText(0) : QString();
}

// The content of the row as the database file alone holds it, without its log.
QString contentWithoutLog(const QString &file, const QString &copy)
{
    if (!QFile::copy(file, copy))
        return QStringLiteral("(no copy)");
    SqliteOpenOptions plain;
    plain.wal = false;
    SqliteDatabase alone(copy, plain);
    return storedContent(alone);
}

} // namespace

class WalCheckpointerTest : public TempHomeTest
{
};

TEST_F(WalCheckpointerTest, LongTypingKeepsTheLogBoundedWithCheckpointsBesideTheSaves)
{
    const QString file = path(QStringLiteral("w.db"));
    SqliteDatabase db = openWith(file, {50, std::chrono::hours(1), 400});
    // Each save writes about eight frames: SQLite's own checkpoint (every 1,000 frames) would let the
    // log grow far past the bound below.
    for (int round = 0; round < 300; ++round)
        saveRow(db, round);
    EXPECT_GT(db.backgroundCheckpoints(), 0);
    EXPECT_LE(QFileInfo(file + QStringLiteral("-wal")).size(), 800 * frameSize);
    EXPECT_TRUE(storedContent(db).endsWith(QStringLiteral("299")));
}

TEST_F(WalCheckpointerTest, AQuietSpellFoldsTheLastSaveIntoTheDatabaseFile)
{
    const QString file = path(QStringLiteral("w.db"));
    SqliteDatabase db = openWith(file, {1000000, std::chrono::milliseconds(30), 2000000});
    // The quiet spell after creating the table is over first: a checkpoint running while the save
    // commits does not hold it.
    ASSERT_TRUE(waitUntil([&db] { return db.backgroundCheckpoints() > 0; }));
    const std::int64_t before = db.backgroundCheckpoints();
    saveRow(db, 7);
    ASSERT_TRUE(waitUntil([&db, before] { return db.backgroundCheckpoints() > before; }));
    // The database file alone, without its log, holds the save.
    const QString copy = path(QStringLiteral("alone.db"));
    ASSERT_TRUE(QFile::copy(file, copy));
    SqliteOpenOptions plain;
    plain.wal = false;
    SqliteDatabase alone(copy, plain);
    EXPECT_TRUE(storedContent(alone).endsWith(QStringLiteral("7")));
}

TEST_F(WalCheckpointerTest, ClosingFoldsTheLogBackAndRemovesIt)
{
    const QString file = path(QStringLiteral("w.db"));
    {
        SqliteDatabase db = openWith(file, {50, std::chrono::hours(1), 400});
        for (int round = 0; round < 20; ++round)
            saveRow(db, round);
        SqliteDatabase moved = std::move(db);
        saveRow(moved, 20);
        moved.close();
        // The checkpoint thread's connection is gone with it: the last one removed the log.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
    SqliteDatabase again(file);
    EXPECT_TRUE(storedContent(again).endsWith(QStringLiteral("20")));
}

TEST_F(WalCheckpointerTest, EachQuietSpellAfterASaveOfTheSameSizeIsCounted)
{
    // The save after a quiet spell starts the log anew and writes as many frames as the one before:
    // the log was folded back all the same.
    const QString file = path(QStringLiteral("w.db"));
    SqliteDatabase db = openWith(file, {1000000, std::chrono::milliseconds(30), 2000000});
    ASSERT_TRUE(waitUntil([&db] { return db.backgroundCheckpoints() > 0; }));
    for (int round = 1; round <= 3; ++round) {
        const std::int64_t before = db.backgroundCheckpoints();
        saveRow(db, round);
        EXPECT_TRUE(waitUntil([&db, before] { return db.backgroundCheckpoints() > before; }))
            << "save " << round;
    }
    EXPECT_TRUE(contentWithoutLog(file, path(QStringLiteral("alone.db"))).endsWith(QStringLiteral("3")));
}

TEST_F(WalCheckpointerTest, ALogTheThreadCouldNotOpenIsFoldedBackAfterTheLockIsGone)
{
    const QString file = path(QStringLiteral("w.db"));
    SqliteDatabase db = openWith(file, {10, std::chrono::hours(1), 1000000});
    // The writer keeps the file to itself: the thread's first read of it fails.
    db.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    for (int round = 0; round < 4; ++round)
        saveRow(db, round);
    ASSERT_TRUE(waitUntil([&db] { return db.backgroundCheckpointsTried() > 0; }));
    EXPECT_EQ(db.backgroundCheckpoints(), 0);

    db.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
    saveRow(db, 4);
    {
        SqliteDatabase other(file);
        ASSERT_TRUE(storedContent(other).endsWith(QStringLiteral("4")));
    }
    saveRow(db, 5);
    ASSERT_TRUE(waitUntil([&db] { return db.backgroundCheckpoints() > 0; }));
    // The checkpoint ran after one of the saves that followed the lock.
    const QString alone = contentWithoutLog(file, path(QStringLiteral("alone.db")));
    EXPECT_TRUE(alone.endsWith(QStringLiteral("4")) || alone.endsWith(QStringLiteral("5")))
        << alone.right(3).toStdString();
}

TEST_F(WalCheckpointerTest, AReaderOnAnOldSnapshotHoldsTheQuietCheckpointBackUntilTheNextCommit)
{
    const QString file = path(QStringLiteral("w.db"));
    SqliteDatabase db = openWith(file, {1000000, std::chrono::milliseconds(30), 2000000});
    ASSERT_TRUE(waitUntil([&db] { return db.backgroundCheckpoints() > 0; }));
    SqliteDatabase reader(file);
    reader.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(storedContent(reader), QString());
    const std::int64_t runs = db.backgroundCheckpoints();
    const std::int64_t tried = db.backgroundCheckpointsTried();
    saveRow(db, 1);
    // The quiet spell comes while the reader still sees the row empty: nothing is folded back.
    ASSERT_TRUE(waitUntil([&db, tried] { return db.backgroundCheckpointsTried() > tried; }));
    EXPECT_EQ(db.backgroundCheckpoints(), runs);
    EXPECT_EQ(storedContent(reader), QString());
    reader.exec(QStringLiteral("COMMIT"));

    saveRow(db, 2);
    EXPECT_TRUE(waitUntil([&db, runs] { return db.backgroundCheckpoints() > runs; }));
    EXPECT_TRUE(contentWithoutLog(file, path(QStringLiteral("alone.db"))).endsWith(QStringLiteral("2")));
}

// Where a commit's log is synced to the disk: by the commit itself, or by the thread right after it,
// so that a save does not wait for the disk and still reaches it a moment later.
struct LogSyncCase
{
    const char *name;
    bool syncLogBeside;
    int synchronous; // PRAGMA synchronous of the writing connection
};

class WalLogSyncTable
    : public WalCheckpointerTest
    , public ::testing::WithParamInterface<LogSyncCase>
{
};

TEST_P(WalLogSyncTable, EachCommitReachesTheDisk)
{
    const LogSyncCase &c = GetParam();
    const QString file = path(QStringLiteral("w.db"));
    WalCheckpointing when {1000000, std::chrono::hours(1), 2000000};
    when.syncLogBeside = c.syncLogBeside;
    SqliteDatabase db = openWith(file, when);
    SqliteStatement mode = db.prepare(QStringLiteral("PRAGMA synchronous"));
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.columnInt(0), c.synchronous);
    for (int round = 0; round < 5; ++round)
        saveRow(db, round);
    // The table, its row and the five saves.
    const std::int64_t commits = 7;
    if (c.syncLogBeside)
        EXPECT_TRUE(waitUntil([&db, commits] { return db.backgroundLogSyncs() == commits; }))
            << db.backgroundLogSyncs();
    else
        EXPECT_EQ(db.backgroundLogSyncs(), 0);
    EXPECT_TRUE(storedContent(db).endsWith(QStringLiteral("4")));
    db.close();
    SqliteDatabase again(file);
    EXPECT_TRUE(storedContent(again).endsWith(QStringLiteral("4")));
}

INSTANTIATE_TEST_SUITE_P(Commits, WalLogSyncTable,
    ::testing::Values(
        LogSyncCase {"SyncedByTheCommit", false, 2}, LogSyncCase {"SyncedByTheThread", true, 1}),
    testkit::CaseName());
