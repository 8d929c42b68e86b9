/*
 * Builds the store folders of a first start so that each appears under its real name only when
 * complete. make() passes a fill function to makeFolder, which runs it in a temporary folder,
 * syncs the result and renames it. The fill functions create each file with the open options of
 * the store that will use it later. prepare() runs the same work in the background.
 */
#include "data/database/new_store_files.h"

#include "data/database/index/index_store.h"
#include "data/database/random_name/random_name_csv.h"
#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "data/database/random_name/random_name_loader.h"
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/token_cipher.h"
#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_migrations.h"
#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A new file is never upgraded: nothing is asked of the program.
class NoEffects : public UserDatabaseEffects
{
public:
    void forceGuestStart() override { }
    void scheduleArchiveReset(int) override { }
    void removeSetting(const QString &) override { }
};

// Makes a database file at `path` as its store opens it, without syncs, and closes it.
void makeFile(const QString &path, SqliteOpenOptions options)
{
    // Syncing each write would be wasted here: makeFolder syncs every finished file before the
    // rename makes it visible.
    options.unsynced = true;
    options.checkpointing.reset();
    SqliteDatabase db(path, options);
}

// Makes the random-name file at `path` filled from the program's list `listFile`.
void makeNames(const QString &path, const QString &listFile)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取随机取名数据"));
    const QList<RandomNamePo> rows = RandomNameCsv::parse(QString::fromUtf8(list.readAll()));
    SqliteOpenOptions options = RandomNameDatabase::openOptions();
    options.unsynced = true;
    SqliteDatabase db(path, options);
    RandomNameDao dao(db);
    // mid() shortens the last slice: with a batch size of 100, 250 rows are written as 100, 100
    // and 50, each in its own transaction.
    for (qsizetype from = 0; from < rows.size(); from += RandomNameLoader::batchSize)
        dao.createOrUpdateList(rows.mid(from, RandomNameLoader::batchSize));
}

// Syncs a file or folder to the disk; throws when it cannot.
void syncPath(const QString &path)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = handle >= 0 && ::fsync(handle) == 0;
    // Saved before close(), which can overwrite errno, so the message names the error of open or
    // fsync.
    const int error = errno;
    if (handle >= 0)
        ::close(handle);
    if (!synced)
        throw AppException(QStringLiteral("无法写入存储文件：") + path + QStringLiteral("（")
            + qt_error_string(error) + QStringLiteral("）"));
}

// Removes what an earlier start left aside while making `name`.
void removeLeftAside(const QDir &data, const QString &name)
{
    // The prefix begins with a dot, so without QDir::Hidden the listing would miss these folders.
    const QStringList left
        = data.entryList({NewStoreFiles::asidePrefix(name) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString &folder : left)
        QDir(data.filePath(folder)).removeRecursively();
}

// Makes the folder `name` in `data` aside with `fill`, syncs it whole and moves it into place.
template<typename Fill> void makeFolder(const QDir &data, const QString &name, Fill fill)
{
    removeLeftAside(data, name);
    // Created inside the data folder to keep the later rename within one file system, where it is
    // a single step. Until the rename succeeds, any throw lets the destructor delete the half-made
    // folder.
    QTemporaryDir aside(data.filePath(NewStoreFiles::asidePrefix(name) + QStringLiteral("XXXXXX")));
    if (!aside.isValid())
        throw AppException(QStringLiteral("无法创建存储目录：") + aside.errorString());
    fill(QDir(aside.path()));
    const QDir made(aside.path());
    for (const QString &file : made.entryList(QDir::Files | QDir::Hidden))
        syncPath(made.filePath(file));
    // The order matters: first the files' contents, then the folder that lists them, then the
    // rename, and last the parent folder, which makes the new name itself durable. Renaming
    // earlier could leave a folder in place with incomplete files after a power loss.
    syncPath(aside.path());
    const QString target = data.filePath(name);
    if (std::rename(QFile::encodeName(aside.path()).constData(), QFile::encodeName(target).constData()) != 0)
        throw AppException(QStringLiteral("无法创建存储目录：") + target + QStringLiteral("（")
            + qt_error_string(errno) + QStringLiteral("）"));
    // The folder now belongs to its real name, so the temporary object gives up its cleanup.
    aside.setAutoRemove(false);
    syncPath(data.path());
}

} // namespace

// For "db" this gives ".db.new-", to which QTemporaryDir adds six random characters.
// removeLeftAside searches by the same prefix, so both must use this function.
QString NewStoreFiles::asidePrefix(const QString &name)
{
    return QLatin1Char('.') + name + QStringLiteral(".new-");
}

bool NewStoreFiles::make(const QString &dataDir, qint64 uid, const QString &namesList)
{
    const QDir data(dataDir);
    // Only "db" decides, because it is moved into place last. A start that stopped after "indexes"
    // comes past this check again, keeps that folder and goes on with the key and "db".
    if (QFileInfo::exists(data.filePath(QStringLiteral("db"))))
        return false;
    if (!QDir().mkpath(dataDir))
        throw AppException(QStringLiteral("无法创建存储目录：") + dataDir);
    if (!QFileInfo::exists(data.filePath(QStringLiteral("indexes")))) {
        makeFolder(data, QStringLiteral("indexes"), [uid](const QDir &folder) {
            makeFile(IndexStore::storeFiles(folder.path(), uid).first(), IndexStore::openOptions());
        });
    }
    // The key of the account file's logins (made when missing, kept otherwise).
    const TokenCipher key(data.filePath(QStringLiteral("account.key")));
    makeFolder(data, QStringLiteral("db"), [uid, namesList](const QDir &folder) {
        NoEffects effects;
        makeFile(folder.filePath(QLatin1String(UserDatabase::fileName)), UserDatabase::openOptions(effects));
        makeFile(folder.filePath(WriterDatabaseUi::fileName(uid)),
            WriterDatabaseUi::openOptions(WriterMigrations::steps(), nullptr));
        makeNames(folder.filePath(QLatin1String(RandomNameDatabase::fileName)), namesList);
    });
    return true;
}

QCoro::Task<bool> NewStoreFiles::prepare(QString dataDir, qint64 uid, QString namesList)
{
    // The job holds its own copies of the arguments, so the background thread does not reach into
    // the coroutine's frame.
    auto job = [dataDir, uid, namesList] { return make(dataDir, uid, namesList); };
    const bool made = co_await runInBackground(std::move(job));
    co_return made;
}
