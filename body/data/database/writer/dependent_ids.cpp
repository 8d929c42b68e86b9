/*
 * Builds one SELECT per slice of the ids that sql_kit::sqlInSplit hands to the lambda, and leaves
 * joining the slices' results to that helper.
 */
#include "data/database/writer/dependent_ids.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/sql_kit.h"
#include "data/database/writer/writer_schema.h"

QList<std::int64_t> dependentIds(
    SqliteDatabase &db, const QString &table, const QString &column, const QList<std::int64_t> &ids)
{
    // Names cannot be bound as SQL parameters, so they are checked here before they are put into
    // the statement text.
    WriterSchema::checkColumns(table, {column});
    return sql_kit::sqlInSplit<std::int64_t, std::int64_t>(ids, [&](const QList<std::int64_t> &part) {
        auto statement = db.prepare(QStringLiteral("SELECT `id` FROM %1 WHERE %2 IN (%3) ORDER BY `id`")
                                        .arg(WriterSchema::quote(table), WriterSchema::quote(column),
                                            sql_kit::inPlaceholders(part.size())));
        // SQLite numbers parameters from 1, so part[0] goes to parameter 1.
        for (qsizetype i = 0; i < part.size(); ++i)
            statement.bind(int(i + 1), part[i]);
        QList<std::int64_t> found;
        while (statement.step())
            found.append(statement.columnInt64(0));
        return found;
    });
}
