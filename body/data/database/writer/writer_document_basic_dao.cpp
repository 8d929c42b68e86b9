/*
 * Reads and writes the `document` rows of one connection through a statement cache. Lookups by id
 * or cid go through one template that splits long lists, while the paged and filtered queries
 * build on a shared SELECT whose column order the row reader relies on. Batch writes check their
 * columns first, then run inside one transaction, reusing SQL text between rows with equal
 * columns. A cached statement is valid only until the next lookup in the cache, so each method
 * finishes with one before fetching another.
 */
#include "data/database/writer/writer_document_basic_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/row_reader.h"
#include "data/database/writer/row_sql.h"
#include "data/database/writer/sql_kit.h"
#include "data/database/writer/writer_schema.h"
#include "util/app_exception.h"

namespace {

// The order is a contract with readDocument, which reads by position 0 to 10. A new column belongs
// at the end, with its index added there.
const QString columns = QStringLiteral(
    "`id`, `cid`, `type`, `change`, `chain`, `size`, `conflict`, `level`, `changed`, `status`, `pid`");

const QString idColumns = QStringLiteral("SELECT `id`, `cid`");

QString selectAll(const QString &tail)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM `document` ") + tail;
}

// Binds values from position 1 on, matching the ?1 to ?k that inPlaceholders writes.
template<typename T> void bindList(SqliteStatement &statement, const QList<T> &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i + 1), values[i]);
}

QString quotedColumnList(const QStringList &keys)
{
    QStringList names;
    for (const QString &key : keys)
        names << WriterSchema::quote(key);
    return names.join(QStringLiteral(", "));
}

} // namespace

// The cache holds db by reference, so the connection must outlive this object; its statements
// should be gone before the connection closes.
WriterDocumentBasicDao::WriterDocumentBasicDao(SqliteDatabase &db)
    : _db(db)
    , _cache(db)
{ }

DocumentClient WriterDocumentBasicDao::readDocument(const SqliteStatement &statement)
{
    const RowReader row(statement);
    DocumentClient record;
    record.id = row.integer(0, "id");
    record.cid = row.text(1, "cid");
    record.type = int(row.integer(2, "type"));
    record.change = row.integer(3, "change");
    record.chain = row.text(4, "chain");
    record.size = row.integer(5, "size");
    record.conflict = row.integer(6, "conflict");
    record.level = int(row.integer(7, "level"));
    record.changed = row.integer(8, "changed");
    record.status = row.integer(9, "status");
    // The one column read as optional: a row without a parent value keeps an empty pid.
    record.pid = row.optionalInteger(10, "pid");
    return record;
}

std::int64_t WriterDocumentBasicDao::count()
{
    auto &statement = _cache.get(QStringLiteral("SELECT COUNT(`id`) FROM `document`"));
    const std::int64_t result = statement.step() ? statement.columnInt64(0) : 0;
    // One step leaves the SELECT unfinished. The reset ends it, so the cached statement does not
    // hold a read open; the value is copied out before that.
    statement.reset();
    return result;
}

// Takes the larger of the sequence's last id and the greatest id present, plus one: 40 and 38 give
// 41, and an empty table without a sequence entry gives 1. Nothing is reserved, so an insert in
// between makes the number stale.
std::int64_t WriterDocumentBasicDao::nextDocumentId()
{
    auto &statement = _cache.get(QStringLiteral(
        "SELECT max(ifnull((SELECT `seq` FROM `sqlite_sequence` WHERE `name` = 'document'), 0), "
        "ifnull((SELECT max(`id`) FROM `document`), 0)) + 1"));
    const std::int64_t result = statement.step() ? statement.columnInt64(0) : 1;
    statement.reset();
    return result;
}

std::int64_t WriterDocumentBasicDao::countDocument(int type)
{
    auto &statement = _cache.get(QStringLiteral("SELECT COUNT(`id`) FROM `document` WHERE `type` = ?1"));
    statement.bind(1, type);
    const std::int64_t result = statement.step() ? statement.columnInt64(0) : 0;
    statement.reset();
    return result;
}

DocumentId WriterDocumentBasicDao::readDocumentId(const SqliteStatement &statement)
{
    const RowReader row(statement);
    return DocumentId {row.integer(0, "id"), row.text(1, "cid")};
}

