/*
 * Reads the book groups and works out which sort values are taken on the shelf, without writing
 * anything. Groups and ungrouped books share one sequence of sort values there, while the books
 * inside a group have their own, hence the two maximum queries.
 */
#include "data/database/writer/book_group_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/row_reader.h"

namespace {

// No row and a NULL value both become nullopt, so an empty shelf or group stays distinct from a
// largest sort of 0.
std::optional<std::int64_t> firstInteger(SqliteStatement &statement)
{
    if (!statement.step())
        return std::nullopt;
    return statement.columnOptionalInt64(0);
}

} // namespace

std::optional<GroupVo> BookGroupDao::getGroupVo(std::int64_t groupId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `name` FROM `book_group` WHERE `id` = ?1"));
    statement.bind(1, groupId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    GroupVo group;
    group.id = row.integer(0, "id");
    group.name = row.text(1, "name");
    return group;
}

QList<GroupVo> BookGroupDao::listGroupVo()
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `id`, `name` FROM `book_group` ORDER BY `sort`, `id`"));
    QList<GroupVo> groups;
    while (statement.step()) {
        const RowReader row(statement);
        GroupVo group;
        group.id = row.integer(0, "id");
        group.name = row.text(1, "name");
        groups.append(group);
    }
    return groups;
}

QList<BookshelfGroupPvo> BookGroupDao::listBookshelfGroupVo()
{
    // The live test sits in the ON clause so that a group whose books are all trashed still gives
    // its one row. The test against 0 keeps books directly on the shelf from joining any group.
    // Ordering by group id first keeps the rows of one group together.
    auto statement = _db.prepare(QStringLiteral(
        "SELECT g.`id`, g.`name`, g.`sort`, b.`id` AS `bookId`, b.`name` AS `bookName`, b.`cover` AS "
        "`bookCover` "
        "FROM `book_group` g LEFT JOIN `book` b ON b.`groupId` != 0 AND b.`groupId` = g.`id` AND "
        "b.`trashedAt` = 0 ORDER BY g.`id`, g.`sort`, b.`sort`"));
    QList<BookshelfGroupPvo> rows;
    while (statement.step()) {
        const RowReader row(statement);
        BookshelfGroupPvo group;
        group.id = row.integer(0, "id");
        group.name = row.text(1, "name");
        group.sort = row.integer(2, "sort");
        group.bookId = row.optionalInteger(3, "bookId");
        if (group.bookId) {
            group.bookName = row.text(4, "bookName");
            group.bookCover = FileValue {row.text(5, "bookCover")};
        }
        rows.append(group);
    }
    return rows;
}

std::optional<std::int64_t> BookGroupDao::queryMaxSortByBookGroup(std::int64_t groupId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `sort` FROM `book` WHERE `groupId` = ?1 AND `trashedAt` = 0 ORDER BY `sort` DESC LIMIT 1"));
    statement.bind(1, groupId);
    return firstInteger(statement);
}

std::optional<std::int64_t> BookGroupDao::queryMaxSortByBookshelf()
{
    // Ungrouped books with sorts 3 and 7 and a group with sort 5 give 7. Books inside groups are
    // left out, as their sorts belong to another sequence.
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `sort` FROM (SELECT `sort` FROM `book` WHERE `groupId` = 0 AND `trashedAt` = 0 "
        "UNION ALL SELECT `sort` FROM `book_group`) ORDER BY `sort` DESC LIMIT 1"));
    return firstInteger(statement);
}
