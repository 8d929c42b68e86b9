/*
 * Describes the writer database's current layout and checks names against it. The layout is
 * written down several times: as SQL in createStatements(), as column lists in columnTable(), and
 * as plain names in tables() and indexes(). Nothing compares these at run time, so a change to a
 * table or index has to be made in each of them, and in a migration step for existing files. The
 * check functions look names up in columnTable(), not in the database.
 */
#include "data/database/writer/writer_schema.h"

#include "util/app_exception.h"

#include <QHash>

const QString WriterSchema::uniqueCidIndex = QStringLiteral("document_cid_unique");
// The name is spelled out again inside the SQL, so it has to change together with the constant
// above. Without IF NOT EXISTS, the statement fails if the index is already there, or if two
// documents share a `cid`.
const QString WriterSchema::uniqueCidIndexStatement
    = QStringLiteral("CREATE UNIQUE INDEX `document_cid_unique` ON `document` (`cid`)");

const QString WriterSchema::contentsIndex = QStringLiteral("book_chapter_contents_index");
// `bookId` and `trashedAt` narrow the range, `sort` and `createdAt` give the order, and the
// remaining columns are carried along so that they can be read from the index alone. `id` need not
// be listed: it is the rowid, which SQLite stores in every index entry.
const QString WriterSchema::contentsIndexStatement = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS `book_chapter_contents_index` ON `book_chapter` (`bookId`, `trashedAt`, "
    "`sort`, `createdAt`, `volumeId`, `title`, `wordCount`, `updatedAt`)");

const QString WriterSchema::volumeOrderIndex = QStringLiteral("book_chapter_volume_order_index");
// The rowid that SQLite appends to each entry breaks ties in `sort`: chapters 7 and 4, both with
// sort 3, come out as 4, then 7.
const QString WriterSchema::volumeOrderIndexStatement
    = QStringLiteral("CREATE INDEX IF NOT EXISTS `book_chapter_volume_order_index` ON `book_chapter` "
                     "(`bookId`, `volumeId`, `trashedAt`, `sort`)");

// Tables come before indexes, because an index cannot be made on a missing table. Several index
// statements lack IF NOT EXISTS, so the list suits a fresh file and would fail on one already
// filled. Only `document` uses AUTOINCREMENT, which keeps the ids of deleted rows from being given
// out again.
const QStringList &WriterSchema::createStatements()
{
    // Built on the first call, copying the statement constants above. They have to be initialised
    // by then, so don't call this from another source file's static initialiser.
    static const QStringList statements {
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `document` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `cid` TEXT "
            "NOT NULL, `type` INTEGER NOT NULL, `change` INTEGER NOT NULL, `chain` TEXT NOT NULL, "
            "`size` INTEGER NOT NULL, `conflict` INTEGER NOT NULL, `level` INTEGER NOT NULL, "
            "`changed` INTEGER NOT NULL, `status` INTEGER NOT NULL, `pid` INTEGER)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `book_group` (`id` INTEGER NOT NULL, `name` TEXT NOT NULL, "
            "`sort` INTEGER NOT NULL, PRIMARY KEY (`id`))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `book` (`id` INTEGER NOT NULL, `groupId` INTEGER NOT NULL, "
            "`writeChapterId` INTEGER NOT NULL, `name` TEXT NOT NULL, `cover` TEXT NOT NULL, `intro` "
            "TEXT NOT NULL, `quickInput` TEXT NOT NULL, `fee` INTEGER NOT NULL, `sort` INTEGER NOT "
            "NULL, `trashedAt` INTEGER NOT NULL, `createdAt` INTEGER NOT NULL, PRIMARY KEY (`id`))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `book_volume` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT "
            "NULL, `name` TEXT NOT NULL, `intro` TEXT NOT NULL, `sort` INTEGER NOT NULL, `trashedAt` "
            "INTEGER NOT NULL, PRIMARY KEY (`id`))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `book_chapter` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT "
            "NULL, `volumeId` INTEGER NOT NULL, `title` TEXT NOT NULL, `content` TEXT NOT NULL, "
            "`wordCount` INTEGER NOT NULL, `inputCursor` INTEGER NOT NULL, `history` TEXT NOT NULL, "
            "`sort` INTEGER NOT NULL, `trashedAt` INTEGER NOT NULL, `createdAt` INTEGER NOT NULL, "
            "`updatedAt` INTEGER NOT NULL, PRIMARY KEY (`id`))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `book_outline` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT "
            "NULL, `bindId` INTEGER NOT NULL, `type` INTEGER NOT NULL, `sort` INTEGER NOT NULL, "
            "`title` TEXT NOT NULL, `content` TEXT NOT NULL, `wordCount` INTEGER NOT NULL, "
            "`createdAt` INTEGER NOT NULL, `updatedAt` INTEGER NOT NULL, PRIMARY KEY (`id`))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `book_element` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT "
            "NULL, `type` INTEGER NOT NULL, `sort` INTEGER NOT NULL, `icon` TEXT NOT NULL, `name` "
            "TEXT NOT NULL, `intro` TEXT NOT NULL, `group` TEXT NOT NULL, `label` TEXT NOT NULL, "
            "`relate` TEXT NOT NULL, `page` TEXT NOT NULL, `data` TEXT NOT NULL, `createdAt` INTEGER "
            "NOT NULL, `updatedAt` INTEGER NOT NULL, PRIMARY KEY (`id`))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `write_record` (`id` INTEGER NOT NULL, `day` INTEGER NOT "
                       "NULL, `deviceId` TEXT NOT NULL, `words` TEXT NOT NULL, `archive` INTEGER NOT NULL, "
                       "PRIMARY KEY (`id`))"),
        uniqueCidIndexStatement,
        QStringLiteral("CREATE INDEX `book_volume_bookId_trashedAt_index` ON `book_volume` (`bookId`, "
                       "`trashedAt`)"),
        QStringLiteral("CREATE INDEX `book_chapter_bookId_trashedAt_index` ON `book_chapter` (`bookId`, "
                       "`trashedAt`)"),
        QStringLiteral("CREATE INDEX `book_chapter_volumeId_index` ON `book_chapter` (`volumeId`)"),
        QStringLiteral(
            "CREATE INDEX `book_outline_bookId_bindId_index` ON `book_outline` (`bookId`, `bindId`)"),
        QStringLiteral("CREATE INDEX `book_element_bookId_type_index` ON `book_element` (`bookId`, `type`)"),
        QStringLiteral("CREATE INDEX `write_record_day_index` ON `write_record` (`day`)"),
        contentsIndexStatement,
        volumeOrderIndexStatement,
    };
    return statements;
}

