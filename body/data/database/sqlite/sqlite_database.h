#pragma once

#include "data/database/sqlite/sqlite_statement.h"
#include "data/database/sqlite/sqlite_statement_cache.h"
#include "data/database/sqlite/wal_checkpointer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
class SqliteTransaction;

// How a database file is opened and brought to the schema version its owner expects.
struct SqliteOpenOptions
{
    bool readOnly = false;
    bool create = true;
    bool wal = true;
    int busyTimeoutMs = 5000;
    bool foreignKeys = false;
    // Temporary data, statement journals included, stays in memory: a statement that rewrites a
    // large row inside a transaction does not spill the row's old pages to a file.
    bool memoryTemp = false;
    // Checkpoints of the write-ahead log run on a thread of their own instead of in the commit that
    // fills the log.
    std::optional<WalCheckpointing> checkpointing;
    // Checks the file's pages before anything is written to it (PRAGMA quick_check): a file that
    // fails fails the open with SQLITE_CORRUPT (SqliteException::isDamage). It reads every page once.
    bool quickCheck = false;
    // Writes are not synced to the disk (PRAGMA synchronous = OFF): for a file being made that its
    // maker syncs once as a whole before anyone else opens it.
    bool unsynced = false;
    // The schema version the owner expects; 0 leaves `user_version` alone.
    int version = 0;
    // Runs inside one transaction on a file whose `user_version` is 0.
    std::function<void(class SqliteDatabase &db)> onCreate;
    // Runs inside one transaction to lift the file from `from` to `to`.
    std::function<void(class SqliteDatabase &db, int from, int to)> onUpgrade;
    // A file newer than `version`: without a handler opening fails.
    std::function<void(class SqliteDatabase &db, int from, int to)> onDowngrade;
    // Runs after the version is settled and the transaction is committed.
    std::function<void(class SqliteDatabase &db)> onOpen;
};

// One connection to an SQLite file. Moves, never copies; closes when destroyed.
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    explicit SqliteDatabase(const QString &path, const SqliteOpenOptions &options = {});
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    void open(const QString &path, const SqliteOpenOptions &options = {});
    // Stops the checkpoint thread first, so that the last connection folds the log back.
    void close();
    bool isOpen() const { return _db != nullptr; }
    const QString &path() const { return _path; }
    sqlite3 *handle() const { return _db; }

    // Runs one or more statements that take no parameters.
    void exec(const QString &sql);
    SqliteStatement prepare(const QString &sql);
    // A statement the connection keeps prepared for `sql` between uses, for one that runs again and
    // again (a page of a long listing): it comes with no parameters bound and goes back when the
    // lease ends.
    SqliteStatementCache::Lease prepareCached(const QString &sql);

    int userVersion();
    void setUserVersion(int version);
    void setBusyTimeout(int milliseconds);
    // Switches to write-ahead logging; returns the journal mode in force afterwards.
    QString enableWal();
    QString journalMode();

    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    bool tableExists(const QString &table);
    bool indexExists(const QString &index);
    QStringList columnNames(const QString &table);
    QStringList tableNames();
    QStringList indexNames();
    // Checkpoints run by the checkpoint thread; 0 without one.
    std::int64_t backgroundCheckpoints() const;
    // Checkpoints the checkpoint thread has tried, those that failed or folded nothing back included.
    std::int64_t backgroundCheckpointsTried() const;
    // Commits whose log the checkpoint thread has synced to the disk; 0 without one.
    std::int64_t backgroundLogSyncs() const;

private:
    void settleVersion(const SqliteOpenOptions &options);
    void quickCheck();

    friend class SqliteTransaction;

    sqlite3 *_db = nullptr;
    QString _path;
    std::unique_ptr<WalCheckpointer> _checkpointer;
    std::shared_ptr<SqliteStatementCache> _statements;
    // The open transaction that guards opened inside join (SqliteTransaction::Nested::Join).
    SqliteTransaction *_joining = nullptr;
};
