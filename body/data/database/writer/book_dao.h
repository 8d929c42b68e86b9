#pragma once

#include "entity/po/book_po.h"

#include <cstdint>
#include <optional>

class SqliteDatabase;

// Queries of the `book` table.
class BookDao
{
public:
    explicit BookDao(SqliteDatabase &db)
        : _db(db)
    { }

    // The book's id and name (live or trashed), or none.
    std::optional<BookPo> getBookIdNameByBookId(std::int64_t bookId);

private:
    SqliteDatabase &_db;
};
