#pragma once

#include "tool/storage/feature.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTemporaryDir;

// The program's three folders: the data folder (everything that must survive), the cache folder
// (what may be deleted at any time) and the user's documents folder (snapshots, the manuscript
// store). Reached through storage(). Using a folder before it is known throws.
class LocalFileStorage
{
public:
    LocalFileStorage();
    ~LocalFileStorage();
    LocalFileStorage(LocalFileStorage &&) noexcept;
    LocalFileStorage &operator=(LocalFileStorage &&) noexcept;

    // Finds the folders from the platform: the per-user application data folder (throws when neither
    // XDG_DATA_HOME nor HOME is an absolute path: the author's databases never follow the working
    // folder), "Zerapond" under the per-user cache folder (created with mode 0700; when neither
    // XDG_CACHE_HOME nor HOME is an absolute path, a folder of this run's own in the temporary
    // folder, removed with this object) and the documents folder (none when neither the documents
    // entry of user-dirs.dirs nor HOME is an absolute path).
    // The data folder, when it exists, is the author's alone (0700) from here on.
    // Starts the move of old snapshots and the mending of the program's own files without waiting
    // for them.
    QCoro::Task<void> preInit();

    // Assigns the folders directly: the worker does so with the folders the UI thread answered, and
    // tests point them at a temporary folder. The cache folder is created when missing.
    void setFolders(
        const QString &dataDir, const QString &cacheDir, const std::optional<QString> &documentDir);

    // A thread that may still write into the cache folder outlives this storage (a worker that did
    // not end): the run's own cache folder is kept rather than removed under it, and the log says
    // where. Nothing to do with a per-user cache folder.
    void keepRunCache();

    bool isReady() const { return _ready; }
    const QString &dataDir() const;
    const QString &cacheDir() const;
    const std::optional<QString> &documentDir() const;

    QString dataPath() const { return dataDir(); }
    // The folder of the running program's executable.
    static QString installPath();

    // Paths only; nothing is created.
    QString getCacheFile(const QString &name) const;
    QString getLogFolder() const;
    QString getLogFile(const QString &name) const;
    QString getFeaturePath(Feature feature) const;

    // The feature's folder, created with its parents when missing.
    QCoro::Task<QString> getFeatureDirectory(Feature feature) const;

    // Bytes in the cache folder plus bytes in the log folder. A failure is shown as a failure toast
    // and the sum reached so far is answered.
    QCoro::Task<qint64> calCacheSize() const;
    QCoro::Task<QString> getCacheSizeInfo() const;
    // Deletes the contents of the cache folder and of the log folder; the folders remain.
    QCoro::Task<void> clearCache() const;

    // Moves the snapshots that older versions kept in data/write/backup to documents/快照. A failure
    // ends the move and leaves the rest in place; without a documents folder nothing moves.
    QCoro::Task<void> transformOldBackup() const;

    // Makes what an older version left open to others the author's alone: the data folder's tree, and
    // the folders the program makes in the documents folder ("快照", "存稿"), folders 0700 and files
    // 0600 (OwnFiles::mendTree). A folder the author chose elsewhere is left as it is.
    QCoro::Task<void> mendOwnFiles() const;

private:
    void requireReady() const;
    // The data folder and the program's own folders in the documents folder.
    QStringList ownFolders() const;
    static QCoro::Task<void> mendFolders(QStringList folders);

    bool _ready = false;
    QString _dataDir;
    QString _cacheDir;
    std::optional<QString> _documentDir;
    // The run's own cache folder, when there is no per-user one: what was cached there (covers, the
    // author's pictures) is not left in the temporary folder for whoever comes after.
    std::unique_ptr<QTemporaryDir> _runCache;
};

// The process-wide instance. Its folders are assigned on the UI thread before the worker starts and
// are only read afterwards, so every thread may read them. It goes at the process's exit, after the
// worker has stopped and the application (which waits for the global pool's jobs) is gone: nothing
// writes into a run's own cache folder once it is removed (a worker that did not stop keeps it).
LocalFileStorage &storage();
