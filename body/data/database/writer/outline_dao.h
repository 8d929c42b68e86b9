#pragma once

#include "entity/po/book_outline_po.h"
#include "entity/vo/outline_vo.h"

#include <QList>

#include <cstdint>
#include <optional>

class SqliteDatabase;

// Queries of the `book_outline` table. Outlines have no trash.
class OutlineDao
{
public:
    explicit OutlineDao(SqliteDatabase &db)
        : _db(db)
    { }

    std::optional<BookOutlinePo> getBookOutlinePo(std::int64_t outlineId);
    // The book's outlines (of one type when given) in the list mode's order: 1 title ascending,
    // 2 title descending, 3 oldest first, 4 newest first; another mode fails with "不支持的排序模式".
    QList<OldOutlineVo> listOutlineVo(std::int64_t bookId, std::optional<std::int64_t> type, int mode);
    // The greatest sort of the book's outlines; 0 when none.
    std::int64_t getEndSortByBookId(std::int64_t bookId);
    std::optional<OutlineDetailVo> getOutlineDetail(std::int64_t outlineId);
    // Every outline of the books.
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

private:
    SqliteDatabase &_db;
};