// Runs one IN query per part of at most 999 ids, so 2000 ids become parts of 999, 999 and 2. Rows
// come in the order SQLite finds them, not in that of the ids, and unknown ids are simply absent.
// An id repeated within one part matches once, but repeated in two parts it returns its row twice.
// An empty list still runs, as IN (), and finds nothing.
template<typename Row, typename Id>
QList<Row> WriterDocumentBasicDao::selectIn(
    const QString &select, const QString &column, const QList<Id> &ids, Row (*read)(const SqliteStatement &))
{
    return sql_kit::sqlInSplit<Row, Id>(ids, [&](const QList<Id> &part) {
        // The text depends on the number of ids, so full parts share one cached statement and a
        // shorter last part has its own.
        auto &statement = _cache.get(select
            + QStringLiteral(" FROM `document` WHERE %1 IN (%2)")
                  .arg(column, sql_kit::inPlaceholders(part.size())));
        bindList(statement, part);
        QList<Row> rows;
        while (statement.step())
            rows.append(read(statement));
        return rows;
    });
}

QList<DocumentClient> WriterDocumentBasicDao::queryById(const QList<std::int64_t> &ids)
{
    return selectIn(QStringLiteral("SELECT ") + columns, QStringLiteral("`id`"), ids, &readDocument);
}

QList<DocumentId> WriterDocumentBasicDao::queryIdById(const QList<std::int64_t> &ids)
{
    return selectIn(idColumns, QStringLiteral("`id`"), ids, &readDocumentId);
}

QList<DocumentClient> WriterDocumentBasicDao::queryByCid(const QStringList &cids)
{
    return selectIn(QStringLiteral("SELECT ") + columns, QStringLiteral("`cid`"), cids, &readDocument);
}

QList<DocumentId> WriterDocumentBasicDao::queryIdByCid(const QStringList &cids)
{
    return selectIn(idColumns, QStringLiteral("`cid`"), cids, &readDocumentId);
}

// Pages count from 1: page 3 of size 100 skips 200 rows. The SQL passed in must not use ?1 or ?2
// itself and needs a fixed ORDER BY, or pages could overlap.
QList<DocumentClient> WriterDocumentBasicDao::queryDocuments(const QString &sql, int page, int size)
{
    auto &statement = _cache.get(sql + QStringLiteral(" LIMIT ?1 OFFSET ?2"));
    statement.bind(1, size);
    // Widened before the multiplication so that a large offset does not overflow int.
    statement.bind(2, static_cast<std::int64_t>(size) * (page - 1));
    QList<DocumentClient> rows;
    while (statement.step())
        rows.append(readDocument(statement));
    return rows;
}

QList<DocumentClient> WriterDocumentBasicDao::queryDocuments(const QString &sql)
{
    auto &statement = _cache.get(sql);
    QList<DocumentClient> rows;
    while (statement.step())
        rows.append(readDocument(statement));
    return rows;
}

// Only asks whether a first row exists; the reset then ends the unfinished read.
bool WriterDocumentBasicDao::exists(const QString &sql)
{
    auto &statement = _cache.get(sql);
    const bool found = statement.step();
    statement.reset();
    return found;
}

QList<DocumentClient> WriterDocumentBasicDao::queryByUnDeleted(int page, int size)
{
    return queryDocuments(
        selectAll(QStringLiteral("WHERE `change` != -2 ORDER BY `level` ASC, `cid` ASC")), page, size);
}

// Unlike queryByUnDeleted, this also returns the rows whose change is -2.
QList<DocumentClient> WriterDocumentBasicDao::queryInCompress(int page, int size)
{
    return queryDocuments(selectAll(QStringLiteral("ORDER BY `level` ASC, `cid` ASC")), page, size);
}

// Rows with change -2 are included, and conflicted ones wait. If rows of page 1 stop matching
// before page 2 is read, later rows move up and the offset passes over them.
QList<DocumentClient> WriterDocumentBasicDao::queryWaitUpload(int page, int size)
{
    return queryDocuments(
        selectAll(QStringLiteral("WHERE `change` != 0 AND `conflict` = 0 ORDER BY `level` ASC, `id` ASC")),
        page, size);
}

QList<DocumentClient> WriterDocumentBasicDao::queryDocumentConflicted()
{
    return queryDocuments(selectAll(QStringLiteral("WHERE `conflict` > 0 ORDER BY `level` ASC, `id` ASC")));
}

bool WriterDocumentBasicDao::queryHasConflicted()
{
    return exists(QStringLiteral("SELECT `id` FROM `document` WHERE `conflict` > 0 LIMIT 1"));
}

