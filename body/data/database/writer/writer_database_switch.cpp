// The account-wide state of the writer database: the current database, the retained guest
// database and the element-name index store.
#include "data/database/index/index_store.h"
#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "data/database/writer/writer_migration_work.h"
#include "tool/app/recovery_notices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/damaged_file.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <exception>

namespace {

// Owns the open databases and the index store. The work object belongs to someone else: its
// QPointer turns null when that object is destroyed, which is why it is tested before use.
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
    // Registered once, at the first call; the function replaces the whole state, which closes what
    // it owned and forgets the data folder.
    static const GlobalSlate::Member joined("WriterDatabaseUi", [] { instance = WriterDatabaseState(); });
    return instance;
}

QString indexesFolder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("indexes"));
}

// A database that fails its check at the open is kept aside with the engine's folder of the
// account (what its rows name), and the account starts again from an empty one: its place in the
// sync history goes too, so that a signed-in account downloads its books again. The author is told;
// a database that cannot be moved aside fails the open and is left where it is.
void replaceDamaged(std::int64_t uid, const QString &dataDir, const SqliteException &damage)
{
    // Order matters: the database file is moved first, and only when that worked are the sync
    // files and progress touched. A failed move therefore leaves the account as it was.
    const QString path = WriterDatabaseUi::pathFor(dataDir, uid);
    const QString aside = DamagedFile::keepAside(
        path, {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")});
    if (aside.isEmpty())
        throw AppException(QStringLiteral("书籍数据库已损坏，且无法另存，请将该文件移走后再启动：")
            + QDir::toNativeSeparators(path) + QStringLiteral("（") + damage.sqliteMessage()
            + QStringLiteral("）"));
    CommonLog::logError(QStringLiteral("WriterDatabaseUi: the writer database of %1 is damaged (").arg(uid)
        + damage.sqliteMessage() + QStringLiteral("), kept as ") + aside
        + QStringLiteral("; a new one is made"));
    // Unlike the database, a document folder that cannot be moved does not stop the open; the log
    // then names the place where it stayed.
    const QString documents = QDir(dataDir).filePath(QStringLiteral("document/%1").arg(uid));
    if (QFileInfo::exists(documents)) {
        const QString keptDocuments = DamagedFile::keepAside(documents);
        CommonLog::logWarn(
            QStringLiteral("WriterDatabaseUi: the sync files of %1 went with it, kept as ").arg(uid)
            + (keptDocuments.isEmpty() ? QStringLiteral("(nowhere: ") + documents + QStringLiteral(")")
                                       : keptDocuments));
    }
    // Sync progress is kept only for signed-in accounts, whose uid is above 0. The change is
    // detached, so the open does not wait for it.
    if (uid > 0) {
        const QStringList progress {setting_keys::syncSequence(uid), setting_keys::syncCloudSize(uid),
            setting_keys::syncDeletedSize(uid), setting_keys::syncPendingCommit(uid)};
        detachLogged(kv().change({}, progress), QStringLiteral("WriterDatabaseUi.replaceDamaged"));
    }
    RecoveryNotices::post({QStringLiteral("书籍数据库已损坏，已另存为 ") + QDir::toNativeSeparators(aside)
            + QStringLiteral("，并新建了空的数据库，书架暂时为空。"),
        uid > 0 ? QStringLiteral("登录该账号后，书籍会从云端重新同步回来；也可以在「数据备份」中从快照恢复。")
                : QStringLiteral("可以在「数据备份」中从快照恢复书籍。")});
}

// Opens the account's database and retries once after damage. Other SQLite errors pass through
// untouched, and a failure of the second attempt reaches the caller, so a file is set aside at
// most once per call.
std::unique_ptr<WriterDatabaseUi> open(std::int64_t uid)
{
    const QString dataDir = state().dataDir;
    // Owned here and lent to the constructor as a raw pointer, so it has to live through both
    // attempts.
    const auto marker = WriterMigrationWork::marker(uid);
    try {
        return std::make_unique<WriterDatabaseUi>(dataDir, uid, marker.get());
    } catch (const SqliteException &error) {
        if (!error.isDamage())
            throw;
        replaceDamaged(uid, dataDir, error);
    }
    return std::make_unique<WriterDatabaseUi>(dataDir, uid, marker.get());
}

// Makes uid's database current. Both callers have already dropped the former one, so if the open
// throws there is no current database and db() fails until a later init or switch succeeds.
void connect(std::int64_t uid)
{
    auto &s = state();
    const QString path = WriterDatabaseUi::pathFor(s.dataDir, uid);
    std::unique_ptr<WriterDatabaseUi> opened;
    // When the guest's database is still retained and the guest becomes current again, its open
    // connection moves back into place and oldDb becomes null.
    if (s.oldDb && s.oldDb->dbPath() == path)
        opened = std::move(s.oldDb); // one connection per path
    else
        opened = open(uid);
    s.db = std::move(opened);
    s.indexes = IndexStore::open(indexesFolder(s.dataDir), uid);
    // Started last, when the database and the index store are both in place.
    if (s.work)
        s.work->start(uid);
}

// A file that is already absent counts as removed, since the log files need not exist; one that
// resists deletion throws.
void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw AppException(QStringLiteral("无法删除文件：") + path);
}

} // namespace

// Repeating init for the uid that is already open keeps the connection and only opens a missing
// index store; the work object is stored but not started again.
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
    // The former database and index store are closed before the next ones open.
    s.db.reset();
    s.indexes.reset();
    connect(uid);
}

// Going from guest 0 with three documents to account 42 returns true and keeps the guest open;
// going from 42 to 7, or leaving an empty guest, closes the outgoing database and returns false.
bool WriterDatabaseUi::masterSwitch(std::int64_t uid, std::int64_t previousUid)
{
    auto &s = state();
    // At most one database is retained, so one left over from an earlier switch goes first.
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

// Lets work that was begun for an account reach its rows after a switch, as long as that database
// is still open as db or oldDb. The state keeps ownership of the result.
WriterDatabaseUi &WriterDatabaseUi::getWriteDatabase(std::int64_t uid)
{
    auto &s = state();
    if (s.db && s.db->uid() == uid)
        return *s.db;
    if (s.oldDb && s.oldDb->uid() == uid)
        return *s.oldDb;
    throw AppException(QStringLiteral("无效创作数据库"));
}

// Without a retained guest this does nothing. The guest's files are deleted only after recover has
// succeeded; if the snapshot or recover throws, they stay and the move can be tried again.
QCoro::Task<void> WriterDatabaseUi::migrateData(WriterDataMover &mover, bool cancel)
{
    // The state is static, so this reference survives the awaits below, but its members may change
    // during them.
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
    // The exception is held back so that the snapshot is deleted on both outcomes, then thrown
    // again.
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
    // The path is copied and the connection closed before its files are deleted; the empty suffix
    // stands for the database file itself.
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

// The data folder and the work object are kept. Afterwards db() throws, while oldDb() and
// indexes() give null.
void WriterDatabaseUi::closeAll()
{
    auto &s = state();
    s.oldDb.reset();
    s.db.reset();
    s.indexes.reset();
}
