#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "testkit/temp_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QThread::msleep(5);
    }
    return true;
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
    const std::int64_t before = db.backgroundCheckpoints();
    saveRow(db, 7);
    ASSERT_TRUE(waitFor([&db, before] { return db.backgroundCheckpoints() > before; }));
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
