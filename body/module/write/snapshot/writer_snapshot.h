#pragma once

#include "module/write/dir_location.h"
#include "module/write/snapshot/auto_snapshot.h"
#include "module/write/snapshot/bak_file.h"
#include "module/write/snapshot/webdav_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppNetwork;
class SecretStore;

// The WebDAV account as the user typed it.
struct WebdavConfig
{
    QString hostname;
    QString username;
    QString password;

    bool operator==(const WebdavConfig &) const = default;
};

// Snapshots of the whole library: where the files live, making them (the sync engine on the worker
// writes the file), listing, import, export, delete and restore, pruning to the newest 20, and the
// copy of every new snapshot on the WebDAV share. Settings are read at every call; the only state is
// the WebDAV client, built on first use and kept.
class WriterSnapshot
{
public:
    static constexpr int keepCount = 20;
    static constexpr qint64 spaceLimit = 1073741824;

    // The folder of the share that holds the snapshots.
    static QString remoteFolder();

    // `network` and `secrets` default to the program's; `limits` bound what the share may send.
    explicit WriterSnapshot(
        AppNetwork *network = nullptr, SecretStore *secrets = nullptr, WebdavLimits limits = {});
    ~WriterSnapshot();
    WriterSnapshot(const WriterSnapshot &) = delete;
    WriterSnapshot &operator=(const WriterSnapshot &) = delete;

    // Writes a snapshot into the snapshot folder and answers its path. A name is cleaned for a file
    // name; a name already taken in the folder gets a counter, so no snapshot is ever overwritten.
    QCoro::Task<QString> snapshot(bool isManual = true, std::optional<QString> name = std::nullopt);

    DirLocation getSnapshotLocation();
    QCoro::Task<void> setSnapshotLocation(DirLocation location);
    QString getSnapshotDir() { return getSnapshotLocation().dirPath; }

    QCoro::Task<QList<BakFile>> getBakFilesFromLocal();
    QCoro::Task<QList<BakFile>> getBakFilesFromWebdav();
    QCoro::Task<bool> checkSpaceUsageLarge();

    bool isKeepRecent() const;
    QCoro::Task<void> setKeepRecent(bool keep);
    AutoSnapshot getAutoSnapshot() const;
    bool isWebDavOnlyWifi() const;

    // A stored config without a password in the secret store is read with an empty one. A legacy
    // entry that still holds the password moves it into the secret store and drops it from the
    // settings.
    QCoro::Task<std::optional<WebdavConfig>> getWebdavConfig();
    // A user name and password written into the address move into their fields (a field already
    // filled wins) and leave the address, so the password is never stored or logged with it.
    QCoro::Task<void> setWebdavConfig(std::optional<WebdavConfig> config);
    static WebdavConfig withoutUserInfo(WebdavConfig config);
    bool hasWebdavConfig() const;
    // Completes when the share answers a listing of its root; raises "账号验证失败" (an error
    // status), "WebDAV网址错误" (no request can be made of the address) or "配置错误" (anything else:
    // a refused or broken connection, a time-out, a redirect elsewhere).
    QCoro::Task<void> checkWebdavConfig(WebdavConfig config);

    // Deletes the snapshot files of the folder (what the local list shows); other files stay.
    QCoro::Task<void> clearLocalBakFile();
    // Lets the user pick a file; false when the picker was cancelled.
    QCoro::Task<bool> importBakFileToLocal();
    // Copies a ".bak" or ".bak.gz" file into the snapshot folder under its own name; other files
    // fail with "不支持导入该文件类型" and the name on the next line.
    QCoro::Task<bool> addBakFileToLocal(QString file);

    using Waiting = std::function<void(bool showing)>;
    using SaveFunction = std::function<QCoro::Task<void>(QString title, QString path, QString mime)>;
    QCoro::Task<void> deleteBakFile(BakFile file, Waiting waiting = {});
    // Restores the library from the snapshot (a remote one fetched into the cache first, within the
    // limits, and removed from there when the restore fails). While the restore runs, the file is
    // recorded for the account on the disk: a restore that never ended (the program killed) is found
    // at the next start.
    QCoro::Task<void> recover(BakFile file);
    // The snapshot of a restore into the current account that began and never ended.
    std::optional<BakFile> unfinishedRestore() const;
    // At start: offers to finish a restore that never ended ("继续恢复" restores the snapshot again,
    // adding only what the library lacks, behind `waiting`); declining forgets it. Answers whether a
    // restore ran and succeeded.
    QCoro::Task<bool> offerUnfinishedRestore(Waiting waiting);
    QCoro::Task<void> exportBakFile(BakFile file, Waiting waiting, SaveFunction save);

    // The cache file a remote snapshot is downloaded into; raises for a name that is not a plain
    // snapshot file name (separators, "..", not inside the cache folder).
    static QString cacheFileFor(const QString &name);

private:
    // Copies the new snapshot to the share when the settings ask for it; a failure is reported as
    // an upload failure, never as a failed snapshot.
    QCoro::Task<void> uploadNewSnapshot(QString file, bool isManual);
    QCoro::Task<void> uploadWebDav(QString file, WebdavConfig config);
    static void unableUploadWebDav(const QString &reason);
    // The prunes run on by themselves and may outlive this object: after their first pause they
    // touch only what they hold.
    QCoro::Task<void> cleanup();
    QCoro::Task<void> cleanupLocal();
    QCoro::Task<void> cleanupRemote();
    static QCoro::Task<void> pruneRemote(
        std::shared_ptr<WebdavClient> client, SecretStore *secrets, WebdavLimits limits);
    static QCoro::Task<std::optional<WebdavConfig>> readWebdavConfig(SecretStore *secrets);
    static QCoro::Task<QList<BakFile>> listRemote(std::shared_ptr<WebdavClient> client);
    static std::shared_ptr<WebdavClient> makeClient(const WebdavConfig &config, const WebdavLimits &limits);
    QCoro::Task<std::shared_ptr<WebdavClient>> buildWebdavClient(
        std::optional<WebdavConfig> config = std::nullopt);
    QCoro::Task<QString> downloadToCache(BakFile file);

    AppNetwork *_network;
    SecretStore *_secrets;
    WebdavLimits _limits;
    std::shared_ptr<WebdavClient> _client;
};
