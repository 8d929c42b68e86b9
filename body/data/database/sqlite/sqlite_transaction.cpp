/*
 * Opens a transaction as a BEGIN, as a savepoint, or as a guest of an outer guard, and ends it in
 * the same form. The constructor chooses from the connection's state and the guard held in
 * `_db._joining`. A guest sends no SQL; it can only doom its host. Hosts are chained through
 * `_previousJoining`, so guards must end in the reverse order of opening.
 */
#include "data/database/sqlite/sqlite_transaction.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_exception.h"

#include <sqlite3.h>
#include <utility>

SqliteTransaction::SqliteTransaction(SqliteDatabase &db, Mode mode, Nested nested)
    : _db(db)
{
    if (_db._joining && !_db.inTransaction()) {
        // The connection rolled the joined transaction back on its own (disk full, I/O error): a step
        // must not commit by itself now.
        _db._joining->_doomed = true;
        throw SqliteException(SQLITE_ABORT, SQLITE_ABORT, QStringLiteral("事务中的一步未完成，已全部撤销"));
    }
    if (_db.inTransaction() && _db._joining) {
        _joined = _db._joining;
        _active = true;
        return;
    }
    if (_db.inTransaction()) {
        // The guard's address in hex keeps the names of live guards apart: one at 0x7f10 gets
        // `sp_7f10`.
        _savepoint = QStringLiteral("sp_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        _db.exec(QStringLiteral("SAVEPOINT ") + _savepoint);
    } else {
        switch (mode) {
        case Mode::Deferred:
            _db.exec(QStringLiteral("BEGIN DEFERRED"));
            break;
        case Mode::Immediate:
            _db.exec(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        case Mode::Exclusive:
            _db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            break;
        }
    }
    _active = true;
    if (nested == Nested::Join) {
        _joining = true;
        _previousJoining = std::exchange(_db._joining, this);
    }
}

void SqliteTransaction::stopJoining()
{
    if (_joining) {
        _joining = false;
        _db._joining = _previousJoining;
    }
}

SqliteTransaction::~SqliteTransaction()
{
    if (_active) {
        try {
            rollback();
        } catch (...) {
            // The connection already rolled back (e.g. after a disk-full error).
        }
    }
}

void SqliteTransaction::commit()
{
    if (!_active)
        return;
    if (_joined) {
        _active = false;
        return;
    }
    if (_doomed) {
        rollback();
        throw SqliteException(SQLITE_ABORT, SQLITE_ABORT, QStringLiteral("事务中的一步未完成，已全部撤销"));
    }
    // `_active` stays true until the SQL has succeeded, so when COMMIT throws, the destructor
    // still rolls back.
    stopJoining();
    if (_savepoint.isEmpty())
        _db.exec(QStringLiteral("COMMIT"));
    else
        _db.exec(QStringLiteral("RELEASE ") + _savepoint);
    _active = false;
}

void SqliteTransaction::rollback()
{
    if (!_active)
        return;
    // Cleared before any SQL runs, so the destructor does not repeat a rollback that threw.
    _active = false;
    if (_joined) {
        _joined->_doomed = true;
        return;
    }
    stopJoining();
    if (_savepoint.isEmpty()) {
        if (_db.inTransaction())
            _db.exec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
        _db.exec(QStringLiteral("ROLLBACK TO ") + _savepoint);
        _db.exec(QStringLiteral("RELEASE ") + _savepoint);
    }
}