// Uses the same condition as queryWaitUpload; the two have to change together.
bool WriterDocumentBasicDao::queryIsNeedUpload()
{
    return exists(
        QStringLiteral("SELECT `id` FROM `document` WHERE `change` != 0 AND `conflict` = 0 LIMIT 1"));
}

// Conflicted rows count as unsynced here. When only those have changes, this and queryIsNeedUpload
// are both false.
bool WriterDocumentBasicDao::queryIsSynced()
{
    return !exists(QStringLiteral("SELECT `id` FROM `document` WHERE `change` != 0 LIMIT 1"));
}

// Finds documents whose id occurs in none of the seven entity tables. A new entity table has to
// join the UNION, or its documents would be listed here as having no entity.
QList<std::int64_t> WriterDocumentBasicDao::queryInCleanUnEntity()
{
    auto &statement = _cache.get(QStringLiteral(
        "SELECT `id` FROM `document` WHERE `id` NOT IN (SELECT `id` FROM `book` UNION SELECT `id` FROM "
        "`book_chapter` UNION SELECT `id` FROM `book_group` UNION SELECT `id` FROM `book_outline` UNION "
        "SELECT "
        "`id` FROM `book_element` UNION SELECT `id` FROM `book_volume` UNION SELECT `id` FROM "
        "`write_record`)"));
    QList<std::int64_t> ids;
    while (statement.step())
        ids.append(statement.columnInt64(0));
    return ids;
}

// The result runs parallel to maps: entry i is the new row id of map i, or nullopt when a
// constraint made SQLite ignore that row.
QList<std::optional<std::int64_t>> WriterDocumentBasicDao::createDocuments(const QList<ColumnMap> &maps)
{
    RowSql::checkColumns(QStringLiteral("document"), maps);
    QList<std::optional<std::int64_t>> ids;
    ids.reserve(maps.size());
    RowSql sql([](const QStringList &keys) {
        return QStringLiteral("INSERT OR IGNORE INTO `document` (%1) VALUES (%2)")
            .arg(quotedColumnList(keys), sql_kit::inPlaceholders(keys.size()));
    });
    SqliteTransaction transaction(_db);
    for (const auto &map : maps) {
        auto &statement = _cache.get(sql.of(map));
        for (qsizetype i = 0; i < map.size(); ++i)
            statement.bind(int(i + 1), map.valueAt(i));
        statement.exec();
        // The count has to be checked first: after an ignored insert, the last row id is still
        // that of an earlier insert.
        if (_db.changes() > 0)
            ids.append(_db.lastInsertRowId());
        else
            ids.append(std::nullopt);
    }
    transaction.commit();
    return ids;
}

void WriterDocumentBasicDao::modifyDocuments(const QList<ColumnMap> &maps)
{
    RowSql::checkColumns(QStringLiteral("document"), maps);
    // The whole batch is checked before the transaction starts, so one map without an id fails the
    // call with nothing written.
    for (const auto &map : maps) {
        if (!map.contains(QStringLiteral("id")))
            throw AppException(QStringLiteral("修改文档时缺少id"));
    }
    // For the keys change, id, size this gives SET change = ?1, size = ?3 WHERE id = ?2, so values
    // can be bound in map order wherever the id stands. With OR IGNORE, an update that breaks a
    // uniqueness rule leaves its row unchanged without an error.
    RowSql sql([](const QStringList &keys) {
        return RowSql::updateById(QStringLiteral("UPDATE OR IGNORE `document`"), keys);
    });
    SqliteTransaction transaction(_db);
    for (const auto &map : maps) {
        const QString &text = sql.of(map);
        // A map holding nothing but the id has no column to set.
        if (text.isEmpty())
            continue;
        auto &statement = _cache.get(text);
        for (qsizetype i = 0; i < map.size(); ++i)
            statement.bind(int(i + 1), map.valueAt(i));
        statement.exec();
    }
    transaction.commit();
}

void WriterDocumentBasicDao::deleteDocuments(const QList<std::int64_t> &ids)
{
    SqliteTransaction transaction(_db);
    // Fetched once for the whole loop, which is sound because nothing else asks the cache for a
    // statement meanwhile.
    auto &statement = _cache.get(QStringLiteral("DELETE FROM `document` WHERE `id` = ?1"));
    for (const std::int64_t id : ids) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        statement.reset();
        statement.bind(1, id);
        statement.exec();
    }
    transaction.commit();
}
