/*
 * Hands out statements by SQL text, preparing missing ones; a 65th distinct text first empties the
 * whole cache, ending earlier references.
 */
#include "data/database/writer/statement_cache.h"

#include "data/database/sqlite/sqlite_database.h"

SqliteStatement &StatementCache::get(const QString &sql)
{
    auto it = _statements.find(sql);
    if (it == _statements.end()) {
        if (_statements.size() >= maxStatements)
            _statements.clear();
        it = _statements.emplace(sql, _db.prepare(sql)).first;
    }
    it->second.reset();
    it->second.clearBindings();
    return it->second;
}
