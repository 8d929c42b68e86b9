/*
 * Writes rows given as column maps into the entity tables and reads rows back by id as typed
 * objects. Adds and sets share one path: a list becomes a row source, and each row is checked,
 * gets SQL built from its own keys and runs on a cached statement, all inside one transaction that
 * commits after the last row. Lists and deletes split their ids into parts, each bound to an IN
 * list. Write records take one more step after the commit, which clears archive flags.
 */
#include "data/database/writer/writer_document_type_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/file_attr/file_converter.h"
#include "data/database/writer/row_reader.h"
#include "data/database/writer/row_sql.h"
#include "data/database/writer/sql_kit.h"
#include "data/database/writer/writer_schema.h"
#include "entity/sync/document/attr_mark.h"
#include "util/app_exception.h"

#include <QDateTime>

namespace {

QString quotedColumns(const QStringList &keys)
{
    QStringList names;
    for (const QString &key : keys)
        names << WriterSchema::quote(key);
    return names.join(QStringLiteral(", "));
}

// Values are bound by position alone: entry 0 of the map goes to parameter 1, since SQLite counts
// parameters from 1. The SQL must place its parameters in the map's own order, or values land in
// the wrong columns.
void bindMap(SqliteStatement &statement, const ColumnMap &map)
{
    for (qsizetype i = 0; i < map.size(); ++i)
        statement.bind(int(i + 1), map.valueAt(i));
}

// Only the seven entity tables are written here; the `document` table has its own access.
void checkEntityTable(const QString &table)
{
    WriterSchema::checkTable(table);
    if (table == QStringLiteral("document"))
        throw AppException(QStringLiteral("未知的数据表：%1").arg(table));
}

// A set finds its row by `id`. The check runs inside the transaction, so its throw also keeps the
// rows before it from being committed.
void requireId(const QString &table, const ColumnMap &map)
{
    if (!map.contains(QStringLiteral("id")))
        throw AppException(QStringLiteral("数据表%1的修改缺少id").arg(table));
}

// The rows of a list, one after another.
WriterDocumentTypeDao::NextRow rowsOf(const QList<ColumnMap> &maps)
{
    // The list is captured by reference and must outlive the returned function. The position lives
    // in the function itself: with two maps the calls give map 0, map 1, then none, and none again
    // after that.
    return [&maps, at = qsizetype(0)]() mutable -> std::optional<ColumnMap> {
        if (at == maps.size())
            return std::nullopt;
        return maps.at(at++);
    };
}

} // namespace

WriterDocumentTypeDao::WriterDocumentTypeDao(SqliteDatabase &db)
    : _db(db)
    , _cache(db)
{ }

void WriterDocumentTypeDao::addList(const QString &table, const QList<ColumnMap> &maps)
{
    addRows(table, rowsOf(maps));
}

void WriterDocumentTypeDao::setList(const QString &table, const QList<ColumnMap> &maps)
{
    setRows(table, rowsOf(maps));
}

void WriterDocumentTypeDao::addRows(const QString &table, const NextRow &next)
{
    checkEntityTable(table);
    // The columns come from the row's keys, so a column the map leaves out gets the table's
    // default, and rows with different keys use different SQL. ABORT undoes only the failing
    // statement; the rows before it are undone by the transaction.
    RowSql sql([&table](const QStringList &keys) {
        return QStringLiteral("INSERT OR ABORT INTO %1 (%2) VALUES (%3)")
            .arg(WriterSchema::quote(table), quotedColumns(keys), sql_kit::inPlaceholders(keys.size()));
    });
    SqliteTransaction transaction(_db);
    while (const std::optional<ColumnMap> map = next()) {
        sql.check(table, *map);
        auto &statement = _cache.get(sql.of(*map));
        bindMap(statement, *map);
        statement.exec();
    }
    transaction.commit();
}

void WriterDocumentTypeDao::setRows(const QString &table, const NextRow &next)
{
    checkEntityTable(table);
    RowSql sql([&table](const QStringList &keys) {
        return RowSql::updateById(QStringLiteral("UPDATE OR ABORT %1").arg(WriterSchema::quote(table)), keys);
    });
    SqliteTransaction transaction(_db);
    while (const std::optional<ColumnMap> map = next()) {
        sql.check(table, *map);
        requireId(table, *map);
        const QString &text = sql.of(*map);
        // No text means there is nothing to update for these keys, so the row is passed over. The
        // test comes after requireId, so a map without an id is still refused.
        if (text.isEmpty())
            continue;
        auto &statement = _cache.get(text);
        // The whole map is bound, `id` included, so the text from updateById must number its
        // parameters by map position.
        bindMap(statement, *map);
        statement.exec();
    }
    transaction.commit();
}

