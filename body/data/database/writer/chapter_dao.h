#pragma once

#include "entity/po/book_chapter_po.h"

#include <QList>

#include <cstdint>

class SqliteDatabase;

// Queries of the `book_chapter` table.
class ChapterDao
{
public:
    explicit ChapterDao(SqliteDatabase &db)
        : _db(db)
    { }

    // The live chapters of a book with id, volumeId, title and content, by sort.
    QList<BookChapterPo> listChapterIdVolumeIdTitleContentByBookId(std::int64_t bookId);
    // Every chapter of the volumes, or of the books, live or trashed.
    QList<std::int64_t> listIdDependVolume(const QList<std::int64_t> &volumeIds);
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

private:
    SqliteDatabase &_db;
};
