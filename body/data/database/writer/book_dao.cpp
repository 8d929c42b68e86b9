#include "data/database/writer/book_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/row_reader.h"

std::optional<BookPo> BookDao::getBookIdNameByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `name` FROM `book` WHERE `id` = ?1 LIMIT 1"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    BookPo book;
    book.id = row.integer(0, "id");
    book.name = row.text(1, "name");
    return book;
}
