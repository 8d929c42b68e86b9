#pragma once

#include "data/database/sqlite/sqlite_statement.h"

#include <QString>

#include <map>

class SqliteDatabase;

// Prepared statements of one connection, kept by their SQL text and reset before each reuse. A
// reference from get() stays valid until the next get().
class StatementCache
{
public:
    explicit StatementCache(SqliteDatabase &db)
        : _db(db)
    { }

    SqliteStatement &get(const QString &sql);
    void clear() { _statements.clear(); }

private:
    static constexpr std::size_t maxStatements = 64;

    SqliteDatabase &_db;
    std::map<QString, SqliteStatement> _statements;
};
