#pragma once

#include "data/database/sqlite/sqlite_statement.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Statements a connection keeps prepared for SQL texts it runs again and again, at most `capacity`
// of them; the one given back longest ago goes first.
class SqliteStatementCache
{
public:
    // A kept statement lent to one caller, used like the statement itself. It comes without
    // parameters bound and goes back to the cache, reset, when the lease ends; once the cache is gone
    // (the connection closed) it is finalized instead.
    class Lease
    {
    public:
        Lease(std::weak_ptr<SqliteStatementCache> cache, QString sql, SqliteStatement statement);
        ~Lease();
        Lease(Lease &&other) noexcept = default;
        Lease &operator=(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        SqliteStatement &operator*() { return _statement; }
        SqliteStatement *operator->() { return &_statement; }

    private:
        void giveBack();

        std::weak_ptr<SqliteStatementCache> _cache;
        QString _sql;
        SqliteStatement _statement;
    };

    explicit SqliteStatementCache(int capacity);

    // The kept statement for `sql`, taken out of the cache, or an invalid one when none is kept: a
    // second caller of the same text while the first holds it prepares its own.
    SqliteStatement take(const QString &sql);
    // Keeps `statement`, reset and unbound, for the next take of `sql`, unless one is kept already.
    void give(const QString &sql, SqliteStatement statement);

private:
    struct Kept
    {
        QString sql;
        SqliteStatement statement;
        std::uint64_t givenAt = 0;
    };

    const int _capacity;
    std::uint64_t _clock = 0;
    std::vector<Kept> _kept;
};
