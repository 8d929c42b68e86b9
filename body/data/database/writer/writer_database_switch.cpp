// The account-wide state of the writer database: the current database, the retained guest
// database and the element-name index store.
#include "data/database/index/index_store.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "data/database/writer/writer_migration_work.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <exception>

namespace {

struct WriterDatabaseState
{
    QString dataDir;
    QPointer<WriterMigrationWork> work;
    std::unique_ptr<WriterDatabaseUi> db;
    std::unique_ptr<WriterDatabaseUi> oldDb;
    std::unique_ptr<IndexStore> indexes;
};

// UI thread only: the databases live there and nowhere else.
WriterDatabaseState &state()
{
    CORVANE_UI_THREAD_ONLY("WriterDatabaseUi");
    static WriterDatabaseState instance;
    static const GlobalSlate::Member joined("WriterDatabaseUi", [] { instance = WriterDatabaseState(); });
    return instance;
}

QString indexesFolder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("indexes"));
}

void connect(std::int64_t uid)
{
    auto &s = state();
    const QString path = WriterDatabaseUi::pathFor(s.dataDir, uid);
    std::unique_ptr<WriterDatabaseUi> opened;
    if (s.oldDb && s.oldDb->dbPath() == path) {
        opened = std::move(s.oldDb); // one connection per path
    } else {
        const auto marker = WriterMigrationWork::marker(uid);
        opened = std::make_unique<WriterDatabaseUi>(s.dataDir, uid, marker.get());
    }
    s.db = std::move(opened);
    s.indexes = IndexStore::open(indexesFolder(s.dataDir), uid);
    if (s.work)
        s.work->start(uid);
}

void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw AppException(QStringLiteral("无法删除文件：") + path);
}

} // namespace

void WriterDatabaseUi::init(const QString &dataDir, std::int64_t uid, WriterMigrationWork *work)
{
    auto &s = state();
    s.dataDir = dataDir;
    s.work = work;
    if (s.db && s.db->uid() == uid && s.db->isOpen()) {
        if (!s.indexes)
            s.indexes = IndexStore::open(indexesFolder(dataDir), uid);
        return;
    }
    s.db.reset();
    s.indexes.reset();
    connect(uid);
}

bool WriterDatabaseUi::masterSwitch(std::int64_t uid, std::int64_t previousUid)
{
    auto &s = state();
    s.oldDb.reset();
    bool retained = false;
    if (s.db && previousUid == 0 && s.db->uid() == 0 && s.db->writerBasicDao().count() >= 1) {
        s.oldDb = std::move(s.db);
        retained = true;
    } else {
        s.db.reset();
    }
    s.indexes.reset();
    connect(uid);
    return retained;
}

WriterDatabaseUi &WriterDatabaseUi::db()
{
    auto &s = state();
    if (!s.db)
        throw AppException(QStringLiteral("无效创作数据库"));
    return *s.db;
}

WriterDatabaseUi *WriterDatabaseUi::oldDb()
{
    return state().oldDb.get();
}

IndexStore *WriterDatabaseUi::indexes()
{
    return state().indexes.get();
}

WriterDatabaseUi &WriterDatabaseUi::getWriteDatabase(std::int64_t uid)
{
    auto &s = state();
    if (s.db && s.db->uid() == uid)
        return *s.db;
    if (s.oldDb && s.oldDb->uid() == uid)
        return *s.oldDb;
    throw AppException(QStringLiteral("无效创作数据库"));
}

QCoro::Task<void> WriterDatabaseUi::migrateData(WriterDataMover &mover, bool cancel)
{
    auto &s = state();
    if (!s.oldDb)
        co_return;
    if (cancel) {
        s.oldDb.reset();
        co_return;
    }
    const std::int64_t oldUid = s.oldDb->uid();
    const QString cacheDir = mover.cacheDir();
    QDir().mkpath(cacheDir);
    const QString file = co_await mover.snapshot(
        cacheDir, QString::number(QDateTime::currentMSecsSinceEpoch()), oldUid, false);
    // The uncompressed copy of the guest's books does not stay in the cache, whatever the outcome.
    std::exception_ptr failure;
    try {
        co_await mover.recover(file);
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(file);
    if (failure)
        std::rethrow_exception(failure);

    // The guest may have switched away meanwhile; only the database this move started with goes.
    if (!s.oldDb || s.oldDb->uid() != oldUid)
        co_return;
    const QString path = s.oldDb->dbPath();
    s.oldDb->close();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        removeFile(path + suffix);
    for (const QString &indexFile : IndexStore::storeFiles(indexesFolder(s.dataDir), oldUid))
        removeFile(indexFile);
    mover.deleteStatisticsBox(oldUid);
    QDir(QDir(s.dataDir).filePath(QStringLiteral("document/%1").arg(oldUid))).removeRecursively();
    s.oldDb.reset();
}

void WriterDatabaseUi::closeAll()
{
    auto &s = state();
    s.oldDb.reset();
    s.db.reset();
    s.indexes.reset();
}
