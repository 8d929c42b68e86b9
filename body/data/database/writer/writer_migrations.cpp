/*
 * Brings an older writer database up to the current table layout, one version step at a time.
 * steps() lists the steps, and upgrade() picks those from the file's version on, checks that they
 * end at the wanted version and runs them on one connection. A step sends its SQL through runAll,
 * where an error stops the upgrade, or through the guarded helpers, where an error normally ends
 * only that group. Work that SQL cannot do is handed to the effects object, which may be null.
 */
#include "data/database/writer/writer_migrations.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/writer/writer_schema.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// SQLite leaves a column added without a default NULL in existing rows, so each ALTER is followed
// by an UPDATE that fills it. The order matters, as the UPDATE names the new column.
void step1To2(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runAll(db,
        {
            "ALTER TABLE `book` ADD COLUMN `quickInput` TEXT",
            "UPDATE `book` SET `quickInput` = ''",
            "ALTER TABLE `book_chapter` ADD COLUMN `inputCursor` INTEGER",
            "UPDATE `book_chapter` SET `inputCursor` = -1",
        });
}

// The DROP has no IF EXISTS and the group is unguarded, so a database without this index fails the
// upgrade here.
void step2To3(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runAll(db,
        {
            "DROP INDEX `document_unique_sid`",
            "ALTER TABLE `document` ADD COLUMN `chain` TEXT",
            "UPDATE `document` SET `chain` = ''",
            "ALTER TABLE `document` ADD COLUMN `conflict` INTEGER",
            "UPDATE `document` SET `conflict` = 0",
        });
}

// The table is created unguarded, because the index in the next group needs it. That second group
// may end early, and the step still counts as done.
void step3To4(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runAll(db,
        {"CREATE TABLE IF NOT EXISTS `write_record` (`id` INTEGER NOT NULL, `archive` "
         "INTEGER NOT NULL, `day` INTEGER NOT NULL, `deviceId` TEXT NOT NULL, `words` TEXT "
         "NOT NULL, PRIMARY KEY (`id`))"});
    WriterMigrations::runGuarded(db,
        {
            "CREATE INDEX `write_record_day_index` ON `write_record` (`day`)",
            "ALTER TABLE `book_chapter` ADD COLUMN `history` TEXT",
            "UPDATE `book_chapter` SET `history` = ''",
        });
}

// Only rows with `change` -2 lose their conflict mark. `book_outline` starts here with five
// columns; step10To11 adds the other five.
void step5To6(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runAll(db,
        {
            "UPDATE `document` SET `conflict` = 0 WHERE `change` = -2 AND `conflict` != 0",
            "CREATE TABLE IF NOT EXISTS `book_outline` (`id` INTEGER NOT NULL, `bookId` "
            "INTEGER NOT NULL, `title` TEXT NOT NULL, `content` TEXT NOT NULL, `type` "
            "INTEGER NOT NULL, PRIMARY KEY (`id`))",
        });
}

// Deletes a database file together with SQLite's side files. The empty first suffix stands for the
// main file. Missing files are skipped, but one that exists and cannot be removed throws and stops
// the upgrade.
void removeDatabaseFile(const QString &path)
{
    for (const QString &suffix :
        {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString file = path + suffix;
        if (QFile::exists(file) && !QFile::remove(file))
            throw SqliteException(10, 10, QStringLiteral("cannot delete ") + file);
    }
}

// A file deletion is not undone when the surrounding transaction rolls back. Repeating the step is
// harmless, since a file already gone is skipped.
void step6To7(SqliteDatabase &db, WriterMigrationEffects *)
{
    const QString fts = WriterMigrations::ftsCompanionPath(db.path());
    // The empty check matters: with an empty path the removal would look for files named just
    // "-wal" or "-shm" in the working directory.
    if (!fts.isEmpty() && QFile::exists(fts))
        removeDatabaseFile(fts);
}

void step7To8(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runGuarded(db,
        {
            "ALTER TABLE `book` ADD COLUMN `createdAt` INTEGER",
            "UPDATE `book` SET `createdAt` = 1",
        });
}

// Uses guarded directly, not runGuarded, because the recount belongs to the same group: if either
// statement fails, it is not scheduled. Until the recount, existing documents carry size 0.
void step8To9(SqliteDatabase &db, WriterMigrationEffects *effects)
{
    WriterMigrations::guarded(db, [&] {
        db.exec(QStringLiteral("ALTER TABLE `document` ADD COLUMN `size` INTEGER"));
        db.exec(QStringLiteral("UPDATE `document` SET `size` = 0"));
        if (effects)
            effects->scheduleSizeRecount(5000);
    });
}

// Touches no table; the version step exists only to request the repair once.
void step9To10(SqliteDatabase &, WriterMigrationEffects *effects)
{
    if (effects)
        effects->scheduleWordsRepair(2000);
}

// Statement order counts within the one guarded group: `bindId` has to exist before the last index
// uses it. `pid` gets no UPDATE, so old documents keep NULL there, which the fresh-file table
// allows too.
void step10To11(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runGuarded(db,
        {
            "CREATE TABLE `book_element` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT NULL, `type` INTEGER "
            "NOT NULL, `sort` INTEGER NOT NULL, `icon` TEXT NOT NULL, `name` TEXT NOT NULL, `intro` TEXT "
            "NOT NULL, `group` TEXT NOT NULL, `label` TEXT NOT NULL, `relate` TEXT NOT NULL, `page` TEXT "
            "NOT NULL, `data` TEXT NOT NULL, `createdAt` INTEGER NOT NULL, `updatedAt` INTEGER NOT NULL, "
            "PRIMARY KEY (`id`))",
            "CREATE INDEX `book_element_bookId_type_index` ON `book_element` (`bookId`, `type`)",
            "UPDATE `document` SET `level` = 5 WHERE `type` = 15",
            "ALTER TABLE `document` ADD COLUMN `pid` INTEGER",
            "ALTER TABLE `book_outline` ADD COLUMN `bindId` INTEGER",
            "UPDATE `book_outline` SET `bindId` = 0",
            "ALTER TABLE `book_outline` ADD COLUMN `sort` INTEGER",
            "UPDATE `book_outline` SET `sort` = 0",
            "ALTER TABLE `book_outline` ADD COLUMN `wordCount` INTEGER",
            "UPDATE `book_outline` SET `wordCount` = 0",
            "ALTER TABLE `book_outline` ADD COLUMN `createdAt` INTEGER",
            "UPDATE `book_outline` SET `createdAt` = 1",
            "ALTER TABLE `book_outline` ADD COLUMN `updatedAt` INTEGER",
            "UPDATE `book_outline` SET `updatedAt` = 0",
            "CREATE INDEX `book_chapter_volumeId_index` ON `book_chapter` (`volumeId`)",
            "CREATE INDEX `book_outline_bookId_bindId_index` ON `book_outline` (`bookId`, `bindId`)",
        });
}

// Takes the statement from WriterSchema, so that upgraded and fresh files get the same index.
void step11To12(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runAll(db, {WriterSchema::contentsIndexStatement});
}

void step12To13(SqliteDatabase &db, WriterMigrationEffects *)
{
    WriterMigrations::runAll(db, {WriterSchema::volumeOrderIndexStatement});
}

} // namespace

