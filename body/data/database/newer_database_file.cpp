/*
 * Supplies a callback that only logs the file's path and both versions and runs no SQL, which
 * leaves the tables as the newer program wrote them.
 */
#include "data/database/newer_database_file.h"

#include "data/database/sqlite/sqlite_database.h"
#include "tool/log/common_log.h"

std::function<void(SqliteDatabase &, int, int)> NewerDatabaseFile::keep()
{
    return [](SqliteDatabase &db, int from, int to) {
        CommonLog::logWarn(QStringLiteral("SqliteDatabase: %1 has version %2, newer than this program's %3; "
                                          "the data is kept and the version set to %3")
                               .arg(db.path())
                               .arg(from)
                               .arg(to));
    };
}
