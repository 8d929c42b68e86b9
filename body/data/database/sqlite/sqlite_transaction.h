#pragma once

#include <QString>

class SqliteDatabase;

// Scope guard for a transaction: rolls back unless commit() was called. Inside an open transaction
// it becomes a savepoint, so guards nest, or joins a transaction that asked for it (Nested::Join).
class SqliteTransaction
{
public:
    enum class Mode { Deferred, Immediate, Exclusive };
    // What the guards opened inside this one do.
    enum class Nested {
        // Each opens a savepoint: its own part can be rolled back alone.
        Savepoint,
        // They join this transaction without a savepoint, so SQLite keeps no copy of every page they
        // change (for large writes a good part of the cost). For a transaction that fails whole: a
        // joined guard that ends without commit() dooms it, and its commit() rolls back and fails.
        Join,
    };

    explicit SqliteTransaction(
        SqliteDatabase &db, Mode mode = Mode::Immediate, Nested nested = Nested::Savepoint);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return _active; }
    bool isNested() const { return !_savepoint.isEmpty() || _joined; }

private:
    // Ends this guard's offer to join it.
    void stopJoining();

    SqliteDatabase &_db;
    QString _savepoint;
    bool _active = false;
    // The transaction this guard joined.
    SqliteTransaction *_joined = nullptr;
    // Guards opened inside join this one; the one they joined before.
    bool _joining = false;
    SqliteTransaction *_previousJoining = nullptr;
    // A joined guard ended without commit().
    bool _doomed = false;
};