void WriterDocumentTypeDao::deleteByIds(const QString &table, const QList<std::int64_t> &ids)
{
    checkEntityTable(table);
    // Parts of equal size give the same text and so share a statement; 2,000 ids need at least
    // three parts. Each part takes effect on its own: if a later one fails, the earlier deletes
    // stay unless the caller holds a transaction.
    sql_kit::sqlInSplitNoReturn<std::int64_t>(ids, [this, &table](const QList<std::int64_t> &part) {
        auto &statement
            = _cache.get(QStringLiteral("DELETE FROM %1 WHERE `id` IN (%2)")
                             .arg(WriterSchema::quote(table), sql_kit::inPlaceholders(part.size())));
        for (qsizetype i = 0; i < part.size(); ++i)
            statement.bind(int(i + 1), part[i]);
        statement.exec();
    });
}

// `columns` goes into the SQL as it stands, so callers pass quoted names, and their order is a
// contract with `read`, which picks values by index. There is no ORDER BY, so rows need not follow
// the order of `ids`, and an id without a row is left out of the result.
template<typename Row, typename Read>
QList<Row> WriterDocumentTypeDao::listByIds(
    const QString &table, const QString &columns, const QList<std::int64_t> &ids, Read read)
{
    return sql_kit::sqlInSplit<Row, std::int64_t>(ids, [&](const QList<std::int64_t> &part) {
        auto &statement
            = _cache.get(QStringLiteral("SELECT %1 FROM %2 WHERE `id` IN (%3)")
                             .arg(columns, WriterSchema::quote(table), sql_kit::inPlaceholders(part.size())));
        for (qsizetype i = 0; i < part.size(); ++i)
            statement.bind(int(i + 1), part[i]);
        QList<Row> rows;
        while (statement.step())
            rows.append(read(RowReader(statement)));
        return rows;
    });
}

QList<BookGroupPo> WriterDocumentTypeDao::listByBookGroupIdList(const QList<std::int64_t> &ids)
{
    return listByIds<BookGroupPo>(
        QStringLiteral("book_group"), QStringLiteral("`id`, `name`, `sort`"), ids, [](const RowReader &r) {
            // Fields are filled by position, so the order here must follow BookGroupPo; swapping
            // `id` and `sort` would still compile.
            return BookGroupPo {r.integer(0, "id"), r.text(1, "name"), r.integer(2, "sort")};
        });
}

QList<BookPo> WriterDocumentTypeDao::listByBookIdList(const QList<std::int64_t> &ids)
{
    return listByIds<BookPo>(QStringLiteral("book"),
        QStringLiteral("`id`, `groupId`, `writeChapterId`, `name`, `cover`, `intro`, "
                       "`quickInput`, `fee`, `sort`, `trashedAt`, `createdAt`"),
        ids, [](const RowReader &r) {
            BookPo po;
            po.id = r.integer(0, "id");
            po.groupId = r.integer(1, "groupId");
            po.writeChapterId = r.integer(2, "writeChapterId");
            po.name = r.text(3, "name");
            po.cover = FileConverter::decode(r.text(4, "cover"));
            po.intro = r.text(5, "intro");
            po.quickInput = r.text(6, "quickInput");
            po.fee = r.integer(7, "fee");
            po.sort = r.integer(8, "sort");
            po.trashedAt = r.integer(9, "trashedAt");
            po.createdAt = r.integer(10, "createdAt");
            return po;
        });
}

QList<BookVolumePo> WriterDocumentTypeDao::listByVolumeIdList(const QList<std::int64_t> &ids)
{
    return listByIds<BookVolumePo>(QStringLiteral("book_volume"),
        QStringLiteral("`id`, `bookId`, `name`, `intro`, `sort`, `trashedAt`"), ids, [](const RowReader &r) {
            return BookVolumePo {r.integer(0, "id"), r.integer(1, "bookId"), r.text(2, "name"),
                r.text(3, "intro"), r.integer(4, "sort"), r.integer(5, "trashedAt")};
        });
}

QList<BookChapterPo> WriterDocumentTypeDao::listByChapterIdList(const QList<std::int64_t> &ids)
{
    return listByIds<BookChapterPo>(QStringLiteral("book_chapter"),
        QStringLiteral(
            "`id`, `bookId`, `volumeId`, `title`, `content`, `wordCount`, `inputCursor`, `history`, "
            "`sort`, `trashedAt`, `createdAt`, `updatedAt`"),
        ids, [](const RowReader &r) {
            BookChapterPo po;
            po.id = r.integer(0, "id");
            po.bookId = r.integer(1, "bookId");
            po.volumeId = r.integer(2, "volumeId");
            po.title = r.text(3, "title");
            po.content = r.text(4, "content");
            po.wordCount = r.integer(5, "wordCount");
            po.inputCursor = r.integer(6, "inputCursor");
            po.history = FileConverter::decode(r.text(7, "history"));
            po.sort = r.integer(8, "sort");
            po.trashedAt = r.integer(9, "trashedAt");
            po.createdAt = r.integer(10, "createdAt");
            po.updatedAt = r.integer(11, "updatedAt");
            return po;
        });
}

