#pragma once

#include "data/database/box/record_adapters.h"
#include "data/database/sqlite/sqlite_database.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

// A key of a box: an integer or a text; both kinds live side by side in one box, integers first.
using BoxKey = std::variant<qint64, QString>;

// One named box of keyed records, kept in its own SQLite file.
class Box
{
public:
    Box(const QString &name, const QString &path);

    const QString &name() const { return _name; }
    const QString &path() const { return _db.path(); }
    bool isOpen() const { return _db.isOpen(); }
    void close() { _db.close(); }

    std::optional<BoxRecord> get(const BoxKey &key);
    // The record under key when it is a T; a record of another type fails.
    template<typename T> std::optional<T> getAs(const BoxKey &key)
    {
        std::optional<BoxRecord> record = get(key);
        if (!record)
            return std::nullopt;
        if (const T *value = std::get_if<T>(&*record))
            return *value;
        throw wrongType();
    }

    void put(const BoxKey &key, const BoxRecord &record);
    // Stores several records in one transaction.
    void putAll(const QList<QPair<BoxKey, BoxRecord>> &entries);
    // Stores the record under the next integer key (one above the largest, 0 in an empty box).
    qint64 add(const BoxRecord &record);
    void remove(const BoxKey &key);
    void clear();

    qsizetype length();
    QList<BoxKey> keys();
    // Every entry in key order: integer keys ascending, then text keys.
    QList<QPair<BoxKey, BoxRecord>> entries();

private:
    static class AppException wrongType();
    void requireOpen() const;

    QString _name;
    SqliteDatabase _db;
};
