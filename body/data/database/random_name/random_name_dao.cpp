/*
 * Writes, clears and samples the random_name table through a database it only refers to, so that
 * database must outlive it. Each list is written in a transaction of its own; a caller that splits
 * its rows into batches commits batch by batch.
 */
#include "data/database/random_name/random_name_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"

RandomNameDao::RandomNameDao(SqliteDatabase &db)
    : _db(db)
{ }

void RandomNameDao::createOrUpdateList(const QList<RandomNamePo> &rows)
{
    if (rows.isEmpty())
        return;
    SqliteTransaction transaction(_db);
    SqliteStatement s = _db.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO `random_name` (`id`, `type`, `location`, `category`, `condition`, `content`, "
        "`length`) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    for (const RandomNamePo &row : rows) {
        s.reset();
        s.clearBindings();
        // Without an id, NULL lets SQLite assign the next one, so such rows are added and replace
        // nothing.
        if (row.id)
            s.bind(1, std::int64_t(*row.id));
        else
            s.bindNull(1);
        s.bind(2, std::int64_t(row.type))
            .bind(3, std::int64_t(row.location))
            .bind(4, std::int64_t(row.category))
            .bind(5, std::int64_t(row.condition))
            .bind(6, row.content.isNull() ? QStringLiteral("") : row.content)
            .bind(7, std::int64_t(row.length));
        s.exec();
    }
    transaction.commit();
}

void RandomNameDao::deleteAll()
{
    _db.exec(QStringLiteral("DELETE FROM `random_name`"));
}

QStringList RandomNameDao::listRandom(qint64 type, qint64 location, std::optional<qint64> category,
    std::optional<qint64> condition, std::optional<qint64> length, int limit)
{
    QString sql = QStringLiteral("SELECT `content` FROM `random_name` WHERE `type` = ?1 AND `location` = ?2");
    QList<qint64> values {type, location};
    auto filter = [&](const char *column, const std::optional<qint64> &value) {
        if (!value)
            return;
        // The value is appended first, so the new size is its parameter number. With no category
        // but a condition and a length, those become ?3 and ?4, and the limit is ?5. A filter that
        // isn't given adds neither text nor value, which keeps the later binding loop in step.
        values << *value;
        sql += QStringLiteral(" AND `%1` = ?%2").arg(QLatin1String(column)).arg(values.size());
    };
    filter("category", category);
    filter("condition", condition);
    filter("length", length);
    sql += QStringLiteral(" ORDER BY random() LIMIT ?%1").arg(values.size() + 1);

    SqliteStatement s = _db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        s.bind(i + 1, std::int64_t(values[i]));
    s.bind(int(values.size()) + 1, std::int64_t(limit));
    QStringList result;
    while (s.step())
        result << s.columnText(0);
    return result;
}
