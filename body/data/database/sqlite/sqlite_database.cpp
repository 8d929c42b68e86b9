/*
 * Opens a connection to an SQLite file, sets it up, brings its schema to the expected version and
 * then runs SQL on it. open() does the setup in a fixed order and closes again if a step throws,
 * so once it returns or throws the object holds either a finished connection or none. Queries go
 * through prepare(), whose statements throw SqliteException on failure; exec() does the same for
 * SQL without parameters. close() takes down the checkpointer, the kept statements and the handle
 * in that order. Moving carries all three along and leaves the source closed.
 */
#include "data/database/sqlite/sqlite_database.h"

#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/sqlite/sqlite_text_search.h"
#include "data/database/sqlite/sqlite_transaction.h"

#include <sqlite3.h>
#include <utility>

namespace {

// Makes a name usable inside SQL text where a parameter cannot be bound. Inner quotes are doubled
// so that they do not end the identifier early: a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

SqliteDatabase::SqliteDatabase(const QString &path, const SqliteOpenOptions &options)
{
    open(path, options);
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

// The source's handle becomes null, so its destructor closes nothing and the connection has one
// owner.
SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : _db(std::exchange(other._db, nullptr))
    , _path(std::move(other._path))
    , _checkpointer(std::move(other._checkpointer))
    , _statements(std::move(other._statements))
    , _joining(std::exchange(other._joining, nullptr))
{ }

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    if (this != &other) {
        // The connection held so far is closed before its handle is overwritten, or it would leak.
        close();
        _db = std::exchange(other._db, nullptr);
        _path = std::move(other._path);
        _checkpointer = std::move(other._checkpointer);
        _statements = std::move(other._statements);
        _joining = std::exchange(other._joining, nullptr);
    }
    return *this;
}

void SqliteDatabase::open(const QString &path, const SqliteOpenOptions &options)
{
    close();
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // SQLite then takes no lock of its own around calls on this connection, so two threads must
    // not use it at the same moment.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails. The message belongs to that
    // handle, so it is copied out before the handle is closed.
    if (rc != SQLITE_OK) {
        const QString message
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw SqliteException(rc & 0xff, extended, message, path);
    }
    // SQLite falls back to reading a file it may not write without a word; a writer would then fail
    // on its first change, after the journal files were made. Refuse before anything is read.
    if (!options.readOnly && sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        throw SqliteException(SQLITE_READONLY, SQLITE_READONLY,
            QStringLiteral("数据库文件只读，无法写入，请检查文件权限"), path);
    }
    // Set before the setup steps because they work through _db, and because the close() in the
    // handler below needs it to release the connection.
    _db = db;
    _path = path;
    try {
        sqlite3_extended_result_codes(_db, 1);
        registerTextSearch(_db);
        // Comes before the steps that may meet another connection's lock (the check, the switch to
        // WAL, the version transaction), so that they wait instead of failing at once.
        setBusyTimeout(options.busyTimeoutMs);
        if (options.unsynced)
            exec(QStringLiteral("PRAGMA synchronous = OFF"));
        if (options.foreignKeys)
            exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (options.memoryTemp)
            exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        if (options.quickCheck)
            quickCheck();
        // Has to precede settleVersion(): SQLite cannot switch into or out of WAL inside a
        // transaction.
        if (options.wal && !options.readOnly)
            enableWal();
        settleVersion(options);
        if (options.onOpen)
            options.onOpen(*this);
        // The mode is asked for again because the switch to WAL can leave another one in force; an
        // in-memory database, for instance, stays in "memory". The checkpointer starts last, after
        // the hooks have finished with the connection.
        if (options.checkpointing && !options.readOnly && journalMode() == QLatin1String("wal"))
            _checkpointer = std::make_unique<WalCheckpointer>(_db, path, *options.checkpointing);
    } catch (...) {
        // When open() was called by the constructor, a throw means the destructor will not run, so
        // the handle must be released here.
        close();
        throw;
    }
}

// Compares the stored version with the expected one and runs the matching hook. With version 3
// expected, a file at 0 gets onCreate, one at 1 gets onUpgrade(1, 3), and one at 5 gets
// onDowngrade(5, 3) or, without that hook, an exception. Without onCreate or onUpgrade the new
// version is stored all the same.
void SqliteDatabase::settleVersion(const SqliteOpenOptions &options)
{
    if (options.version <= 0)
        return;
    // The version is read under the exclusive lock. Of two processes opening a new file together,
    // the second waits, then finds the version already set and does not create the schema again.
    SqliteTransaction transaction(*this, SqliteTransaction::Mode::Exclusive);
    const int current = userVersion();
    if (current == options.version)
        return;
    if (current == 0) {
        if (options.onCreate)
            options.onCreate(*this);
    } else if (current < options.version) {
        if (options.onUpgrade)
            options.onUpgrade(*this, current, options.version);
    } else if (options.onDowngrade) {
        options.onDowngrade(*this, current, options.version);
    } else {
        throw SqliteException(SQLITE_ERROR, SQLITE_ERROR,
            QStringLiteral("schema version %1 is newer than %2").arg(current).arg(options.version), _path);
    }
    // A hook that swallowed an error after which SQLite rolled the transaction back must not leave
    // the new version stored on its own.
    if (!inTransaction())
        throw SqliteException(SQLITE_ABORT, SQLITE_ABORT,
            QStringLiteral("schema change to version %1 was rolled back").arg(options.version), _path);
    // user_version is part of the transaction, so the schema change and its number reach the file
    // together or not at all.
    setUserVersion(options.version);
    transaction.commit();
}

void SqliteDatabase::quickCheck()
{
    // Up to five findings are enough to tell what is wrong; "ok" alone when nothing is.
    QStringList findings;
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA quick_check(5)"));
    while (statement.step())
        findings << statement.columnText(0);
    if (findings == QStringList {QStringLiteral("ok")})
        return;
    throw SqliteException(SQLITE_CORRUPT, SQLITE_CORRUPT,
        QStringLiteral("quick_check: ") + findings.join(QStringLiteral("; ")), _path);
}

// Can be called repeatedly: a null handle is skipped. sqlite3_close_v2 tolerates statements that
// are still out and frees the connection when the last of them is finalized. _path keeps its
// value.
void SqliteDatabase::close()
{
    _checkpointer.reset();
    // Kept statements are finalized first; a lease still out finalizes its own when it ends.
    _statements.reset();
    if (_db) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

// Rows are discarded. If a later statement in the text fails, earlier ones stay in effect unless a
// transaction around them is rolled back.
void SqliteDatabase::exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated the message, so it is freed here, after the copy and before the throw.
        sqlite3_free(error);
        throw SqliteException(rc & 0xff, sqlite3_extended_errcode(_db), message, sql);
    }
}

