#pragma once

#include <QList>
#include <QVariantMap>

#include <cstdint>

class SqliteDatabase;

// Queries of the `book_element` table.
class ElementDao
{
public:
    explicit ElementDao(SqliteDatabase &db)
        : _db(db)
    { }

    // Every element of every book as a map of the columns id, bookId, type and name.
    QList<QVariantMap> listElement();
    // Every element of the books.
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

private:
    SqliteDatabase &_db;
};
