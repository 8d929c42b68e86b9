/*
 * Stores element names and one pattern per book in SQLite and tells other handles of the same file
 * when a pattern changes. Reads prepare a statement and return plain values; changes go through
 * write(), which collects the touched bids. Once the outermost call has committed, the bids and
 * the file path go out through IndexChangeHub. Each handle then drops what concerns another path
 * or a bid it doesn't watch, and emits patternChanged for the rest.
 */
#include "data/database/index/index_store.h"

#include "data/database/index/index_change_hub.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "util/app_exception.h"

#include <QDir>

namespace {

EBook readBook(SqliteStatement &s)
{
    EBook book;
    book.id = s.columnInt64(0);
    book.bid = s.columnInt64(1);
    book.eid = s.columnInt64(2);
    book.length = s.columnInt64(3);
    book.name = s.columnText(4);
    book.type = quint8(s.columnInt(5));
    return book;
}

// This order is shared with readBook's column numbers 0 to 5 and putBooks' parameters ?1 to ?6;
// change all three together.
const char *bookColumns = "`id`, `bid`, `eid`, `length`, `name`, `type`";

} // namespace

QString IndexStore::storeName(qint64 uid)
{
    return QStringLiteral("writer_indexes_%1").arg(uid);
}

// The data file must stay first, because open() takes first() as the path. For uid 7 the list is
// writer_indexes_7.db, then the same name with -wal and with -shm.
QStringList IndexStore::storeFiles(const QString &folder, qint64 uid)
{
    const QString base = QDir(folder).filePath(storeName(uid) + QStringLiteral(".db"));
    return {base, base + QStringLiteral("-wal"), base + QStringLiteral("-shm")};
}

std::unique_ptr<IndexStore> IndexStore::open(const QString &folder, qint64 uid)
{
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("无法创建索引目录"));
    return std::unique_ptr<IndexStore>(new IndexStore(storeFiles(folder, uid).first(), uid));
}

IndexStore::IndexStore(const QString &path, qint64 uid)
    : _path(path)
    , _uid(uid)
{
    _db.open(path, openOptions());
    // Queued delivery runs onCommitted on this handle's own thread, so the writing thread never
    // touches its _db or _watched. The handle that wrote is connected too and hears of its own
    // commit the same way.
    connect(&IndexChangeHub::instance(), &IndexChangeHub::patternsCommitted, this, &IndexStore::onCommitted,
        Qt::QueuedConnection);
}

SqliteOpenOptions IndexStore::openOptions()
{
    SqliteOpenOptions options;
    options.wal = true;
    options.version = 1;
    options.onCreate = [](SqliteDatabase &db) {
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `EPattern` (`bid` INTEGER PRIMARY KEY, "
                               "`changed` INTEGER NOT NULL, `pattern` TEXT NOT NULL)"));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `EBook` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "`bid` INTEGER NOT NULL, `eid` INTEGER NOT NULL, `length` INTEGER NOT NULL, "
                               "`name` TEXT NOT NULL, `type` INTEGER NOT NULL)"));
        // putBooks relies on this unique index: it is what makes INSERT OR REPLACE drop an older
        // row with the same bid and name. SQLite compares the names byte by byte here, so "Ann"
        // and "ann" can both exist.
        db.exec(QStringLiteral("CREATE UNIQUE INDEX `bid_name` ON `EBook` (`bid`, `name`)"));
        db.exec(QStringLiteral("CREATE INDEX `eid` ON `EBook` (`eid`)"));
    };
    return options;
}

IndexStore::~IndexStore() = default;

void IndexStore::close()
{
    _db.close();
}

void IndexStore::requireOpen() const
{
    if (!_db.isOpen())
        throw AppException(QStringLiteral("索引已关闭"));
}

void IndexStore::write(const std::function<void()> &fn)
{
    requireOpen();
    SqliteTransaction transaction(_db);
    // Counts the nested calls, so that only the outermost one announces patterns. It is raised
    // after the transaction has started, so a failed start leaves it alone.
    ++_writeDepth;
    try {
        fn();
    } catch (...) {
        // Only a failure of the outermost call discards the bids. When an inner call throws and
        // the outer fn catches it, they stay pending for the outer commit.
        if (--_writeDepth == 0)
            _pendingBids.clear();
        throw;
    }
    transaction.commit();
    if (--_writeDepth > 0 || _pendingBids.isEmpty())
        return;
    // The pending bids form a set, so a pattern written twice in one transaction is announced
    // once. It is emptied before the signal goes out, and the next write starts with none.
    const QList<qint64> bids(_pendingBids.begin(), _pendingBids.end());
    _pendingBids.clear();
    emit IndexChangeHub::instance().patternsCommitted(_path, bids);
}

// Arrives some time after the commit, when this handle may already be closed, hence the isOpen
// check. Watching is also judged now, so a bid unwatched in the meantime is not reported. The loop
// runs over the list and not over _watched, which lets a receiver unwatch from inside
// patternChanged.
void IndexStore::onCommitted(const QString &path, const QList<qint64> &bids)
{
    if (path != _path || !_db.isOpen())
        return;
    for (qint64 bid : bids) {
        if (_watched.contains(bid))
            emit patternChanged(bid);
    }
}