SqliteStatement SqliteDatabase::prepare(const QString &sql)
{
    return SqliteStatement(_db, sql);
}

SqliteStatementCache::Lease SqliteDatabase::prepareCached(const QString &sql)
{
    constexpr int kept = 16;
    // Made on first use. close() drops it, so a reopened connection starts with a new cache and
    // never meets statements of the old handle.
    if (!_statements)
        _statements = std::make_shared<SqliteStatementCache>(kept);
    SqliteStatement statement = _statements->take(sql);
    if (!statement.isValid())
        statement = prepare(sql);
    return SqliteStatementCache::Lease(_statements, sql, std::move(statement));
}

int SqliteDatabase::userVersion()
{
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? statement.columnInt(0) : 0;
}

void SqliteDatabase::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(_db, milliseconds);
}

QString SqliteDatabase::enableWal()
{
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA journal_mode = WAL"));
    return statement.step() ? statement.columnText(0) : QString();
}

QString SqliteDatabase::journalMode()
{
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA journal_mode"));
    return statement.step() ? statement.columnText(0) : QString();
}

std::int64_t SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

std::int64_t SqliteDatabase::backgroundCheckpoints() const
{
    return _checkpointer ? _checkpointer->checkpointsRun() : 0;
}

std::int64_t SqliteDatabase::backgroundCheckpointsTried() const
{
    return _checkpointer ? _checkpointer->checkpointsTried() : 0;
}

std::int64_t SqliteDatabase::backgroundLogSyncs() const
{
    return _checkpointer ? _checkpointer->commitsSynced() : 0;
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(_db);
}

// SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, also when an
// error makes it roll back by itself; settleVersion() relies on that last case.
bool SqliteDatabase::inTransaction() const
{
    return _db && sqlite3_get_autocommit(_db) == 0;
}

// Views are not counted, and the name is compared case-sensitively.
bool SqliteDatabase::tableExists(const QString &table)
{
    SqliteStatement statement
        = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    statement.bind(1, table);
    return statement.step();
}

bool SqliteDatabase::indexExists(const QString &index)
{
    SqliteStatement statement
        = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"));
    statement.bind(1, index);
    return statement.step();
}

// Field 1 of a table_info row is the column's name. An unknown table yields no rows and so an
// empty list, not an error.
QStringList SqliteDatabase::columnNames(const QString &table)
{
    QStringList names;
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (statement.step())
        names << statement.columnText(1);
    return names;
}

QStringList SqliteDatabase::tableNames()
{
    QStringList names;
    SqliteStatement statement = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (statement.step())
        names << statement.columnText(0);
    return names;
}

// Leaves out the sqlite_autoindex_ entries that SQLite makes for UNIQUE and PRIMARY KEY
// constraints.
QStringList SqliteDatabase::indexNames()
{
    QStringList names;
    SqliteStatement statement = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (statement.step())
        names << statement.columnText(0);
    return names;
}
