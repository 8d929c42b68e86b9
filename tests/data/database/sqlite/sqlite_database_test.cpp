/*
 * Exercises the SQLite wrapper on real files in a temporary home: opening and versioning, binding
 * and reading values, errors, transactions and cached statements. The usual path is to open a
 * connection, prepare a statement, bind it, then run it with exec() or walk its rows with step().
 * Transaction guards roll back when they leave scope without commit(), so many tests use bare
 * blocks to end a guard or a connection at a chosen moment and look at what is left.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "testkit/temp_home.h"
#include "testkit/without_root.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

class SqliteDatabaseTest : public TempHomeTest
{
};

TEST_F(SqliteDatabaseTest, OpensInWalWithBusyTimeoutAndRoundTripsEveryType)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    EXPECT_EQ(db.journalMode(), QStringLiteral("wal"));
    db.exec(QStringLiteral("CREATE TABLE t (i INTEGER, d REAL, s TEXT, b BLOB, n TEXT)"));
    auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (:i, :d, :s, :b, :n)"));
    // The length is passed because the data starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray blob("\x00\x01\xff", 3);
    // 1 << 40 needs more than 32 bits, so a value cut to its low 32 bits would come back as 0.
    // bind() returns the statement, which lets the calls chain.
    insert.bind(QStringLiteral(":i"), std::int64_t(1) << 40)
        .bind(QStringLiteral(":d"), 2.5)
        .bind(QStringLiteral(":s"), QStringLiteral("第一章 😀"))
        .bind(QStringLiteral(":b"), blob)
        .bindNull(QStringLiteral(":n"));
    insert.exec();
    EXPECT_EQ(db.changes(), 1);

    auto select = db.prepare(QStringLiteral("SELECT i, d, s, b, n FROM t"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt64(0), std::int64_t(1) << 40);
    EXPECT_DOUBLE_EQ(select.columnDouble(1), 2.5);
    EXPECT_EQ(select.columnText(2), QStringLiteral("第一章 😀"));
    EXPECT_EQ(select.columnBlob(3), blob);
    EXPECT_TRUE(select.isNull(4));
    EXPECT_EQ(select.columnOptionalText(4), std::nullopt);
    EXPECT_EQ(select.columnIndex(QStringLiteral("s")), 2);
    EXPECT_FALSE(select.step());
}

TEST_F(SqliteDatabaseTest, BindsVariantsAndOptionalsByIndex)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    // Columns without a type leave bound values as they are, so typeof() below reports what bind()
    // really sent.
    db.exec(QStringLiteral("CREATE TABLE t (a, b, c, d)"));
    auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"));
    // Parameters count from 1, while the columns read below count from 0. An invalid QVariant and
    // an empty optional both arrive as NULL.
    insert.bind(1, QVariant(true))
        .bind(2, QVariant())
        .bind(3, std::optional<QString>())
        .bind(4, std::optional<int>(7));
    insert.exec();
    auto select = db.prepare(QStringLiteral("SELECT a, b, c, d, typeof(a) FROM t"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt(0), 1);
    EXPECT_TRUE(select.isNull(1));
    EXPECT_TRUE(select.isNull(2));
    EXPECT_EQ(select.columnInt(3), 7);
    EXPECT_EQ(select.columnText(4), QStringLiteral("integer"));
    EXPECT_THROW(insert.bind(1, QVariant(QDateTime::currentDateTime())), SqliteException);
}

TEST_F(SqliteDatabaseTest, ErrorsCarrySqliteMessageAndCode)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
    try {
        db.prepare(QStringLiteral("SELECT nope FROM t"));
        FAIL() << "prepare of an unknown column succeeded";
    } catch (const SqliteException &e) {
        EXPECT_EQ(e.code(), SQLITE_ERROR);
        EXPECT_TRUE(e.sqliteMessage().contains(QStringLiteral("no such column")));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库操作失败：")));
    }
    auto insert = db.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    insert.bindNull(1);
    try {
        insert.exec();
        FAIL() << "NOT NULL was not enforced";
    } catch (const SqliteException &e) {
        EXPECT_TRUE(e.isConstraint());
        // The extended code says which constraint failed; the plain code would be the same for a
        // unique or a foreign key violation.
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_NOTNULL);
    }
    EXPECT_THROW(insert.bind(QStringLiteral(":missing"), 1), SqliteException);
}

TEST_F(SqliteDatabaseTest, TransactionRollsBackUnlessCommittedAndNests)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    auto count = [&db] {
        auto s = db.prepare(QStringLiteral("SELECT count(*) FROM t"));
        s.step();
        return s.columnInt(0);
    };
    {
        SqliteTransaction outer(db);
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        {
            // Within an open transaction a guard covers its own part. Leaving without commit()
            // undoes row 2 and keeps row 1, hence the count of 1.
            SqliteTransaction inner(db);
            EXPECT_TRUE(inner.isNested());
            db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
        }
        EXPECT_EQ(count(), 1);
        {
            // A committed inner guard still depends on the outer one: row 3 becomes permanent when
            // outer commits, which leaves rows 1 and 3.
            SqliteTransaction inner(db);
            db.exec(QStringLiteral("INSERT INTO t VALUES (3)"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 2);
    {
        SqliteTransaction dropped(db);
        db.exec(QStringLiteral("DELETE FROM t"));
    }
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(db.inTransaction());
}

// A transaction that fails whole lets the guards inside join it: their work stands or falls with it,
// and one that ended without commit() (its failure caught on the way) takes the whole transaction
// down instead of leaving half of its work.
TEST_F(SqliteDatabaseTest, GuardsJoinATransactionThatFailsWhole)
{
    SqliteDatabase db(path(QStringLiteral("join.db")));
    db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO t VALUES (0)"));
    const auto values = [&db] {
        QList<int> found;
        auto s = db.prepare(QStringLiteral("SELECT v FROM t ORDER BY v"));
        while (s.step())
            found << s.columnInt(0);
        return found;
    };
    // Each step writes a row inside a guard of its own.
    const auto step = [&db](int value, bool commits) {
        // Writes value and value * 10, so a step with 2 leaves 2 and 20. The deeper guard commits
        // each time; whether its row survives depends on inner and, above that, on the outermost
        // guard.
        SqliteTransaction inner(db);
        EXPECT_TRUE(inner.isNested());
        db.exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(value));
        {
            SqliteTransaction deeper(db);
            db.exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(value * 10));
            deeper.commit();
        }
        if (commits)
            inner.commit();
    };
    struct Case
    {
        const char *name;
        bool secondCommits;
        bool outerCommits;
        QList<int> expected;
        bool commitFails;
    };
    // In the second case the first step committed but the second did not, and the rows of both are
    // lost. In the third both steps committed, yet the outer guard did not, with the same result.
    const Case cases[] = {
        {"every guard commits", true, true, {0, 1, 2, 10, 20}, false},
        {"a guard ends without commit", false, true, {0}, true},
        {"the transaction ends without commit", true, false, {0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Immediate takes SQLite's write lock at the start instead of at the first write. Join
            // is set on the outer guard and governs the guards opened inside it.
            SqliteTransaction outer(db, SqliteTransaction::Mode::Immediate, SqliteTransaction::Nested::Join);
            step(1, true);
            step(2, c.secondCommits);
            if (c.outerCommits) {
                if (c.commitFails) {
                    // The outer commit() reports the given-up step by throwing; a quiet return
                    // would let the caller believe the work was stored.
                    EXPECT_THROW(outer.commit(), SqliteException);
                } else {
                    outer.commit();
                }
            }
        }
        EXPECT_EQ(values(), c.expected);
        EXPECT_FALSE(db.inTransaction());
        db.exec(QStringLiteral("DELETE FROM t WHERE v > 0"));
        // Guards after it open their own transactions and savepoints again.
        {
            SqliteTransaction outer(db);
            // Here outer does not ask for Join, so the failed step loses 3 and 30 to its own
            // savepoint while 4 and 40 go on to be committed.
            step(3, false);
            step(4, true);
            outer.commit();
        }
        EXPECT_EQ(values(), (QList<int> {0, 4, 40}));
        db.exec(QStringLiteral("DELETE FROM t WHERE v > 0"));
    }
}

// When the connection rolls the whole transaction back by itself (as after a disk-full error) and the
// step's error is swallowed, a later step must not commit on its own outside the transaction.
TEST_F(SqliteDatabaseTest, AJoinedTransactionTheConnectionRolledBackTakesNoLaterStep)
{
    SqliteDatabase db(path(QStringLiteral("rolled.db")));
    db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    {
        SqliteTransaction outer(db, SqliteTransaction::Mode::Immediate, SqliteTransaction::Nested::Join);
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        // Plays the part of a rollback by SQLite itself: the transaction is gone, and the outer
        // guard has not been told.
        db.exec(QStringLiteral("ROLLBACK"));
        // Without the refusal this guard would begin and commit a transaction of its own, storing
        // row 2 although row 1 is lost.
        EXPECT_THROW(
            {
                SqliteTransaction step(db);
                db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
                step.commit();
            },
            SqliteException);
        EXPECT_THROW(outer.commit(), SqliteException);
    }
    auto count = db.prepare(QStringLiteral("SELECT count(*) FROM t"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 0);
    EXPECT_FALSE(db.inTransaction());
    // The connection takes transactions again.
    SqliteTransaction next(db);
    db.exec(QStringLiteral("INSERT INTO t VALUES (3)"));
    next.commit();
}

TEST_F(SqliteDatabaseTest, OpenHookCreatesUpgradesAndRefusesNewerFiles)
{
    const QString file = path(QStringLiteral("v.db"));
    QList<QPair<int, int>> upgrades;
    int creates = 0;
    // Builds options whose hooks record their calls in the locals above; they capture by
    // reference, so the options must not outlive this test.
    auto options = [&](int version) {
        SqliteOpenOptions o;
        o.version = version;
        o.onCreate = [&](SqliteDatabase &db) {
            ++creates;
            db.exec(QStringLiteral("CREATE TABLE t (a)"));
        };
        o.onUpgrade = [&](SqliteDatabase &db, int from, int to) {
            upgrades.append({from, to});
            db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN b"));
        };
        return o;
    };
    {
        SqliteDatabase db(file, options(1));
        EXPECT_EQ(db.userVersion(), 1);
    }
    {
        SqliteDatabase db(file, options(1));
    }
    EXPECT_EQ(creates, 1);
    EXPECT_TRUE(upgrades.isEmpty());
    {
        // Going from 1 to 3 calls the hook one time with both numbers, not one time per version.
        // An upgrade that needs steps in between has to work them out from the pair.
        SqliteDatabase db(file, options(3));
        EXPECT_EQ(db.userVersion(), 3);
        EXPECT_EQ(
            db.columnNames(QStringLiteral("t")), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    }
    EXPECT_EQ(upgrades, (QList<QPair<int, int>> {{1, 3}}));
    EXPECT_THROW(SqliteDatabase(file, options(2)), SqliteException);

    // A failing upgrade leaves the file exactly as it was.
    SqliteOpenOptions failing = options(4);
    // The first statement succeeds and the second fails. Column c must vanish again, which needs
    // the hook to run inside a transaction.
    failing.onUpgrade = [](SqliteDatabase &db, int, int) {
        db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN c"));
        db.exec(QStringLiteral("broken sql"));
    };
    EXPECT_THROW(SqliteDatabase(file, failing), SqliteException);
    // So does a hook that swallowed an error after which SQLite had rolled the upgrade back.
    SqliteOpenOptions swallowing = options(4);
    // The hook returns normally after ending the transaction under it. Opening must notice, or the
    // file would be marked as version 4 without its upgrade.
    swallowing.onUpgrade = [](SqliteDatabase &db, int, int) { db.exec(QStringLiteral("ROLLBACK")); };
    EXPECT_THROW(SqliteDatabase(file, swallowing), SqliteException);
    SqliteDatabase db(file);
    EXPECT_EQ(db.userVersion(), 3);
    EXPECT_EQ(db.columnNames(QStringLiteral("t")).size(), 2);
}

TEST_F(SqliteDatabaseTest, OpeningAMissingFileWithoutCreateFails)
{
    SqliteOpenOptions options;
    options.create = false;
    EXPECT_THROW(SqliteDatabase(path(QStringLiteral("missing.db")), options), SqliteException);
    EXPECT_THROW(SqliteDatabase(path(QStringLiteral("no/such/dir/a.db"))), SqliteException);
}

// Empty texts and blobs must reach NOT NULL columns as values, not as NULL.
TEST_F(SqliteDatabaseTest, EmptyTextAndBlobAreNotNull)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    db.exec(QStringLiteral("CREATE TABLE t (s TEXT NOT NULL, b BLOB NOT NULL)"));
    auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    // Both are null objects in Qt, whose data could reach SQLite as a null pointer and be bound as
    // NULL; the NOT NULL columns would then reject the row.
    insert.bind(1, QString()).bind(2, QByteArray());
    insert.exec();
    // The same values by way of QVariant. A QVariant holding a null QString is an empty text,
    // unlike the invalid QVariant() that binds NULL.
    insert.bind(1, QVariant(QString())).bind(2, QVariant(QByteArray()));
    insert.exec();
    auto select = db.prepare(QStringLiteral("SELECT count(*) FROM t WHERE s = '' AND length(b) = 0"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt(0), 2);
}

// A file the user may not write opens read-only in SQLite without a word; a writer must refuse it
// with a clear message and leave no journal files behind that would fail the next start.
TEST_F(SqliteDatabaseTest, ReadOnlyFileFailsToOpenForWritingAndLeavesNoJournal)
{
    const QString file = path(QStringLiteral("writer_database_0.db"));
    {
        SqliteDatabase db(file);
        db.exec(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)"));
    }
    // Closing the last WAL connection removes the -wal and -shm files, so the folder starts with
    // the database alone.
    ASSERT_EQ(QDir(home()).entryList(QDir::Files), QStringList {QStringLiteral("writer_database_0.db")});
    // Sets read, write and execute for all on the folder, so the open below could create journal
    // files there. Their absence at the end then says something.
    const auto open = QFileDevice::Permissions(0x7777);
    QFile::setPermissions(home(), open);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    {
        // Root may write whatever the permission bits say, so the open has to run without it for
        // the bits to count.
        WithoutRoot unprivileged;
        ASSERT_TRUE(unprivileged.holds());
        SqliteOpenOptions options;
        options.version = 1;
        try {
            SqliteDatabase db(file, options);
            ADD_FAILURE() << "opened a read-only file for writing";
        } catch (const SqliteException &error) {
            EXPECT_EQ(error.code(), SQLITE_READONLY);
            EXPECT_TRUE(error.message().contains(QStringLiteral("只读"))) << error.message().toStdString();
        }
    }
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList {QStringLiteral("writer_database_0.db")});
    // Writable again: the next start opens and writes.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SqliteDatabase db(file);
    db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
}

// Bound text reaches the file as the UTF-8 of toUtf8() (lone surrogates as replacement characters)
// and reads back whole, embedded NULs and a leading U+FEFF included; the statement is reused, so
// each value is its own.
TEST_F(SqliteDatabaseTest, BoundTextStoresItsUtf8AndRoundTrips)
{
    const QString chapter = QStringLiteral("　　他说：“走吧。”😀<p>第%1段</p>\n").repeated(300);
    struct Case
    {
        const char *name;
        QString text;
        // False where the text holds half a surrogate pair: UTF-8 has no form for it, so a
        // replacement character is stored and the original cannot come back.
        bool readsBackEqual;
    };
    // The text with embedded NULs is given its length of 6 by hand, for a, b and c with three NULs
    // between them; a C-style reading would stop after a.
    const QList<Case> cases {
        {"ascii", QStringLiteral("chapter one"), true},
        {"surrogate pair and full-width space", QStringLiteral("第一章　😀𠀀"), true},
        {"embedded NULs", QString(QStringLiteral("a\0b\0\0c").data(), 6), true},
        {"long chapter on the heap", chapter.arg(7), true},
        {"leading U+FEFF", QChar(0xFEFF) + QStringLiteral("第一章"), true},
        {"U+FEFF alone", QString(QChar(0xFEFF)), true},
        {"lone high surrogate at the end", QStringLiteral("章") + QChar(0xD83D), false},
        {"lone low surrogate inside", QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b"), false},
    };
    SqliteDatabase db(path(QStringLiteral("text.db")));
    db.exec(QStringLiteral("CREATE TABLE t (k INTEGER, s TEXT)"));
    auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // SQLite refuses to bind a statement that has been stepped and not reset.
        insert.reset();
        insert.bind(1, std::int64_t(i)).bind(2, cases[i].text).exec();
    }
    auto select = db.prepare(QStringLiteral("SELECT s, CAST(s AS BLOB), typeof(s) FROM t WHERE k = ?1"));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        select.reset();
        select.bind(1, std::int64_t(i));
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnText(2), QStringLiteral("text"));
        // The blob shows the stored bytes without decoding, so an error on the way in is not
        // hidden by a matching one on the way out.
        EXPECT_EQ(select.columnBlob(1), cases[i].text.toUtf8());
        EXPECT_EQ(select.columnText(0) == cases[i].text, cases[i].readsBackEqual);
    }
}

namespace {

// Walks SQLite's own list of the connection's statements; a null start gives the first and a null
// result ends the walk. Idle statements held by the cache are counted too.
int preparedStatements(const SqliteDatabase &db)
{
    int count = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        ++count;
    return count;
}

} // namespace

TEST_F(SqliteDatabaseTest, CachedStatementsAreKeptOnceAndComeBackResetAndUnbound)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    db.exec(QStringLiteral("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2)"));
    const QString sql = QStringLiteral("SELECT x, ?1 FROM t ORDER BY x");
    for (int round = 0; round < 3; ++round) {
        auto lease = db.prepareCached(sql);
        ASSERT_TRUE(lease->step()) << round;
        // A statement that came back without a reset would go on to row 2, and one still bound
        // would show the 7 of the round before in the next check.
        EXPECT_EQ(lease->columnInt(0), 1) << round;
        EXPECT_TRUE(lease->isNull(1)) << round;
        lease->reset();
        lease->bind(1, 7);
        ASSERT_TRUE(lease->step()) << round;
        EXPECT_EQ(lease->columnInt(1), 7) << round;
        // Given back in the middle of its rows.
    }
    EXPECT_EQ(preparedStatements(db), 1);
    // Nothing given back still reads the table.
    db.exec(QStringLiteral("DROP TABLE t"));
}

TEST_F(SqliteDatabaseTest, CachedStatementsLentTwiceAtOnceOrOutlivingTheConnectionStandAlone)
{
    const QString file = path(QStringLiteral("a.db"));
    SqliteDatabase db(file);
    db.exec(QStringLiteral("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2)"));
    const QString sql = QStringLiteral("SELECT x FROM t ORDER BY x");
    std::optional<SqliteStatementCache::Lease> first(db.prepareCached(sql));
    {
        // The first statement is still out, so the same text gets another one with its own
        // position: first moves on to 2 while second stays at 1.
        auto second = db.prepareCached(sql);
        ASSERT_TRUE((*first)->step());
        ASSERT_TRUE(second->step());
        ASSERT_TRUE((*first)->step());
        EXPECT_EQ((*first)->columnInt(0), 2);
        EXPECT_EQ(second->columnInt(0), 1);
    }
    // One is still lent as first, the other was given back by second and is kept.
    EXPECT_EQ(preparedStatements(db), 2);
    // The connection closes with a lease out; the lease finalizes its statement when it ends.
    db.close();
    first.reset();

    db.open(file);
    auto again = db.prepareCached(sql);
    ASSERT_TRUE(again->step());
    EXPECT_EQ(again->columnInt(0), 1);
}
