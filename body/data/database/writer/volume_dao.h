#pragma once

#include "entity/po/book_volume_po.h"

#include <QList>

#include <cstdint>

class SqliteDatabase;

// Queries of the `book_volume` table.
class VolumeDao
{
public:
    explicit VolumeDao(SqliteDatabase &db)
        : _db(db)
    { }

    // The live volumes of a book with only id and name, by sort, then id.
    QList<BookVolumePo> listVolumeIdNameByBookId(std::int64_t bookId);
    // Every volume of the books, live or trashed.
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

private:
    SqliteDatabase &_db;
};