QList<BookOutlinePo> WriterDocumentTypeDao::listByOutlineIdList(const QList<std::int64_t> &ids)
{
    return listByIds<BookOutlinePo>(QStringLiteral("book_outline"),
        QStringLiteral("`id`, `bookId`, `bindId`, `type`, `sort`, `title`, `content`, "
                       "`wordCount`, `createdAt`, `updatedAt`"),
        ids, [](const RowReader &r) {
            BookOutlinePo po;
            po.id = r.integer(0, "id");
            po.bookId = r.integer(1, "bookId");
            po.bindId = r.integer(2, "bindId");
            po.type = r.integer(3, "type");
            po.sort = r.integer(4, "sort");
            po.title = r.text(5, "title");
            po.content = r.text(6, "content");
            // This column may be NULL, and such a row counts as 0 words; for a chapter the count
            // is read as a plain integer.
            po.wordCount = r.optionalInteger(7, "wordCount").value_or(0);
            po.createdAt = r.integer(8, "createdAt");
            po.updatedAt = r.integer(9, "updatedAt");
            return po;
        });
}

QList<BookElementPo> WriterDocumentTypeDao::listByElementIdList(const QList<std::int64_t> &ids)
{
    // GROUP is an SQL keyword, so that column has to be quoted to be read as a name.
    return listByIds<BookElementPo>(QStringLiteral("book_element"),
        QStringLiteral("`id`, `bookId`, `type`, `sort`, `icon`, `name`, `intro`, "
                       "\"group\", `label`, `relate`, `page`, `data`, `createdAt`, "
                       "`updatedAt`"),
        ids, [](const RowReader &r) {
            BookElementPo po;
            po.id = r.integer(0, "id");
            po.bookId = r.integer(1, "bookId");
            po.type = r.integer(2, "type");
            po.sort = r.integer(3, "sort");
            po.icon = r.text(4, "icon");
            po.name = r.text(5, "name");
            po.intro = r.text(6, "intro");
            po.group = r.text(7, "group");
            po.label = r.text(8, "label");
            po.relate = r.text(9, "relate");
            po.page = r.text(10, "page");
            po.data = r.text(11, "data");
            po.createdAt = r.integer(12, "createdAt");
            po.updatedAt = r.integer(13, "updatedAt");
            return po;
        });
}

QList<WriteRecordPo> WriterDocumentTypeDao::listByWriteRecordIdList(const QList<std::int64_t> &ids)
{
    return listByIds<WriteRecordPo>(QStringLiteral("write_record"),
        QStringLiteral("`id`, `day`, `deviceId`, `words`, `archive`"), ids, [](const RowReader &r) {
            // The flag is read but not kept: the record is built from the other four columns, so
            // callers cannot see from it whether a row is archived.
            r.integer(4, "archive");
            return WriteRecordPo {r.integer(0, "id"), r.integer(1, "day"), r.text(2, "deviceId"),
                FileConverter::decode(r.text(3, "words"))};
        });
}

void WriterDocumentTypeDao::addWriteRecordList(const QList<ColumnMap> &maps, bool firstDownload)
{
    // The rows are committed first, so a refused row throws before any flag is touched, and the
    // reset also covers rows just written with `archive` 1.
    addList(QStringLiteral("write_record"), maps);
    resetArchive(maps, firstDownload);
}

void WriterDocumentTypeDao::setWriteRecordList(const QList<ColumnMap> &maps, bool firstDownload)
{
    setList(QStringLiteral("write_record"), maps);
    resetArchive(maps, firstDownload);
}

std::int64_t WriterDocumentTypeDao::dayKey(const QDate &localDate)
{
    // The local date is labelled as UTC, not converted, so a calendar day has the same key in
    // every time zone and keys are multiples of 86,400: 1970-01-02 gives 86400.
    return QDateTime(localDate, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

void WriterDocumentTypeDao::resetArchive(const QList<ColumnMap> &maps, bool firstDownload)
{
    if (firstDownload)
        return;
    // The try spans the loop, so the first database failure ends it: days already reset stay
    // reset, later ones keep their flags.
    try {
        const std::int64_t today = dayKey(QDate::currentDate());
        for (const auto &map : maps) {
            const QVariant day = map.value(QStringLiteral("day"));
            // The type test comes first because toLongLong turns an invalid value into 0, which
            // would pass as a day. With today at 864000, maps for 777600 and 864000 reset only
            // 777600.
            if (!isIntegerValue(day) || day.toLongLong() == today)
                continue;
            auto &statement = _cache.get(
                QStringLiteral("UPDATE `write_record` SET `archive` = 0 WHERE `day` = ?1 AND `archive` = 1"));
            statement.bind(1, static_cast<std::int64_t>(day.toLongLong()));
            statement.exec();
        }
    } catch (const SqliteException &) {
        // Archive flags are refiled later; a failed reset leaves the written rows as they are.
    }
}
