/*
 * Runs the outline queries, each with its own prepared statement whose columns are read through
 * RowReader by position, so a SELECT list and the indexes below it must change together. A null or
 * wrongly typed column throws instead of giving a default. Single-row lookups answer a missing id
 * with nullopt, and lookups by several books go through dependentIds.
 */
#include "data/database/writer/outline_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/dependent_ids.h"
#include "data/database/writer/row_reader.h"
#include "util/app_exception.h"

#include <algorithm>

std::optional<BookOutlinePo> OutlineDao::getBookOutlinePo(std::int64_t outlineId)
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `id`, `bookId`, `bindId`, `type`, `sort`, `title`, `content`, "
                                     "`wordCount`, `createdAt`, `updatedAt` FROM `book_outline` WHERE "
                                     "`id` = ?1"));
    statement.bind(1, outlineId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    BookOutlinePo outline;
    outline.id = row.integer(0, "id");
    outline.bookId = row.integer(1, "bookId");
    outline.bindId = row.integer(2, "bindId");
    outline.type = row.integer(3, "type");
    outline.sort = row.integer(4, "sort");
    outline.title = row.text(5, "title");
    outline.content = row.text(6, "content");
    outline.wordCount = row.integer(7, "wordCount");
    outline.createdAt = row.integer(8, "createdAt");
    outline.updatedAt = row.integer(9, "updatedAt");
    return outline;
}

// The database filters and orders the rows; for the title modes the list is then sorted again in
// memory, which decides the final order. Each row's full content is read, but only the preview
// made from it is kept.
QList<OldOutlineVo> OutlineDao::listOutlineVo(std::int64_t bookId, std::optional<std::int64_t> type, int mode)
{
    QString order;
    switch (mode) {
    case 1:
        order = QStringLiteral("`title` ASC");
        break;
    case 2:
        order = QStringLiteral("`title` DESC");
        break;
    case 3:
        order = QStringLiteral("`id` ASC");
        break;
    case 4:
        order = QStringLiteral("`id` DESC");
        break;
    default:
        // Thrown before any statement is prepared, so an unknown mode never reaches the database.
        throw AppException(QStringLiteral("不支持的排序模式"));
    }
    // With a type the condition becomes "`bookId` = ?1 AND `type` = ?2", without one it ends at
    // ?1. The order text comes only from the literals above, so no caller text enters the SQL.
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `title`, `content`, `type` FROM `book_outline` "
                                                "WHERE `bookId` = ?1%1 ORDER BY %2")
                                     .arg(type ? QStringLiteral(" AND `type` = ?2") : QString(), order));
    statement.bind(1, bookId);
    // Parameter 2 exists only when the type condition was added.
    if (type)
        statement.bind(2, *type);
    QList<OldOutlineVo> outlines;
    while (statement.step()) {
        const RowReader row(statement);
        OldOutlineVo outline;
        outline.id = row.integer(0, "id");
        outline.title = row.text(1, "title");
        outline.preview = OldOutlineVo::previewOf(row.text(2, "content"));
        outline.type = row.integer(3, "type");
        outlines.append(outline);
    }
    // Titles are ordered by length first and by text only among equal lengths. For "aa", "b", "c"
    // the query's ascending order is aa, b, c; this sort makes it b, c, aa, and descending gives
    // aa, c, b. Equal titles keep the order the query returned.
    if (mode == 1 || mode == 2) {
        const bool ascending = mode == 1;
        std::stable_sort(
            outlines.begin(), outlines.end(), [ascending](const OldOutlineVo &a, const OldOutlineVo &b) {
                // The comparisons stay strict in both directions, as std::stable_sort requires:
                // equal titles must compare false either way. Length is counted in UTF-16 units.
                if (a.title.size() != b.title.size())
                    return ascending ? a.title.size() < b.title.size() : a.title.size() > b.title.size();
                return ascending ? a.title < b.title : b.title < a.title;
            });
    }
    return outlines;
}

std::int64_t OutlineDao::getEndSortByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT `sort` FROM `book_outline` WHERE `bookId` = ?1 ORDER BY `sort` DESC LIMIT 1"));
    statement.bind(1, bookId);
    // A book without outlines yields no row here, whereas MAX would yield one row holding null,
    // which the integer read would refuse.
    return statement.step() ? RowReader(statement).integer(0, "sort") : 0;
}

std::optional<OutlineDetailVo> OutlineDao::getOutlineDetail(std::int64_t outlineId)
{
    // The left join keeps an outline whose book row is missing.
    auto statement = _db.prepare(QStringLiteral("SELECT o.`id`, o.`bookId`, o.`type`, o.`sort`, o.`title`, "
                                                "o.`content`, o.`wordCount`, o.`createdAt`, "
                                                "o.`updatedAt`, b.`name` AS `bookName` FROM `book_outline` o "
                                                "LEFT JOIN `book` b ON b.`id` = o.`bookId` "
                                                "WHERE o.`id` = ?1"));
    statement.bind(1, outlineId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    OutlineDetailVo detail;
    detail.id = row.integer(0, "id");
    detail.bookId = row.integer(1, "bookId");
    detail.type = row.integer(2, "type");
    detail.sort = row.integer(3, "sort");
    detail.title = row.text(4, "title");
    detail.content = row.text(5, "content");
    detail.wordCount = row.integer(6, "wordCount");
    detail.createdAt = row.integer(7, "createdAt");
    detail.updatedAt = row.integer(8, "updatedAt");
    // Null is tested first because the text read throws on it; a missing book thus gives an empty
    // name.
    detail.bookName = statement.isNull(9) ? QString() : row.text(9, "bookName");
    return detail;
}

QList<std::int64_t> OutlineDao::listIdDependBook(const QList<std::int64_t> &bookIds)
{
    return dependentIds(_db, QStringLiteral("book_outline"), QStringLiteral("bookId"), bookIds);
}
