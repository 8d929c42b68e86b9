/*
 * Builds a writer database file as an older schema version would have left it, so that tests can
 * open it and exercise the upgrade. The schema step returns an ordered list of SQL statements,
 * which the build step executes on a fresh file, then optionally fills with sample rows and stamps
 * with the version number. Schema and rows branch on the same version number, so a column added at
 * some version must be matched by the insert that names it.
 */
#pragma once

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/writer_schema.h"

#include <QString>
#include <QStringList>

// Old writer database files. No release's schema is given whole for versions 1 to 10: each is built
// backwards from the current schema by undoing, newest first, what every upgrade step adds. Version 12
// is the current schema without the volume order index, version 11 without the contents index too.
namespace writer_fixture {

// Returns the statements in execution order, each table before the indexes on it. Versions that
// add nothing here share a schema: 5 equals 4, 7 equals 6 and 10 equals 9.
inline QStringList schemaAt(int version)
{
    // These two follow the current schema, so any later change to its statements reaches them as
    // well unless it is undone here.
    if (version == 11 || version == 12) {
        QStringList current = WriterSchema::createStatements();
        // Removal compares whole strings, so the constant must equal the list entry exactly.
        current.removeAll(WriterSchema::volumeOrderIndexStatement);
        if (version == 11)
            current.removeAll(WriterSchema::contentsIndexStatement);
        return current;
    }
    QStringList s;
    QString document
        = "CREATE TABLE `document` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `cid` TEXT NOT NULL, "
          "`type` INTEGER NOT NULL, `change` INTEGER NOT NULL, `level` INTEGER NOT NULL, "
          "`changed` INTEGER NOT NULL, `status` INTEGER NOT NULL";
    // The statement is still without its closing parenthesis, which lets each version append
    // columns. Version 2 gets none of these, version 3 gets two and version 9 gets all three.
    if (version >= 3)
        document += ", `chain` TEXT, `conflict` INTEGER";
    if (version >= 9)
        document += ", `size` INTEGER";
    s << document + ")";
    s << "CREATE TABLE `book_group` (`id` INTEGER NOT NULL, `name` TEXT NOT NULL, `sort` INTEGER NOT NULL, "
         "PRIMARY "
         "KEY (`id`))";
    QString book
        = "CREATE TABLE `book` (`id` INTEGER NOT NULL, `groupId` INTEGER NOT NULL, `writeChapterId` INTEGER "
          "NOT NULL, `name` TEXT NOT NULL, `cover` TEXT NOT NULL, `intro` TEXT NOT NULL, `fee` INTEGER NOT "
          "NULL, `sort` INTEGER NOT NULL, `trashedAt` INTEGER NOT NULL";
    if (version >= 2)
        book += ", `quickInput` TEXT";
    if (version >= 8)
        book += ", `createdAt` INTEGER";
    // SQLite wants table constraints after all column definitions, so the key is added once the
    // optional columns are in.
    s << book + ", PRIMARY KEY (`id`))";
    s << "CREATE TABLE `book_volume` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT NULL, `name` TEXT NOT "
         "NULL, "
         "`intro` TEXT NOT NULL, `sort` INTEGER NOT NULL, `trashedAt` INTEGER NOT NULL, PRIMARY KEY (`id`))";
    QString chapter
        = "CREATE TABLE `book_chapter` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT NULL, `volumeId` "
          "INTEGER NOT NULL, `title` TEXT NOT NULL, `content` TEXT NOT NULL, `wordCount` INTEGER NOT "
          "NULL, `sort` INTEGER NOT NULL, `trashedAt` INTEGER NOT NULL, `createdAt` INTEGER NOT NULL, "
          "`updatedAt` INTEGER NOT NULL";
    if (version >= 2)
        chapter += ", `inputCursor` INTEGER";
    if (version >= 4)
        chapter += ", `history` TEXT";
    s << chapter + ", PRIMARY KEY (`id`))";
    if (version >= 4) {
        s << "CREATE TABLE `write_record` (`id` INTEGER NOT NULL, `archive` INTEGER NOT NULL, `day` INTEGER "
             "NOT "
             "NULL, `deviceId` TEXT NOT NULL, `words` TEXT NOT NULL, PRIMARY KEY (`id`))";
        s << "CREATE INDEX `write_record_day_index` ON `write_record` (`day`)";
    }
    if (version >= 6)
        s << "CREATE TABLE `book_outline` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT NULL, `title` TEXT "
             "NOT NULL, "
             "`content` TEXT NOT NULL, `type` INTEGER NOT NULL, PRIMARY KEY (`id`))";
    // From version 3 on this index is absent, so two documents may then share a `cid`.
    if (version <= 2)
        s << "CREATE UNIQUE INDEX `document_unique_sid` ON `document` (`cid`)";
    s << "CREATE INDEX `book_volume_bookId_trashedAt_index` ON `book_volume` (`bookId`, `trashedAt`)";
    s << "CREATE INDEX `book_chapter_bookId_trashedAt_index` ON `book_chapter` (`bookId`, `trashedAt`)";
    return s;
}

// Rows every fixture carries: a chapter document (level 4), an outline document (level 4 before
// the outline level moved), a deleted document in conflict when conflicts exist, a book and a chapter.
inline void fillRows(SqliteDatabase &db, int version)
{
    const bool v3 = version >= 3;
    const bool v9 = version >= 9;
    // Values are pasted into the SQL unescaped, so `cid` must not contain a single quote. Before
    // version 3 the `conflict` argument is ignored, as the column does not exist.
    auto doc = [&](int id, const QString &cid, int type, int change, int level, int conflict) {
        QString columns = "`id`, `cid`, `type`, `change`, `level`, `changed`, `status`";
        QString values
            = QString("%1, '%2', %3, %4, %5, 0, 0").arg(id).arg(cid).arg(type).arg(change).arg(level);
        if (v3) {
            columns += ", `chain`, `conflict`";
            values += QString(", '1:-1', %1").arg(conflict);
        }
        if (v9) {
            // A fixed number, not computed from any content.
            columns += ", `size`";
            values += ", 77";
        }
        // Passing both strings in one call substitutes them in a single pass, so a percent marker
        // inside the values is not replaced again.
        db.exec(QString("INSERT INTO `document` (%1) VALUES (%2)").arg(columns, values));
    };
    doc(1, "c1", 14, 0, 4, 2);
    doc(2, "c2", 15, 0, version >= 11 ? 5 : 4, 0);
    doc(3, "c3", 14, -2, 4, 4);
    QString bookColumns
        = "`id`, `groupId`, `writeChapterId`, `name`, `cover`, `intro`, `fee`, `sort`, `trashedAt`";
    QString bookValues = "10, 0, 0, '书', '', '', 0, 100, 0";
    if (version >= 2) {
        bookColumns += ", `quickInput`";
        bookValues += ", 'a;b'";
    }
    if (version >= 8) {
        bookColumns += ", `createdAt`";
        bookValues += ", 555";
    }
    db.exec(QString("INSERT INTO `book` (%1) VALUES (%2)").arg(bookColumns, bookValues));
    QString chapterColumns
        = "`id`, `bookId`, `volumeId`, `title`, `content`, `wordCount`, `sort`, `trashedAt`, "
          "`createdAt`, `updatedAt`";
    // Book id 10 ties the chapter to the row inserted above; volume 0 has no row, and no foreign
    // key in the hand-written tables demands one.
    QString chapterValues = "1, 10, 0, '第一章', '正文', 2, 100, 0, 5, 6";
    if (version >= 2) {
        chapterColumns += ", `inputCursor`";
        chapterValues += ", 3";
    }
    if (version >= 4) {
        chapterColumns += ", `history`";
        chapterValues += ", 'h.bin'";
    }
    db.exec(QString("INSERT INTO `book_chapter` (%1) VALUES (%2)").arg(chapterColumns, chapterValues));
    // The wider table needs its extra columns named. Versions 6 to 10 take the short form, and
    // below 6 there is no outline table, so nothing is inserted.
    if (version >= 11)
        db.exec("INSERT INTO `book_outline` (`id`, `bookId`, `bindId`, `type`, `sort`, `title`, `content`, "
                "`wordCount`, `createdAt`, `updatedAt`) VALUES (2, 10, 0, 1, 0, '大纲', '内容', 0, 1, 0)");
    else if (version >= 6)
        db.exec(
            "INSERT INTO `book_outline` (`id`, `bookId`, `title`, `content`, `type`) VALUES (2, 10, '大纲', "
            "'内容', 1)");
}

// The folder of `path` must exist, since SQLite does not create it, and the file should be new,
// because the plain CREATE statements fail on tables already there.
inline void build(const QString &path, int version, bool withRows = true)
{
    SqliteOpenOptions options;
    options.wal = false;
    SqliteDatabase db(path, options);
    for (const QString &statement : schemaAt(version))
        db.exec(statement);
    if (withRows)
        fillRows(db, version);
    // Stamps the old number on the file, so that a later open sees a database of that version and
    // upgrades it.
    db.setUserVersion(version);
}

} // namespace writer_fixture
