#pragma once

#include "entity/vo/bookshelf_vo.h"

#include <QList>

#include <cstdint>
#include <optional>

class SqliteDatabase;

// Queries of the `book_group` table and of the shelf.
class BookGroupDao
{
public:
    explicit BookGroupDao(SqliteDatabase &db)
        : _db(db)
    { }

    std::optional<GroupVo> getGroupVo(std::int64_t groupId);
    // Every group by sort, then id.
    QList<GroupVo> listGroupVo();
    // Every group with each of its live books (one row without a book for a group without any), by
    // group id, group sort, then book sort.
    QList<BookshelfGroupPvo> listBookshelfGroupVo();
    // The largest sort of the live books of a group, or none.
    std::optional<std::int64_t> queryMaxSortByBookGroup(std::int64_t groupId);
    // The largest sort among the shelf's items: the live books outside groups and every group.
    std::optional<std::int64_t> queryMaxSortByBookshelf();

private:
    SqliteDatabase &_db;
};
