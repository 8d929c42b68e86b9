#include "data/database/writer/book_group_dao.h"

#include "data/database/sqlite/sqlite_database.h"

namespace {

std::optional<std::int64_t> firstInteger(SqliteStatement &statement)
{
    if (!statement.step())
        return std::nullopt;
    return statement.columnOptionalInt64(0);
}

} // namespace

std::optional<std::int64_t> BookGroupDao::queryMaxSortByBookGroup(std::int64_t groupId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `sort` FROM `book` WHERE `groupId` = ?1 AND `trashedAt` = 0 ORDER BY `sort` DESC LIMIT 1"));
    statement.bind(1, groupId);
    return firstInteger(statement);
}

std::optional<std::int64_t> BookGroupDao::queryMaxSortByBookshelf()
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `sort` FROM (SELECT `sort` FROM `book` WHERE `groupId` = 0 AND `trashedAt` = 0 "
        "UNION ALL SELECT `sort` FROM `book_group`) ORDER BY `sort` DESC LIMIT 1"));
    return firstInteger(statement);
}
