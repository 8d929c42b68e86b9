/*
 * Maps typed records to rows of a single SQLite table, with the key stored as it is and the record
 * as a blob made by RecordAdapters. Public operations first check that the database is open, then
 * prepare a statement, bind the key and step through the result. Writes of several steps run
 * inside a transaction and reuse put for the rows themselves.
 */
#include "data/database/box/box.h"

#include "data/database/sqlite/sqlite_transaction.h"
#include "util/app_exception.h"

#include <sqlite3.h>

namespace {

void bindKey(SqliteStatement &s, int index, const BoxKey &key)
{
    // The variant's alternative decides the SQLite storage class, and with it which row is
    // matched; the cast picks the 64-bit integer overload of bind.
    if (const qint64 *number = std::get_if<qint64>(&key))
        s.bind(index, std::int64_t(*number));
    else
        s.bind(index, std::get<QString>(key));
}

BoxKey readKey(SqliteStatement &s, int column)
{
    // The column keeps what was bound, so 7 comes back as a qint64 and "7" as a QString.
    if (s.columnType(column) == SQLITE_INTEGER)
        return qint64(s.columnInt64(column));
    return s.columnText(column);
}

} // namespace

Box::Box(const QString &name, const QString &path)
    : _name(name)
{
    SqliteOpenOptions options;
    options.version = 1;
    // `k` has no declared type, so 1 and '1' are two keys, and integers sort before texts.
    options.onCreate = [](SqliteDatabase &db) {
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entry (k PRIMARY KEY NOT NULL, v BLOB NOT NULL) "
                               "WITHOUT ROWID"));
    };
    _db.open(path, options);
}

AppException Box::wrongType()
{
    return AppException(QStringLiteral("记录类型不符"));
}

// A Box can be closed while others still hold a pointer to it; their next call then fails here,
// before any SQL is prepared.
void Box::requireOpen() const
{
    if (!_db.isOpen())
        throw AppException(QStringLiteral("记录箱已关闭"));
}

std::optional<BoxRecord> Box::get(const BoxKey &key)
{
    requireOpen();
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT v FROM entry WHERE k = ?1"));
    bindKey(s, 1, key);
    if (!s.step())
        return std::nullopt;
    return RecordAdapters::decode(s.columnBlob(0));
}

void Box::put(const BoxKey &key, const BoxRecord &record)
{
    requireOpen();
    // The key is the only unique column, so storing under an existing key replaces that record.
    SqliteStatement s = _db.prepare(QStringLiteral("INSERT OR REPLACE INTO entry (k, v) VALUES (?1, ?2)"));
    bindKey(s, 1, key);
    s.bind(2, RecordAdapters::encode(record));
    s.exec();
}

void Box::putAll(const QList<QPair<BoxKey, BoxRecord>> &entries)
{
    requireOpen();
    SqliteTransaction transaction(_db);
    for (const auto &entry : entries)
        put(entry.first, entry.second);
    // Reached only when every put succeeded. If a key occurs twice in the list, the later record
    // wins.
    transaction.commit();
}

qint64 Box::add(const BoxRecord &record)
{
    requireOpen();
    SqliteTransaction transaction(_db);
    // The type filter is needed because texts sort above integers, so a plain max(k) would return
    // a text key as soon as one exists.
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT max(k) FROM entry WHERE typeof(k) = 'integer'"));
    // max() yields one row even when nothing matches, holding NULL, hence the null test. Keys 3, 7
    // and "a" give 8; a box with only text keys gives 0. A key freed by removing the largest entry
    // is handed out again.
    const qint64 key = s.step() && !s.isNull(0) ? s.columnInt64(0) + 1 : 0;
    put(key, record);
    transaction.commit();
    return key;
}

// Removing a key that is not there deletes no row and is not an error.
void Box::remove(const BoxKey &key)
{
    requireOpen();
    SqliteStatement s = _db.prepare(QStringLiteral("DELETE FROM entry WHERE k = ?1"));
    bindKey(s, 1, key);
    s.exec();
}

void Box::clear()
{
    requireOpen();
    _db.exec(QStringLiteral("DELETE FROM entry"));
}

qsizetype Box::length()
{
    requireOpen();
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT count(*) FROM entry"));
    return s.step() ? s.columnInt64(0) : 0;
}

QList<BoxKey> Box::keys()
{
    requireOpen();
    QList<BoxKey> result;
    // Integers sort by value and texts by their characters: 9 comes before 10, but "10" before
    // "9".
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT k FROM entry ORDER BY k"));
    while (s.step())
        result << readKey(s, 0);
    return result;
}

QList<QPair<BoxKey, BoxRecord>> Box::entries()
{
    requireOpen();
    QList<QPair<BoxKey, BoxRecord>> result;
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT k, v FROM entry ORDER BY k"));
    // One record that cannot be decoded fails the whole call, not just its own entry.
    while (s.step())
        result.append({readKey(s, 0), RecordAdapters::decode(s.columnBlob(1))});
    return result;
}
