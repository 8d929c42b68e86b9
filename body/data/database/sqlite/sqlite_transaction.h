#pragma once

#include <QString>

class SqliteDatabase;

// Scope guard for a transaction: rolls back unless commit() was called. Inside an open transaction
// it becomes a savepoint, so guards nest.
class SqliteTransaction
{
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit SqliteTransaction(SqliteDatabase &db, Mode mode = Mode::Immediate);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return _active; }
    bool isNested() const { return !_savepoint.isEmpty(); }

private:
    SqliteDatabase &_db;
    QString _savepoint;
    bool _active = false;
};
