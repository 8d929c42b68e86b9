#pragma once

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/writer_migrations.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>

class IndexStore;
class WriterMigrationWork;
class WriterDocumentBasicDao;
class WriterDocumentTypeDao;

// What moving the guest's books into an account needs of the sync engine and the statistics.
class WriterDataMover
{
public:
    virtual ~WriterDataMover() = default;
    // A snapshot of the uid's documents written into the folder under the name; yields the file.
    virtual QCoro::Task<QString> snapshot(
        const QString &folder, const QString &name, std::int64_t uid, bool gzip)
        = 0;
    // Restores the snapshot file into the current account.
    virtual QCoro::Task<void> recover(const QString &file) = 0;
    // Deletes the uid's day-statistics box.
    virtual void deleteStatisticsBox(std::int64_t uid) = 0;
    // The program's cache folder, where the snapshot is left.
    virtual QString cacheDir() const = 0;
};

// One account's writer database "writer_database_<uid>.db" in the folder "db" of the data folder,
// at schema version 13, with the table access objects that share its connection.
class WriterDatabaseUi
{
public:
    static constexpr int version = 13;

    static QString fileName(std::int64_t uid);
    static QString pathFor(const QString &dataDir, std::int64_t uid);

    // Opens (creating or upgrading) the database of `uid` under `dataDir`.
    WriterDatabaseUi(const QString &dataDir, std::int64_t uid, WriterMigrationEffects *effects = nullptr);
    // Opens the file at `path` with the given upgrade steps (the program's own steps by default).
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

    // The current account's database and its companions, owned for the UI thread alone. -------
    // Opens the database and the element-name index store of uid under dataDir. An upgrade marks the
    // work it leaves as pending in the settings; `work` (when given) runs it after each open.
    static void init(const QString &dataDir, std::int64_t uid, WriterMigrationWork *work = nullptr);
    // Switches to uid; true when the outgoing guest database (previousUid 0, with documents) was kept
    // open as oldDb so that its books can be moved.
    static bool masterSwitch(std::int64_t uid, std::int64_t previousUid);
    // The current database (fails when none is open), the retained guest database, the index store.
    static WriterDatabaseUi &db();
    static WriterDatabaseUi *oldDb();
    static IndexStore *indexes();
    // db for its uid, oldDb for its uid, otherwise fails with "无效创作数据库".
    static WriterDatabaseUi &getWriteDatabase(std::int64_t uid);
    // Moves the retained guest's books into the current account (a snapshot restored there), then
    // removes the guest's files; with cancel the guest database is only closed.
    static QCoro::Task<void> migrateData(WriterDataMover &mover, bool cancel = false);
    // Closes db, oldDb and the index store (reset of local data, shut-down, tests).
    static void closeAll();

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
