#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class SqliteDatabase;

// Work that upgrade steps leave for after the open, run by the program's managers.
class WriterMigrationEffects
{
public:
    virtual ~WriterMigrationEffects() = default;
    // Step 8→9: recount every document's size after the delay.
    virtual void scheduleSizeRecount(int delayMs) = 0;
    // Step 9→10: repair write records whose words file lags behind its editable copy.
    virtual void scheduleWordsRepair(int delayMs) = 0;
};

// One upgrade step from startVersion to endVersion.
struct WriterMigrationStep
{
    int startVersion = 0;
    int endVersion = 0;
    std::function<void(SqliteDatabase &db, WriterMigrationEffects *effects)> action;
};

class WriterMigrations
{
public:
    // The eleven steps 1→2 … 11→12 in ascending order.
    static QList<WriterMigrationStep> steps();

    // Runs every step whose start version is at least `from`, in ascending start order; fails when
    // none qualifies or the last one does not end at `to`.
    static void upgrade(SqliteDatabase &db, int from, int to, const QList<WriterMigrationStep> &steps,
        WriterMigrationEffects *effects);

    // Runs the work; an SQLite error ends it silently unless SQLite rolled back the open's
    // transaction with it.
    static void guarded(SqliteDatabase &db, const std::function<void()> &work);
    // Runs the statements in order; the first failing one ends the group silently.
    static void runGuarded(SqliteDatabase &db, const QStringList &statements);
    static void runAll(SqliteDatabase &db, const QStringList &statements);

    // The retired full-text companion of a writer database: the file name's ".db" suffix replaced by
    // "_fts.db"; empty when the name does not end in ".db".
    static QString ftsCompanionPath(const QString &databasePath);
};