// The last end version has to equal WriterSchema::version for an upgrade to the current layout.
// Step 4→5 changes nothing in the database but keeps the chain without a gap.
QList<WriterMigrationStep> WriterMigrations::steps()
{
    return {
        {1, 2, step1To2},
        {2, 3, step2To3},
        {3, 4, step3To4},
        {4, 5, [](SqliteDatabase &, WriterMigrationEffects *) {}},
        {5, 6, step5To6},
        {6, 7, step6To7},
        {7, 8, step7To8},
        {8, 9, step8To9},
        {9, 10, step9To10},
        {10, 11, step10To11},
        {11, 12, step11To12},
        {12, 13, step12To13},
    };
}

// With from 8 and to 13, the five steps starting at 8 to 12 run. With from 13 nothing is chosen
// and it throws, so call it only when an upgrade is due. It neither opens a transaction nor stores
// the new version itself.
void WriterMigrations::upgrade(SqliteDatabase &db, int from, int to, const QList<WriterMigrationStep> &steps,
    WriterMigrationEffects *effects)
{
    QList<WriterMigrationStep> chosen;
    for (const auto &step : steps) {
        if (step.startVersion >= from)
            chosen.append(step);
    }
    std::stable_sort(chosen.begin(), chosen.end(),
        [](const auto &a, const auto &b) { return a.startVersion < b.startVersion; });
    // Checked before the first action, so a refused upgrade has changed nothing. Only the final
    // end version is compared; a gap between steps would go unnoticed.
    if (chosen.isEmpty() || chosen.last().endVersion != to)
        throw SqliteException(1, 1,
            QStringLiteral("There is no migration supplied to update the database to the current "
                           "version. Aborting the migration."));
    for (const auto &step : chosen)
        step.action(db, effects);
}

void WriterMigrations::guarded(SqliteDatabase &db, const std::function<void()> &work)
{
    // Remembered beforehand because only the change from true to false shows that SQLite dropped
    // the transaction. Outside a transaction every SqliteException is swallowed; other exception
    // types always pass through.
    const bool inTransaction = db.inTransaction();
    try {
        work();
    } catch (const SqliteException &) {
        // A guarded group ends at its first failing statement and the step still succeeds, unless
        // the failure (a full disk, an I/O error) made SQLite roll back the whole upgrade.
        if (inTransaction && !db.inTransaction())
            throw;
    }
}

void WriterMigrations::runGuarded(SqliteDatabase &db, const QStringList &statements)
{
    guarded(db, [&] { runAll(db, statements); });
}

// Opens no transaction of its own: when a statement throws, the earlier ones stay applied unless
// the caller rolls back.
void WriterMigrations::runAll(SqliteDatabase &db, const QStringList &statements)
{
    for (const QString &statement : statements)
        db.exec(statement);
}

QString WriterMigrations::ftsCompanionPath(const QString &databasePath)
{
    if (!databasePath.endsWith(QStringLiteral(".db")))
        return {};
    // Cuts the three characters of ".db": "notes.db" becomes "notes_fts.db". The suffix test is
    // case-sensitive, so "notes.DB" yields an empty string.
    return databasePath.left(databasePath.size() - 3) + QStringLiteral("_fts.db");
}
