#pragma once

#include "entity/po/random_name_po.h"

#include <QList>
#include <QStringList>

#include <optional>

class SqliteDatabase;

// Table access of the random-name table.
class RandomNameDao
{
public:
    explicit RandomNameDao(SqliteDatabase &db);

    // Writes all rows in one transaction, in list order; a row whose id exists replaces it.
    void createOrUpdateList(const QList<RandomNamePo> &rows);
    void deleteAll();
    // At most limit `content` texts of the matching rows, in a fresh random order.
    QStringList listRandom(qint64 type, qint64 location, std::optional<qint64> category,
        std::optional<qint64> condition, std::optional<qint64> length, int limit);

private:
    SqliteDatabase &_db;
};