namespace {

// The lookup behind columnsOf and both checks. Each list follows the column order of its CREATE
// TABLE statement.
const QHash<QString, QStringList> &columnTable()
{
    static const QHash<QString, QStringList> columns {
        {QStringLiteral("document"),
            {"id", "cid", "type", "change", "chain", "size", "conflict", "level", "changed", "status",
                "pid"}},
        {QStringLiteral("book_group"), {"id", "name", "sort"}},
        {QStringLiteral("book"),
            {"id", "groupId", "writeChapterId", "name", "cover", "intro", "quickInput", "fee", "sort",
                "trashedAt", "createdAt"}},
        {QStringLiteral("book_volume"), {"id", "bookId", "name", "intro", "sort", "trashedAt"}},
        {QStringLiteral("book_chapter"),
            {"id", "bookId", "volumeId", "title", "content", "wordCount", "inputCursor", "history", "sort",
                "trashedAt", "createdAt", "updatedAt"}},
        {QStringLiteral("book_outline"),
            {"id", "bookId", "bindId", "type", "sort", "title", "content", "wordCount", "createdAt",
                "updatedAt"}},
        {QStringLiteral("book_element"),
            {"id", "bookId", "type", "sort", "icon", "name", "intro", "group", "label", "relate", "page",
                "data", "createdAt", "updatedAt"}},
        {QStringLiteral("write_record"), {"id", "day", "deviceId", "words", "archive"}},
    };
    return columns;
}

} // namespace

const QStringList &WriterSchema::tables()
{
    // Kept as a separate list because a QHash has no fixed order; this one follows the order of
    // creation.
    static const QStringList names {"document", "book_group", "book", "book_volume", "book_chapter",
        "book_outline", "book_element", "write_record"};
    return names;
}

const QStringList &WriterSchema::indexes()
{
    // The first and the last two names repeat the index name constants and have to stay equal to
    // them.
    static const QStringList names {"document_cid_unique", "book_volume_bookId_trashedAt_index",
        "book_chapter_bookId_trashedAt_index", "book_chapter_volumeId_index",
        "book_outline_bookId_bindId_index", "book_element_bookId_type_index", "write_record_day_index",
        "book_chapter_contents_index", "book_chapter_volume_order_index"};
    return names;
}

QStringList WriterSchema::columnsOf(const QString &table)
{
    // value() returns an empty list for a missing key and adds nothing to the table.
    return columnTable().value(table);
}

// The comparison is case-sensitive, although SQLite's own names are not: "book" passes and "Book"
// throws.
void WriterSchema::checkTable(const QString &table)
{
    if (!columnTable().contains(table))
        throw AppException(QStringLiteral("未知的数据表：%1").arg(table));
}

// An empty column list passes once the table is known. For `book_group` with "id" and "title",
// "id" passes and "title" throws, so the message names the first unknown column.
void WriterSchema::checkColumns(const QString &table, const QStringList &columns)
{
    // Has to come first: for an unknown table the lookup below would give an empty list, and the
    // error would blame a column instead of the table.
    checkTable(table);
    const QStringList &known = columnTable()[table];
    for (const QString &column : columns) {
        if (!known.contains(column))
            throw AppException(QStringLiteral("数据表%1没有字段：%2").arg(table, column));
    }
}

// Doubles inner quotes, as SQL requires: group becomes "group", and a"b becomes "a""b". It does
// not check that the name exists; that is the job of checkTable and checkColumns.
QString WriterSchema::quote(const QString &identifier)
{
    QString escaped = identifier;
    // Done before the outer quotes are added, or those would be doubled as well.
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
