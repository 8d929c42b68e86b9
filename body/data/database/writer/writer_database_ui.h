#pragma once

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/writer_migrations.h"

#include <QString>

#include <cstdint>
#include <memory>

class WriterDocumentBasicDao;
class WriterDocumentTypeDao;

// One account's writer database "writer_database_<uid>.db" in the folder "db" of the data folder,
// at schema version 11, with the table access objects that share its connection.
class WriterDatabaseUi
{
public:
    static constexpr int version = 11;

    static QString fileName(std::int64_t uid);
    static QString pathFor(const QString &dataDir, std::int64_t uid);

    // Opens (creating or upgrading) the database of `uid` under `dataDir`.
    WriterDatabaseUi(const QString &dataDir, std::int64_t uid, WriterMigrationEffects *effects = nullptr);
    // Opens the file at `path` with the given upgrade steps (the ten steps by default).
    WriterDatabaseUi(const QString &path, std::int64_t uid, const QList<WriterMigrationStep> &steps,
        WriterMigrationEffects *effects);
    ~WriterDatabaseUi();
    WriterDatabaseUi(const WriterDatabaseUi &) = delete;
    WriterDatabaseUi &operator=(const WriterDatabaseUi &) = delete;

    std::int64_t uid() const { return _uid; }
    QString dbPath() const { return _db.path(); }
    bool isOpen() const { return _db.isOpen(); }
    SqliteDatabase &database() { return _db; }

    WriterDocumentBasicDao &writerBasicDao();
    WriterDocumentTypeDao &writerTypeDao();

    void close();

    // The open settings: foreign keys on, create, upgrade, downgrade to 11, then the unique cid index.
    static SqliteOpenOptions openOptions(
        const QList<WriterMigrationStep> &steps, WriterMigrationEffects *effects);
    // Creates `document_cid_unique` on a file that lacks it; duplicate cids leave the file as it is.
    static void ensureUniqueCidIndex(SqliteDatabase &db);

private:
    std::int64_t _uid;
    SqliteDatabase _db;
    std::unique_ptr<WriterDocumentBasicDao> _basicDao;
    std::unique_ptr<WriterDocumentTypeDao> _typeDao;
};
