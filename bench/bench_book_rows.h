#pragma once

#include "data/database/sqlite/sqlite_database.h"

#include <QString>

#include <cstdint>
#include <functional>

// One book (id 1) written straight into a writer database, for the benchmarks of the contents tree
// and of the chapter search: volumes 1… named "第<n>卷" at sorts 100, 200, …, and chapters 1001…
// titled "第<n>章" at sorts 100, 200, …, each with the text and the volume (0: none) given for its
// number (1…), all in one transaction.
inline void insertBookRows(SqliteDatabase &sql, int volumes, int chapters,
    const std::function<QString(int)> &textOf, const std::function<std::int64_t(int)> &volumeOf)
{
    sql.exec(QStringLiteral("BEGIN"));
    for (int v = 1; v <= volumes; ++v) {
        auto s = sql.prepare("INSERT INTO `book_volume` VALUES (?1, 1, ?2, '', ?3, 0)");
        s.bind(1, std::int64_t(v)).bind(2, QStringLiteral("第%1卷").arg(v)).bind(3, std::int64_t(v * 100));
        s.exec();
    }
    for (int i = 1; i <= chapters; ++i) {
        auto s = sql.prepare(
            "INSERT INTO `book_chapter` VALUES (?1, 1, ?2, ?3, ?4, 1700, -1, '', ?5, 0, ?1, ?1)");
        s.bind(1, std::int64_t(1000 + i)).bind(2, volumeOf(i));
        s.bind(3, QStringLiteral("第%1章").arg(i)).bind(4, textOf(i)).bind(5, std::int64_t(i * 100));
        s.exec();
    }
    sql.exec(QStringLiteral("COMMIT"));
}
