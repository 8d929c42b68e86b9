#pragma once

#include "data/database/sqlite/sqlite_database.h"

#include <QString>

#include <memory>

class RandomNameDao;

// The random-name database ("random_time_database.db", version 1): the word lists of the name
// generator, filled once from the program's list and then only read.
class RandomNameDatabase
{
public:
    static constexpr int version = 1;
    static constexpr const char *fileName = "random_time_database.db";

    // Opens "<dataDir>/db/random_time_database.db" and makes it the instance; an open file of the
    // same path is kept.
    static RandomNameDatabase &init(const QString &dataDir);
    static RandomNameDatabase &instance();
    static bool isOpen();
    static void closeDb();

    // How the file is opened and made.
    static SqliteOpenOptions openOptions();

    RandomNameDao &randomNameDao();
    SqliteDatabase &database() { return _db; }
    QString dbPath() const { return _db.path(); }

    ~RandomNameDatabase();

private:
    explicit RandomNameDatabase(const QString &path);

    SqliteDatabase _db;
    std::unique_ptr<RandomNameDao> _dao;
};
