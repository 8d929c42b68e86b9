#include "tool/storage/local_file_storage.h"

#include "tool/log/common_log.h"
#include "tool/storage/file_utils.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/own_files.h"
#include "util/user_folder/user_documents_folder.h"
#include "util/user_folder/user_folder_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <utility>

namespace {

QString snapshotFolderName()
{
    return QStringLiteral("快照");
}

bool copyRecursively(const QString &source, const QString &target)
{
    const QFileInfo info(source);
    if (info.isDir()) {
        if (!QDir().mkpath(target))
            return false;
        const auto entries
            = QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            if (!copyRecursively(entry.filePath(), QDir(target).filePath(entry.fileName())))
                return false;
        }
        return true;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

void moveOldBackup(const QString &backup, const QString &target)
{
    QDir dir(backup);
    if (!dir.exists())
        return;
    if (!QDir().mkpath(target))
        return;
    const auto entries
        = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!copyRecursively(entry.filePath(), QDir(target).filePath(entry.fileName()))) {
            logWarn(QStringLiteral("transformOldBackup: copy failed: ") + entry.filePath());
            return;
        }
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    dir.removeRecursively();
}

// The per-user folders by one rule (the starter's too, FirstFrameFile::path, so that the home page's
// picture is kept where the next start looks for it): an absolute XDG_*_HOME (for the documents
// folder, an absolute entry of user-dirs.dirs), else the folder in an absolute home, else none. Qt 6.4
// takes a relative XDG_*_HOME or HOME as it is (the folder would follow the working folder) and an
// unset HOME as "/".
QString cacheRoot()
{
    return QFile::decodeName(userCacheRoot().c_str());
}

// The program's own data folder as Qt names it below the data root: organisation, then application.
QString dataFolder()
{
    std::string folder = userDataRoot();
    if (folder.empty())
        return {};
    for (const QString &part : {QCoreApplication::organizationName(), QCoreApplication::applicationName()}) {
        if (!part.isEmpty())
            folder = inFolder(folder, QFile::encodeName(part).toStdString());
    }
    return QFile::decodeName(folder.c_str());
}

} // namespace

LocalFileStorage &storage()
{
    static LocalFileStorage instance;
    static const GlobalSlate::Member joined("storage()", [] { instance = LocalFileStorage(); });
    return instance;
}

LocalFileStorage::LocalFileStorage() = default;
LocalFileStorage::~LocalFileStorage() = default;
// A moved-from storage knows no folders again: its emptied paths would name the working folder.
LocalFileStorage::LocalFileStorage(LocalFileStorage &&other) noexcept
    : _ready(std::exchange(other._ready, false))
    , _dataDir(std::move(other._dataDir))
    , _cacheDir(std::move(other._cacheDir))
    , _documentDir(std::exchange(other._documentDir, std::nullopt))
    , _runCache(std::move(other._runCache))
{ }

LocalFileStorage &LocalFileStorage::operator=(LocalFileStorage &&other) noexcept
{
    if (this == &other)
        return *this;
    _ready = std::exchange(other._ready, false);
    _dataDir = std::move(other._dataDir);
    _cacheDir = std::move(other._cacheDir);
    _documentDir = std::exchange(other._documentDir, std::nullopt);
    _runCache = std::move(other._runCache);
    return *this;
}

