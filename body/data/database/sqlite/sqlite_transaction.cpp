#include "data/database/sqlite/sqlite_transaction.h"

#include "data/database/sqlite/sqlite_database.h"

SqliteTransaction::SqliteTransaction(SqliteDatabase &db, Mode mode)
    : _db(db)
{
    if (_db.inTransaction()) {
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
    _active = false;
    if (_savepoint.isEmpty()) {
        if (_db.inTransaction())
            _db.exec(QStringLiteral("ROLLBACK"));
    } else {
        _db.exec(QStringLiteral("ROLLBACK TO ") + _savepoint);
        _db.exec(QStringLiteral("RELEASE ") + _savepoint);
    }
}
