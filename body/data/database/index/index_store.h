#pragma once

#include "data/database/index/e_book.h"
#include "data/database/index/e_pattern.h"
#include "data/database/sqlite/sqlite_database.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The element-name index of one account ("writer_indexes_<uid>" in the folder `indexes`): the
// names of every book's elements and one name pattern per book. Each thread opens its own handle;
// the worker writes, the UI thread reads and watches. A pattern committed through any handle of the
// same file reaches the watchers of every handle as `patternChanged`, queued on the handle's thread.
class IndexStore : public QObject
{
    Q_OBJECT

public:
    // Makes sure the folder exists and opens the store of the uid there.
    static std::unique_ptr<IndexStore> open(const QString &folder, qint64 uid);
    static QString storeName(qint64 uid);
    // The files the store of uid keeps in the folder (data file and its companions).
    static QStringList storeFiles(const QString &folder, qint64 uid);
    // How the file is opened and made.
    static SqliteOpenOptions openOptions();

    ~IndexStore() override;

    qint64 uid() const { return _uid; }
    QString path() const { return _path; }
    bool isOpen() const { return _db.isOpen(); }
    void close();

    // Runs fn as one write transaction; nested calls join the outer one. Watchers hear of the
    // patterns it changed after the commit.
    void write(const std::function<void()> &fn);

    // EBook
    QList<EBook> booksByEid(qint64 eid);
    std::optional<EBook> firstByEid(qint64 eid);
    int deleteByEid(qint64 eid);
    bool deleteBook(qint64 id);
    // Stores the entries, assigning ids to new ones; an entry whose book already holds the same
    // name (case-sensitive) replaces the old entry, whatever element that belonged to.
    void putBooks(QList<EBook> &books);
    // The book's entries, longest names first.
    QList<EBook> booksByBid(qint64 bid);

    // EPattern
    // The rebuild counter of the book's pattern, none without a pattern.
    std::optional<qint64> patternCounter(qint64 bid);
    void putPattern(const EPattern &pattern);
    bool deletePattern(qint64 bid);
    std::optional<EPattern> getPattern(qint64 bid);

    // Watching: a watched book id is reported through `patternChanged` after each commit that
    // changed or removed its pattern.
    void watchPattern(qint64 bid);
    void unwatchPattern(qint64 bid);

signals:
    void patternChanged(qint64 bid);

private:
    IndexStore(const QString &path, qint64 uid);
    void requireOpen() const;
    void onCommitted(const QString &path, const QList<qint64> &bids);

    SqliteDatabase _db;
    QString _path;
    qint64 _uid = 0;
    int _writeDepth = 0;
    QSet<qint64> _pendingBids;
    QSet<qint64> _watched;
};