QCoro::Task<void> LocalFileStorage::preInit()
{
    const QString data = dataFolder();
    const QString documents = QFile::decodeName(userDocumentsFolder().c_str());
    if (data.isEmpty())
        throw AppException(QStringLiteral("无法确定程序的数据文件夹：XDG_DATA_HOME 与 HOME 都不是绝对路径"));
    QString cache = cacheRoot();
    std::unique_ptr<QTemporaryDir> run;
    if (cache.isEmpty()) {
        // Nothing is kept from one run to the next: the cache is a private folder of this run's,
        // removed with this object.
        // Qt gives no temporary folder ("") for a TMPDIR that does not exist: never "/" instead.
        const QString temporary = QDir::tempPath();
        if (!temporary.isEmpty())
            run = std::make_unique<QTemporaryDir>(temporary + QLatin1Char('/')
                + QLatin1String(programCacheFolder) + QStringLiteral("-cache-XXXXXX"));
        if (!run || !run->isValid())
            throw AppException(QStringLiteral("无法创建缓存文件夹：")
                + (temporary.isEmpty() ? qEnvironmentVariable("TMPDIR") : temporary));
        cache = run->path();
        logWarn(QStringLiteral("LocalFileStorage: neither XDG_CACHE_HOME nor HOME is an absolute path; "
                               "this run caches in ")
            + cache);
    } else {
        cache = QDir(cache).filePath(QLatin1String(programCacheFolder));
    }
    std::optional<QString> documentDir;
    if (!documents.isEmpty())
        documentDir = documents;
    // Before anything more is written into it: nobody else may list or read the author's data. (A
    // folder still to be made is made for the author alone, OwnFiles::restrictProcess.)
    if (QFileInfo(data).isDir()
        && !QFile::setPermissions(
            data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        logWarn(QStringLiteral("LocalFileStorage: the data folder ") + data
            + QStringLiteral(" could not be closed to others"));
    setFolders(data, cache, documentDir);
    _runCache = std::move(run);
    // The snapshots moved over from the old folder are mended with the rest. Both jobs take their
    // folders now: this storage may be gone before they end.
    auto moveThenMend = [](QCoro::Task<void> moving, QStringList own) -> QCoro::Task<void> {
        co_await std::move(moving);
        auto mending = mendFolders(std::move(own));
        co_await std::move(mending);
    };
    detachLogged(moveThenMend(transformOldBackup(), ownFolders()),
        QStringLiteral("LocalFileStorage.transformOldBackup"));
    co_return;
}

QStringList LocalFileStorage::ownFolders() const
{
    QStringList folders {dataDir()};
    if (_documentDir) {
        for (const QString &own : {snapshotFolderName(), QStringLiteral("存稿")})
            folders << QDir(*_documentDir).filePath(own);
    }
    return folders;
}

QCoro::Task<void> LocalFileStorage::mendOwnFiles() const
{
    return mendFolders(ownFolders());
}

QCoro::Task<void> LocalFileStorage::mendFolders(QStringList folders)
{
    auto job = [folders] {
        OwnFiles::Mended mended;
        for (const QString &folder : folders) {
            const OwnFiles::Mended one = OwnFiles::mendTree(folder);
            mended.changed += one.changed;
            mended.failed += one.failed;
        }
        return mended;
    };
    const OwnFiles::Mended mended = co_await runInBackground(std::move(job));
    if (mended.changed > 0 || mended.failed > 0)
        logInfo(
            QStringLiteral("LocalFileStorage: closed %1 files and folders to other users (%2 could not be "
                           "changed): ")
                .arg(mended.changed)
                .arg(mended.failed)
            + folders.join(QStringLiteral(", ")));
}

void LocalFileStorage::setFolders(
    const QString &dataDir, const QString &cacheDir, const std::optional<QString> &documentDir)
{
    _dataDir = dataDir;
    _cacheDir = cacheDir;
    _documentDir = documentDir;
    _ready = true;
    const QFileInfo info(cacheDir);
    if (info.exists() && !info.isDir()) {
        // Not ours to change: cached answers are simply not kept.
        logWarn(QStringLiteral("LocalFileStorage: the cache folder ") + cacheDir
            + QStringLiteral(" is not a folder; it is left as it is and nothing is cached"));
        return;
    }
    if (!info.exists() && !QDir().mkpath(cacheDir)) {
        logWarn(QStringLiteral("LocalFileStorage: the cache folder ") + cacheDir
            + QStringLiteral(" cannot be created; nothing is cached"));
        return;
    }
    QTemporaryFile probe(QDir(cacheDir).filePath(QStringLiteral(".probe-XXXXXX")));
    if (!probe.open()) {
        logWarn(QStringLiteral("LocalFileStorage: the cache folder ") + cacheDir
            + QStringLiteral(" cannot be written; nothing is cached"));
        return;
    }
    // Cached answers are nobody else's business: no other user may plant or read them.
    QFile::setPermissions(cacheDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void LocalFileStorage::keepRunCache()
{
    if (!_runCache)
        return;
    _runCache->setAutoRemove(false);
    logWarn(QStringLiteral("LocalFileStorage: this run's cache folder ") + _runCache->path()
        + QStringLiteral(" is kept: a thread that did not end may still write into it"));
}

void LocalFileStorage::requireReady() const
{
    if (!_ready)
        throw AppException(QStringLiteral("文件夹尚未初始化"));
}

const QString &LocalFileStorage::dataDir() const
{
    requireReady();
    return _dataDir;
}

const QString &LocalFileStorage::cacheDir() const
{
    requireReady();
    return _cacheDir;
}

const std::optional<QString> &LocalFileStorage::documentDir() const
{
    requireReady();
    return _documentDir;
}

QString LocalFileStorage::installPath()
{
    return QCoreApplication::applicationDirPath();
}

QString LocalFileStorage::getCacheFile(const QString &name) const
{
    return QDir(cacheDir()).filePath(name);
}

QString LocalFileStorage::getLogFolder() const
{
    return QDir(dataDir()).filePath(QStringLiteral("log"));
}

QString LocalFileStorage::getLogFile(const QString &name) const
{
    return QDir(getLogFolder()).filePath(name);
}

QString LocalFileStorage::getFeaturePath(Feature feature) const
{
    return QDir(dataDir()).filePath(featureRelativePath(feature));
}

QCoro::Task<QString> LocalFileStorage::getFeatureDirectory(Feature feature) const
{
    const QString path = getFeaturePath(feature);
    auto job = [path] { return QDir().mkpath(path); };
    const bool made = co_await runInBackground(std::move(job));
    if (!made)
        throw AppException(QStringLiteral("无法创建文件夹：") + path);
    co_return path;
}

QCoro::Task<qint64> LocalFileStorage::calCacheSize() const
{
    qint64 total = 0;
    try {
        const QString cache = cacheDir();
        const QString log = getLogFolder();
        const qint64 cacheSize = co_await FileUtils::calDirSize(cache);
        total += cacheSize;
        const qint64 logSize = co_await FileUtils::calDirSize(log);
        total += logSize;
    } catch (const AppException &error) {
        Toasts::showFail(error.message());
    } catch (const std::exception &error) {
        Toasts::showFail(QString::fromUtf8(error.what()));
    }
    co_return total;
}

QCoro::Task<QString> LocalFileStorage::getCacheSizeInfo() const
{
    const qint64 size = co_await calCacheSize();
    co_return FileUtils::parseFileSize(size);
}

QCoro::Task<void> LocalFileStorage::clearCache() const
{
    const QString cache = cacheDir();
    const QString log = getLogFolder();
    auto job = [cache, log] {
        for (const QString &folder : {cache, log}) {
            if (QDir(folder).exists())
                FileUtils::deleteDirectoryChildNow(folder);
        }
    };
    co_await runInBackground(std::move(job));
}

QCoro::Task<void> LocalFileStorage::transformOldBackup() const
{
    if (!_documentDir)
        co_return; // no target: the old folder stays where it is
    const QString backup = QDir(dataDir()).filePath(QStringLiteral("write/backup"));
    const QString target = QDir(*_documentDir).filePath(snapshotFolderName());
    auto job = [backup, target] { moveOldBackup(backup, target); };
    co_await runInBackground(std::move(job));
}
