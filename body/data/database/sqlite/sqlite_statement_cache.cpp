/*
 * Lends prepared statements out and takes them back, keyed by exact SQL text. take() removes a
 * statement from the cache, a Lease owns it meanwhile, and the lease's end passes it to give(),
 * which clears it and may drop an older one.
 */
#include "data/database/sqlite/sqlite_statement_cache.h"

#include <algorithm>
#include <utility>

// The weak pointer keeps a lease from prolonging the cache's life after the connection has closed.
SqliteStatementCache::Lease::Lease(
    std::weak_ptr<SqliteStatementCache> cache, QString sql, SqliteStatement statement)
    : _cache(std::move(cache))
    , _sql(std::move(sql))
    , _statement(std::move(statement))
{ }

SqliteStatementCache::Lease::~Lease()
{
    giveBack();
}

SqliteStatementCache::Lease &SqliteStatementCache::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // Returned under its own SQL text before _sql is overwritten.
        giveBack();
        _cache = std::move(other._cache);
        _sql = std::move(other._sql);
        _statement = std::move(other._statement);
    }
    return *this;
}

void SqliteStatementCache::Lease::giveBack()
{
    // A moved-from lease holds no statement, so it returns nothing.
    if (!_statement.isValid())
        return;
    if (const std::shared_ptr<SqliteStatementCache> cache = _cache.lock())
        cache->give(_sql, std::move(_statement));
    // Finalizes the statement when the cache is gone; otherwise it has already been moved out and
    // this does nothing.
    _statement = SqliteStatement();
}

// At least 1, since give() looks for an entry to evict and would find none in an empty list.
SqliteStatementCache::SqliteStatementCache(int capacity)
    : _capacity(std::max(1, capacity))
{ }

SqliteStatement SqliteStatementCache::take(const QString &sql)
{
    const auto kept
        = std::find_if(_kept.begin(), _kept.end(), [&sql](const Kept &k) { return k.sql == sql; });
    if (kept == _kept.end())
        return {};
    SqliteStatement statement = std::move(kept->statement);
    _kept.erase(kept);
    return statement;
}

void SqliteStatementCache::give(const QString &sql, SqliteStatement statement)
{
    // A statement left mid-run could hold its read lock while idle, and old bindings would keep
    // their memory and leak into the next use.
    statement.reset();
    statement.clearBindings();
    // Two leases for one text can be out together. The second to return is finalized as the
    // parameter goes out of scope.
    if (std::any_of(_kept.begin(), _kept.end(), [&sql](const Kept &k) { return k.sql == sql; }))
        return;
    // With capacity 2, A given at 1 and B at 2: if A is taken and returned it gets 3, so giving C
    // evicts B.
    if (int(_kept.size()) >= _capacity) {
        _kept.erase(std::min_element(
            _kept.begin(), _kept.end(), [](const Kept &a, const Kept &b) { return a.givenAt < b.givenAt; }));
    }
    _kept.push_back({sql, std::move(statement), ++_clock});
}
