#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class SqliteDatabase;

// The ids of the rows of `table` whose `column` is one of `ids`, live and trashed alike, read in IN
// lists of at most 999 values, each list's in id order (whatever index the query goes through). Table and
// column are the writer schema's own names.
QList<std::int64_t> dependentIds(
    SqliteDatabase &db, const QString &table, const QString &column, const QList<std::int64_t> &ids);
