#pragma once

#include <QList>

#include <cstdint>

class SqliteDatabase;

// Queries of the `book_outline` table.
class OutlineDao
{
public:
    explicit OutlineDao(SqliteDatabase &db)
        : _db(db)
    { }

    // Every outline of the books.
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

private:
    SqliteDatabase &_db;
};