QList<EBook> IndexStore::booksByEid(qint64 eid)
{
    requireOpen();
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT %1 FROM `EBook` WHERE `eid` = ?1 ORDER BY `id`")
                                        .arg(QLatin1String(bookColumns)));
    s.bind(1, std::int64_t(eid));
    QList<EBook> books;
    while (s.step())
        books << readBook(s);
    return books;
}

std::optional<EBook> IndexStore::firstByEid(qint64 eid)
{
    requireOpen();
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT %1 FROM `EBook` WHERE `eid` = ?1 ORDER BY `id` LIMIT 1")
                          .arg(QLatin1String(bookColumns)));
    s.bind(1, std::int64_t(eid));
    if (!s.step())
        return std::nullopt;
    return readBook(s);
}

int IndexStore::deleteByEid(qint64 eid)
{
    int removed = 0;
    write([&] {
        SqliteStatement s = _db.prepare(QStringLiteral("DELETE FROM `EBook` WHERE `eid` = ?1"));
        s.bind(1, std::int64_t(eid));
        s.exec();
        // Read straight after the delete, before another statement on this connection can change
        // the count.
        removed = _db.changes();
    });
    return removed;
}

bool IndexStore::deleteBook(qint64 id)
{
    bool removed = false;
    write([&] {
        SqliteStatement s = _db.prepare(QStringLiteral("DELETE FROM `EBook` WHERE `id` = ?1"));
        s.bind(1, std::int64_t(id));
        s.exec();
        removed = _db.changes() > 0;
    });
    return removed;
}

void IndexStore::putBooks(QList<EBook> &books)
{
    write([&] {
        SqliteStatement s
            = _db.prepare(QStringLiteral("INSERT OR REPLACE INTO `EBook` (%1) VALUES (?1, ?2, ?3, "
                                         "?4, ?5, ?6)")
                              .arg(QLatin1String(bookColumns)));
        for (EBook &book : books) {
            s.reset();
            s.clearBindings();
            // Binding NULL lets SQLite choose the id. If the highest id so far is 20 and row 12
            // already holds this bid and name, a book with id 0 removes row 12 and becomes row 21,
            // since AUTOINCREMENT does not reuse ids.
            if (book.id > 0)
                s.bind(1, std::int64_t(book.id));
            else
                s.bindNull(1);
            s.bind(2, std::int64_t(book.bid))
                .bind(3, std::int64_t(book.eid))
                .bind(4, std::int64_t(book.length))
                .bind(5, book.name.isNull() ? QStringLiteral("") : book.name)
                .bind(6, int(book.type));
            s.exec();
            // Writes the row's id back to the caller's list, so storing the same entry again
            // updates it rather than adding a row.
            book.id = _db.lastInsertRowId();
        }
    });
}

// Sorts by the stored `length` column and does not measure the names. Equal lengths fall back to
// the id, which keeps the order fixed.
QList<EBook> IndexStore::booksByBid(qint64 bid)
{
    requireOpen();
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT %1 FROM `EBook` WHERE `bid` = ?1 ORDER BY `length` DESC, "
                                     "`id`")
                          .arg(QLatin1String(bookColumns)));
    s.bind(1, std::int64_t(bid));
    QList<EBook> books;
    while (s.step())
        books << readBook(s);
    return books;
}

std::optional<qint64> IndexStore::patternCounter(qint64 bid)
{
    const auto pattern = getPattern(bid);
    if (!pattern)
        return std::nullopt;
    return pattern->changed;
}

void IndexStore::putPattern(const EPattern &pattern)
{
    write([&] {
        SqliteStatement s = _db.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO `EPattern` (`bid`, `changed`, `pattern`) VALUES (?1, ?2, ?3)"));
        s.bind(1, std::int64_t(pattern.bid))
            .bind(2, std::int64_t(pattern.changed))
            .bind(3, pattern.pattern.isNull() ? QStringLiteral("") : pattern.pattern);
        s.exec();
        _pendingBids.insert(pattern.bid);
    });
}

bool IndexStore::deletePattern(qint64 bid)
{
    bool removed = false;
    write([&] {
        SqliteStatement s = _db.prepare(QStringLiteral("DELETE FROM `EPattern` WHERE `bid` = ?1"));
        s.bind(1, std::int64_t(bid));
        s.exec();
        removed = _db.changes() > 0;
        // A bid that had no pattern is left out, so its watchers hear nothing.
        if (removed)
            _pendingBids.insert(bid);
    });
    return removed;
}

std::optional<EPattern> IndexStore::getPattern(qint64 bid)
{
    requireOpen();
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT `bid`, `changed`, `pattern` FROM `EPattern` WHERE `bid` = ?1"));
    s.bind(1, std::int64_t(bid));
    if (!s.step())
        return std::nullopt;
    return EPattern {s.columnInt64(0), s.columnInt64(1), s.columnText(2)};
}

// A set and not a count: two calls for one bid are undone by a single unwatchPattern. Neither call
// needs an open store.
void IndexStore::watchPattern(qint64 bid)
{
    _watched.insert(bid);
}

void IndexStore::unwatchPattern(qint64 bid)
{
    _watched.remove(bid);
}
