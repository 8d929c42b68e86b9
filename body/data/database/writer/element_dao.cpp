/*
 * Reads `book_element` rows through RowReader, which throws on a null or a wrongly typed column,
 * so one bad row fails the whole list. The lookup by book is left to dependentIds.
 */
#include "data/database/writer/element_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/dependent_ids.h"
#include "data/database/writer/row_reader.h"

QList<QVariantMap> ElementDao::listElement()
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `bookId`, `type`, `name` FROM `book_element`"));
    QList<QVariantMap> rows;
    while (statement.step()) {
        // Columns are read by their position in the SELECT; the name passed along only serves the
        // error message.
        const RowReader row(statement);
        rows.append(QVariantMap {
            {QStringLiteral("id"), qint64(row.integer(0, "id"))},
            {QStringLiteral("bookId"), qint64(row.integer(1, "bookId"))},
            {QStringLiteral("type"), qint64(row.integer(2, "type"))},
            {QStringLiteral("name"), row.text(3, "name")},
        });
    }
    return rows;
}

QList<std::int64_t> ElementDao::listIdDependBook(const QList<std::int64_t> &bookIds)
{
    return dependentIds(_db, QStringLiteral("book_element"), QStringLiteral("bookId"), bookIds);
}
