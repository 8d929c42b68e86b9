#pragma once

#include "entity/po/book_po.h"
#include "entity/vo/book_vo.h"
#include "entity/vo/bookshelf_vo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class SqliteDatabase;

// Queries of the `book` table. "Live" books have `trashedAt` 0.
class BookDao
{
public:
    explicit BookDao(SqliteDatabase &db)
        : _db(db)
    { }

    // The live books of a group (0 = directly on the shelf) by sort, then creation, with their
    // last-written chapter when it is live; `words` is left empty.
    QList<std::shared_ptr<BookshelfBookVo>> listBookshelfBookVo(std::int64_t groupId);
    // Book id → word total of its live chapters.
    QHash<std::int64_t, std::int64_t> calcAllBookWords();
    QHash<std::int64_t, std::int64_t> calcBookWordsTrash() { return calcAllBookWords(); }
    // The trashed books, most recently trashed first, then by sort and creation (`days` unset).
    QList<BookTrashVo> listBookTrashVo();
    std::optional<BookPo> getBook(std::int64_t bookId);
    BookStatVo getBookStatVo(std::int64_t bookId);
    std::optional<QString> getBookQuickInput(std::int64_t bookId);
    std::optional<BookInfoVo> getBookInfoVo(std::int64_t bookId);
    std::int64_t getBookWords(std::int64_t bookId);
    std::optional<std::pair<QString, std::int64_t>> getBookQuickInputFee(std::int64_t bookId);
    std::optional<std::int64_t> getGroupIdByBookId(std::int64_t bookId);
    // Every book of the group, live or trashed.
    QList<std::int64_t> listIdByGroupId(std::int64_t groupId);
    // The book's id and name (live or trashed), or none.
    std::optional<BookPo> getBookIdNameByBookId(std::int64_t bookId);
    std::int64_t getWriteChapterIdByBookId(std::int64_t bookId);
    // The book (live or trashed) of that name made at that time, with the count of its chapters; the
    // newest when there are several.
    std::optional<std::pair<std::int64_t, std::int64_t>> findMadeBook(
        const QString &name, std::int64_t createdAt);
    std::int64_t getBookFee(std::int64_t bookId);

private:
    SqliteDatabase &_db;
};
