/*
 * Makes, uploads, lists, prunes, restores, imports and exports the snapshot files of the library.
 * snapshot() is the main path: it claims a free name, has the sync manager write the file, records
 * which change it covers, then uploads it and thins out old files as the settings ask. Remote work
 * shares one cached WebdavClient until the configuration changes; the address lives in the
 * key-value store, the password in the secret store. Disk work goes to a background thread with
 * copies of what it needs, while shared state stays on the UI thread. A restore leaves a mark in
 * the key-value store, from which a later start can offer it again.
 */
#include "module/write/snapshot/writer_snapshot.h"

#include "module/account/master.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/snapshot_keys.h"
#include "module/write/snapshot/webdav_client.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/app_network.h"
#include "tool/key/constants.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"
#include "tool/storage/file_select.h"
#include "tool/storage/file_share.h"
#include "tool/storage/file_utils.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace {

const QString backupLink = QStringLiteral("zerapond://data_backup");

// The snapshot paths being written now, so that two snapshots of one second get different names.
// Touched on the UI thread only.
QSet<QString> &pathsInWriting()
{
    static QSet<QString> paths;
    static const GlobalSlate::Member joined("WriterSnapshot.pathsInWriting", [] { paths.clear(); });
    return paths;
}

// Whether the upload-failure prompt is open. UI thread only.
bool &uploadPromptOpen()
{
    static bool open = false;
    static const GlobalSlate::Member joined("WriterSnapshot.uploadPromptOpen", [] { open = false; });
    return open;
}

// The caller's waiting indicator, shown for the life of the object (also when a step fails).
class ShownWhile
{
public:
    // An empty function is allowed and shows nothing.
    explicit ShownWhile(WriterSnapshot::Waiting waiting)
        : _waiting(std::move(waiting))
    {
        if (_waiting)
            _waiting(true);
    }
    ~ShownWhile()
    {
        if (_waiting)
            _waiting(false);
    }
    // A copy's destructor would switch the indicator off a second time, possibly while the
    // original still needs it.
    ShownWhile(const ShownWhile &) = delete;
    ShownWhile &operator=(const ShownWhile &) = delete;

private:
    WriterSnapshot::Waiting _waiting;
};

void logFailure(const QString &where, const QString &error)
{
    CommonLog::logError(where + QStringLiteral(":") + error);
}

// Holds the three fields recover() works with; unfinishedRestore() reads them back under the same
// keys, so change both together.
QString restoringJson(const BakFile &file)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), file.name);
    object.insert(QStringLiteral("filepath"), file.filepath);
    object.insert(QStringLiteral("isLocal"), file.isLocal);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Pruning relies on this order: it deletes what lies beyond the first keepCount entries. Files
// with equal times keep the order they were listed in.
void sortNewestFirst(QList<BakFile> &files)
{
    std::stable_sort(files.begin(), files.end(),
        [](const BakFile &a, const BakFile &b) { return a.modifyTime > b.modifyTime; });
}

// Reads the disk, so callers run it in the background. A missing folder gives an empty list, not
// an error, and files with other endings are left out, which also keeps them from being pruned or
// cleared.
QList<BakFile> listLocal(const QString &folder)
{
    QList<BakFile> files;
    QDir dir(folder);
    if (!dir.exists())
        return files;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (!BakFile::isBakName(info.fileName()))
            continue;
        files.append(BakFile {info.fileName(), FileUtils::parseFileSize(info.size()), info.absoluteFilePath(),
            info.lastModified(), true});
    }
    sortNewestFirst(files);
    return files;
}

// The first of name, name_2, name_3 … that no file of the folder and no snapshot being written has.
QString freeName(const QString &folder, const QString &name, const QSet<QString> &taken)
{
    // A name counts as used when its .bak or its .bak.gz exists. With "a.bak.gz" on the disk and
    // "a_2.bak" being written, "a" gives "a_3". The paths in `taken` have to be built from the
    // same folder text as here, as they are compared as strings.
    QDir dir(folder);
    for (int counter = 1;; ++counter) {
        const QString candidate = counter == 1 ? name : name + QStringLiteral("_%1").arg(counter);
        const QString path = dir.filePath(candidate + QStringLiteral(".bak"));
        if (!taken.contains(path) && !QFileInfo::exists(path)
            && !QFileInfo::exists(path + QStringLiteral(".gz")))
            return candidate;
    }
}

} // namespace

// Case matters: "a.BAK" is not a snapshot name.
bool BakFile::isBakName(const QString &name)
{
    return name.endsWith(QStringLiteral(".bak")) || name.endsWith(QStringLiteral(".bak.gz"));
}

QString WriterSnapshot::remoteFolder()
{
    return QStringLiteral("/墨岚创作");
}

// Null picks the program's own network and secret store. Neither is owned here, so whatever is
// passed in must outlive this object and its detached work.
WriterSnapshot::WriterSnapshot(AppNetwork *network, SecretStore *secrets, WebdavLimits limits)
    : _network(network ? network : &AppNetwork::network())
    , _secrets(secrets ? secrets : &SecretStore::instance())
    , _limits(limits)
{ }

WriterSnapshot::~WriterSnapshot() = default;

// Answers the written file's path. Failures while naming or writing reach the caller; a failed
// upload does not, as uploadNewSnapshot() reports it itself, and pruning runs detached.
QCoro::Task<QString> WriterSnapshot::snapshot(bool isManual, std::optional<QString> name)
{
    const QString folder = getSnapshotDir();
    std::optional<QString> cleaned = FileUtils::filenameSafety(name);
    // A name with nothing left after cleaning counts as none given, and the dated default is used.
    if (cleaned && cleaned->isEmpty())
        cleaned.reset();
    const QString wanted = cleaned
        ? *cleaned
        : QDateTime::currentDateTime().toString(QStringLiteral("墨岚快照_yyyy年MM月dd日HH时mm分ss秒"));
    // The folder is looked at off this thread; a name another snapshot took meanwhile is looked for again.
    QString fileName;
    QString target;
    for (;;) {
        // A copy, because the set belongs to the UI thread and the search runs on another.
        const QSet<QString> taken = pathsInWriting();
        auto naming = [folder, wanted, taken] { return freeName(folder, wanted, taken); };
        fileName = co_await runInBackground(std::move(naming));
        target = QDir(folder).filePath(fileName + QStringLiteral(".bak"));
        if (!pathsInWriting().contains(target))
            break;
    }
    // Nothing suspends between the check that ends the loop and this insert, so two snapshots
    // cannot claim one path. An await placed between them would break that.
    pathsInWriting().insert(target);
    QString path;
    try {
        auto writing = syncManager().snapshot(folder, fileName);
        path = co_await std::move(writing);
    } catch (...) {
        // The claim has to go on failure too, or this name would count as taken for the rest of
        // the run.
        pathsInWriting().remove(target);
        throw;
    }
    pathsInWriting().remove(target);

    const qint64 uid = Master::uid();
    // Records the time of the last change as the one covered; the automatic trigger measures its
    // interval from it, after manual snapshots as well. 0 stands for no recorded change. It is
    // stored detached: the file exists already, and a failed write here should not fail the
    // snapshot.
    const qint64 trigger = kv().readInt(Constants::keySnapshotTrigger(uid), 0);
    detachLogged(
        kv().setInt(Constants::keySnapshotExecute(uid), trigger), QStringLiteral("snapshot.execute"));

    if (hasWebdavConfig()) {
        auto uploading = uploadNewSnapshot(path, isManual);
        co_await std::move(uploading);
    }
    // Comes after the upload, so that the new file is in the remote listing when the surplus is
    // counted.
    if (isKeepRecent())
        detachLogged(cleanup(), QStringLiteral("snapshot._cleanup"));
    co_return path;
}

// Reports failures through unableUploadWebDav() instead of throwing, because the local snapshot
// has succeeded by now.
QCoro::Task<void> WriterSnapshot::uploadNewSnapshot(QString file, bool isManual)
{
    try {
        // A manual snapshot is uploaded on any connection. An automatic one under the Wi-Fi
        // setting goes out on Wi-Fi alone; any other result skips the upload without a message.
        bool upload = isManual || !isWebDavOnlyWifi();
        if (!upload) {
            auto asking = _network->networkStatus();
            const NetworkStatus status = co_await std::move(asking);
            upload = status.result == ConnectivityResult::wifi;
        }
        if (!upload)
            co_return;
        auto reading = getWebdavConfig();
        const std::optional<WebdavConfig> config = co_await std::move(reading);
        // hasWebdavConfig() looks at the key alone, so a stored record that cannot be parsed ends
        // here quietly.
        if (!config)
            co_return;
        auto uploading = uploadWebDav(file, *config);
        co_await std::move(uploading);
    } catch (const AppException &error) {
        unableUploadWebDav(error.message());
    } catch (const std::exception &error) {
        unableUploadWebDav(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> WriterSnapshot::uploadWebDav(QString file, WebdavConfig config)
{
    auto checking = _network->isDisconnected();
    const bool offline = co_await std::move(checking);
    // Being offline gets a passing notice, not the prompt that asks for a new configuration.
    if (offline) {
        Toasts::showInfo(QStringLiteral("当前网络不可用，墨岚快照无法上传到网盘"));
        co_return;
    }
    try {
        auto building = buildWebdavClient(config);
        const std::shared_ptr<WebdavClient> client = co_await std::move(building);
        // A wrong address or login shows up on this small request, before a folder is made or the
        // file is sent.
        auto pinging = client->ping();
        co_await std::move(pinging);
        auto uploading = client->upload(file, remoteFolder() + QLatin1Char('/') + QFileInfo(file).fileName());
        co_await std::move(uploading);
    } catch (const AppException &error) {
        unableUploadWebDav(error.message());
    }
}

void WriterSnapshot::unableUploadWebDav(const QString &reason)
{
    // Logged for each failure, even when no prompt follows because one is open or the program has
    // no lifecycle object yet.
    logFailure(QStringLiteral("_unableUploadWebDav"), reason);
    if (uploadPromptOpen() || !appLifecycle())
        return;
    // Set before the prompt starts, so a second failure arriving meanwhile is just logged.
    uploadPromptOpen() = true;
    // The text comes in as a parameter and not as a capture: parameters are kept in the
    // coroutine's frame, while captures would vanish with the lambda object when this function
    // returns.
    auto prompt = [](QString text) -> QCoro::Task<void> {
        try {
            auto asking = appLifecycle()->showPromptSafe(QStringLiteral("网盘上传失败"), text, false);
            const bool go = co_await std::move(asking);
            if (go)
                Routes::openLink(backupLink);
        } catch (...) {
            // Without this reset a prompt that threw would block later ones for the rest of the
            // run.
            uploadPromptOpen() = false;
            throw;
        }
        uploadPromptOpen() = false;
    };
    detachLogged(
        prompt(QStringLiteral("墨岚快照无法上传到网盘，请重新进行网盘WebDav配置。\n失败原因：") + reason),
        QStringLiteral("WriterSnapshot._unableUploadWebDav"));
}

// Starts both prunings and returns before they finish, so awaiting this does not mean the files
// are gone. They are separate tasks: a share that fails does not hold up the local folder.
QCoro::Task<void> WriterSnapshot::cleanup()
{
    detachLogged(cleanupLocal(), QStringLiteral("WriterSnapshot._cleanup.local"));
    if (hasWebdavConfig())
        detachLogged(cleanupRemote(), QStringLiteral("WriterSnapshot._cleanup.remote"));
    co_return;
}

QCoro::Task<void> WriterSnapshot::cleanupLocal()
{
    const QString folder = getSnapshotDir();
    auto job = [folder] {
        const QList<BakFile> files = listLocal(folder);
        // The list is newest first, so the first keepCount files stay: with keepCount + 2 files
        // the two oldest go. A file that cannot be deleted is logged and the rest still follow.
        for (qsizetype i = keepCount; i < files.size(); ++i) {
            if (!QFile::remove(files.at(i).filepath))
                CommonLog::logWarn(QStringLiteral("_cleanup: cannot delete ") + files.at(i).name);
        }
    };
    co_await runInBackground(std::move(job));
}

// Hands over the client, secret store and limits as arguments, since the detached run may outlast
// this object.
QCoro::Task<void> WriterSnapshot::cleanupRemote()
{
    return pruneRemote(_client, _secrets, _limits);
}

QCoro::Task<void> WriterSnapshot::pruneRemote(
    std::shared_ptr<WebdavClient> client, SecretStore *secrets, WebdavLimits limits)
{
    // A client made here serves this run alone and is not cached. Without a readable configuration
    // there is nothing to prune.
    if (!client) {
        auto reading = readWebdavConfig(secrets);
        const std::optional<WebdavConfig> config = co_await std::move(reading);
        if (!config)
            co_return;
        client = makeClient(*config, limits);
    }
    auto listing = listRemote(client);
    const QList<BakFile> files = co_await std::move(listing);
    // Removes one file at a time. The first failure ends the loop and goes to the detached task's
    // log; files left over are met again at the next cleanup.
    for (qsizetype i = keepCount; i < files.size(); ++i) {
        auto removing = client->remove(remoteFolder() + QLatin1Char('/') + files.at(i).name);
        co_await std::move(removing);
    }
}

DirLocation WriterSnapshot::getSnapshotLocation()
{
    const std::optional<DirLocation> stored
        = DirLocation::fromJson(kv().readString(snapshot_keys::snapshotLocation(), QString()));
    // A missing or unreadable record falls through to the default: a subfolder of the documents
    // folder, or of the data folder when there is none.
    if (stored)
        return *stored;
    const QString base = storage().documentDir().value_or(storage().dataDir());
    const QString path = QDir(base).filePath(QStringLiteral("快照"));
    DirLocation location {QDir::toNativeSeparators(path), QDir::toNativeSeparators(path)};
    // Creates and stores the default in the background, so the location returned may not exist on
    // the disk yet; listLocal() copes with that.
    detachLogged(setSnapshotLocation(location), QStringLiteral("WriterSnapshot.setSnapshotLocation"));
    return location;
}

QCoro::Task<void> WriterSnapshot::setSnapshotLocation(DirLocation location)
{
    const QString path = location.dirPath;
    auto job = [path] {
        if (!QDir().mkpath(path))
            throw AppException(QStringLiteral("无法创建文件夹：") + path);
    };
    // The folder is made before the location is stored: when it cannot be created, the exception
    // leaves the previous location in force.
    co_await runInBackground(std::move(job));
    auto storing = kv().setString(snapshot_keys::snapshotLocation(), location.toJson());
    co_await std::move(storing);
}

QCoro::Task<QList<BakFile>> WriterSnapshot::getBakFilesFromLocal()
{
    const QString folder = getSnapshotDir();
    auto job = [folder] { return listLocal(folder); };
    try {
        auto listing = runInBackground(std::move(job));
        QList<BakFile> files = co_await std::move(listing);
        co_return files;
    } catch (const AppException &error) {
        logFailure(QStringLiteral("getBakFilesFromLocal"), error.message());
        throw;
    }
}

// Logs failures of building the client only; listRemote() logs its own, and catching them here
// would write them twice.
QCoro::Task<QList<BakFile>> WriterSnapshot::getBakFilesFromWebdav()
{
    std::shared_ptr<WebdavClient> client;
    try {
        auto building = buildWebdavClient();
        client = co_await std::move(building);
    } catch (const AppException &error) {
        logFailure(QStringLiteral("getBakFilesFromWebdav"), error.message());
        throw;
    }
    auto listing = listRemote(client);
    QList<BakFile> files = co_await std::move(listing);
    co_return files;
}

// Answers the share's snapshots newest first, as pruneRemote() requires. Subfolders and files with
// other endings are left out.
QCoro::Task<QList<BakFile>> WriterSnapshot::listRemote(std::shared_ptr<WebdavClient> client)
{
    QList<WebdavEntry> entries;
    try {
        auto listing = client->list(remoteFolder());
        entries = co_await std::move(listing);
    } catch (const WebdavException &error) {
        // A share that has no snapshot folder yet holds no snapshots.
        if (error.status() != 404) {
            logFailure(QStringLiteral("getBakFilesFromWebdav"), error.logText());
            throw;
        }
    } catch (const AppException &error) {
        logFailure(QStringLiteral("getBakFilesFromWebdav"), error.message());
        throw;
    }
    QList<BakFile> files;
    for (const WebdavEntry &entry : entries) {
        if (entry.isFolder || !BakFile::isBakName(entry.name))
            continue;
        try {
            // Called for its check, the path is not used: a name that could not be stored directly
            // in the cache folder is logged and skipped, while the rest of the listing goes on.
            cacheFileFor(entry.name);
        } catch (const AppException &error) {
            logFailure(QStringLiteral("getBakFilesFromWebdav"), error.message());
            continue;
        }
        // One file without a time fails the whole listing. It has no place in an order by age, and
        // pruning would otherwise decide on a guess which files are oldest.
        if (!entry.modified) {
            const QString message = QStringLiteral("快照文件缺少修改时间：") + entry.name;
            logFailure(QStringLiteral("getBakFilesFromWebdav"), message);
            throw AppException(message);
        }
        // The path is put together from the checked name, not taken from the server's entry.
        files.append(BakFile {entry.name, FileUtils::parseFileSize(entry.size),
            remoteFolder() + QLatin1Char('/') + entry.name, *entry.modified, false});
    }
    sortNewestFirst(files);
    co_return files;
}

// Counts subfolders too, unlike the list of snapshots. The walk stops as soon as the sum passes
// spaceLimit; a sum of exactly the limit is not large, and a missing folder adds up to 0.
QCoro::Task<bool> WriterSnapshot::checkSpaceUsageLarge()
{
    const QString folder = getSnapshotDir();
    auto job = [folder] {
        qint64 total = 0;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            if (!BakFile::isBakName(info.fileName()))
                continue;
            total += info.size();
            if (total > spaceLimit)
                return true;
        }
        return false;
    };
    const bool large = co_await runInBackground(std::move(job));
    co_return large;
}

bool WriterSnapshot::isKeepRecent() const
{
    return kv().readBool(snapshot_keys::keepRecent(), false);
}

// Switching on prunes at once, without waiting for the next snapshot. Switching off removes the
// key, which isKeepRecent() reads as false.
QCoro::Task<void> WriterSnapshot::setKeepRecent(bool keep)
{
    if (keep) {
        auto storing = kv().setBool(snapshot_keys::keepRecent(), true);
        co_await std::move(storing);
        auto pruning = cleanup();
        co_await std::move(pruning);
    } else {
        auto removing = kv().remove(snapshot_keys::keepRecent());
        co_await std::move(removing);
    }
}

AutoSnapshot WriterSnapshot::getAutoSnapshot() const
{
    return auto_snapshot::fromName(kv().readString(snapshot_keys::autoSnapshot(), QString()));
}

bool WriterSnapshot::isWebDavOnlyWifi() const
{
    return kv().readBool(snapshot_keys::webDavOnlyWifi(), false);
}

// Tells that a record is stored, not that it is valid; readWebdavConfig() may still answer none.
bool WriterSnapshot::hasWebdavConfig() const
{
    return kv().containsKey(snapshot_keys::webDavConfig());
}

QCoro::Task<std::optional<WebdavConfig>> WriterSnapshot::getWebdavConfig()
{
    return readWebdavConfig(_secrets);
}

QCoro::Task<std::optional<WebdavConfig>> WriterSnapshot::readWebdavConfig(SecretStore *secrets)
{
    const std::optional<QString> raw = kv().getString(snapshot_keys::webDavConfig());
    if (!raw)
        co_return std::nullopt;
    // Text that is not a JSON object gives an empty one, and the configuration counts as absent.
    QJsonObject object = QJsonDocument::fromJson(raw->toUtf8()).object();
    if (object.isEmpty())
        co_return std::nullopt;
    WebdavConfig config;
    config.hostname = object.value(QStringLiteral("hostname")).toString();
    config.username = object.value(QStringLiteral("username")).toString();
    // An older version kept the password here in clear, or inside the address: it moves into the
    // secret store.
    bool moving = object.contains(QStringLiteral("password"));
    // The key's presence decides, even with an empty value, so that the stored record loses the
    // key.
    if (moving) {
        config.password = object.value(QStringLiteral("password")).toString();
    } else {
        auto reading = secrets->read(snapshot_keys::webDavConfig());
        const std::optional<QString> password = co_await std::move(reading);
        // With no secret stored the password is empty and the configuration is still returned; the
        // login then fails at the server.
        config.password = password.value_or(QString());
    }
    const WebdavConfig cleaned = withoutUserInfo(config);
    // withoutUserInfo() returns an address without login data unchanged, so a difference means
    // that something was moved out of it.
    moving = moving || cleaned != config;
    if (moving) {
        // The secret is written before the clear text is removed. If this throws, the old record
        // is still whole and the next read tries the move again.
        auto keeping = secrets->write(snapshot_keys::webDavConfig(), cleaned.password);
        co_await std::move(keeping);
        object.remove(QStringLiteral("password"));
        object.insert(QStringLiteral("hostname"), cleaned.hostname);
        object.insert(QStringLiteral("username"), cleaned.username);
        auto storing = kv().setString(snapshot_keys::webDavConfig(),
            QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        co_await std::move(storing);
    }
    co_return cleaned;
}

// Takes a login out of the address. "u:p@host/dav" with empty fields gives user "u", password "p"
// and address "host/dav"; fields already filled in win over the address.
WebdavConfig WriterSnapshot::withoutUserInfo(WebdavConfig config)
{
    const QString address = config.hostname;
    const bool schemeless = !address.contains(QStringLiteral("://"));
    const QString http = QStringLiteral("http://");
    // The scheme is added for parsing, as "u:p@host" alone would have "u" read as a scheme. It is
    // taken off again at the end, so the author sees the address as typed.
    QUrl url(schemeless ? http + address : address, QUrl::TolerantMode);
    if (url.userInfo().isEmpty())
        return config;
    if (config.username.isEmpty())
        config.username = url.userName(QUrl::FullyDecoded);
    if (config.password.isEmpty())
        config.password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    config.hostname = url.toString();
    if (schemeless && config.hostname.startsWith(http))
        config.hostname.remove(0, http.size());
    return config;
}

// Without a configuration both the record and the secret are removed. Otherwise the secret goes
// first, so that the address is not stored when its password could not be.
QCoro::Task<void> WriterSnapshot::setWebdavConfig(std::optional<WebdavConfig> config)
{
    // A client of the old account must not serve the new one.
    _client.reset();
    if (config)
        config = withoutUserInfo(*config);
    if (!config) {
        auto removing = kv().remove(snapshot_keys::webDavConfig());
        co_await std::move(removing);
        auto forgetting = _secrets->remove(snapshot_keys::webDavConfig());
        co_await std::move(forgetting);
        co_return;
    }
    auto keeping = _secrets->write(snapshot_keys::webDavConfig(), config->password);
    co_await std::move(keeping);
    // No password key is written: its presence would make readWebdavConfig() treat the record as
    // one to be moved.
    QJsonObject object;
    object.insert(QStringLiteral("hostname"), config->hostname);
    object.insert(QStringLiteral("username"), config->username);
    auto storing = kv().setString(snapshot_keys::webDavConfig(),
        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    co_await std::move(storing);
}

// Tries the given data with a client of its own: neither the cached client nor the stored
// configuration changes. It returns when the root can be listed and otherwise throws one of three
// short messages, while the details go to the log.
QCoro::Task<void> WriterSnapshot::checkWebdavConfig(WebdavConfig config)
{
    auto checking = _network->isDisconnected();
    const bool offline = co_await std::move(checking);
    if (offline)
        throw AppException(QStringLiteral("当前网络不可用，请检查您的网络设置"));
    config = withoutUserInfo(std::move(config));
    QString failure;
    try {
        WebdavClient client(config.hostname, config.username, config.password, _limits);
        auto listing = client.list(QStringLiteral("/"));
        co_await std::move(listing);
        co_return;
    } catch (const WebdavException &error) {
        logFailure(QStringLiteral("setWebdavConfig"), error.logText());
        // An error status (a refused login), an address no request can be made of, or anything else
        // (a refused or broken connection, a time-out, a redirect to another server).
        if (error.status() >= 400)
            failure = QStringLiteral("账号验证失败");
        else if (error.badAddress())
            failure = QStringLiteral("WebDAV网址错误");
        else
            failure = QStringLiteral("配置错误");
    } catch (const AppException &error) {
        logFailure(QStringLiteral("setWebdavConfig"), error.message());
        failure = QStringLiteral("配置错误");
    }
    throw AppException(failure);
}

// Shared ownership lets a running transfer or pruning keep its client after setWebdavConfig() has
// dropped the cached one.
std::shared_ptr<WebdavClient> WriterSnapshot::makeClient(
    const WebdavConfig &config, const WebdavLimits &limits)
{
    return std::make_shared<WebdavClient>(config.hostname, config.username, config.password, limits);
}

QCoro::Task<std::shared_ptr<WebdavClient>> WriterSnapshot::buildWebdavClient(
    std::optional<WebdavConfig> config)
{
    // The cached client wins even when a configuration is passed in; the argument matters for the
    // first call after setWebdavConfig() has reset it.
    if (_client)
        co_return std::shared_ptr<WebdavClient>(_client);
    if (!config) {
        auto reading = getWebdavConfig();
        config = co_await std::move(reading);
    }
    if (!config)
        throw AppException(QStringLiteral("未配置Webdav信息"));
    _client = makeClient(*config, _limits);
    co_return std::shared_ptr<WebdavClient>(_client);
}

// Maps a snapshot's name to its file directly in the cache folder, or throws. Names can come from
// the server, so two checks apply: the name may hold no separator, colon or null character, and
// the resolved path's parent must be the cache folder itself. With cache "/c", "a.bak" gives
// "/c/a.bak"; "../a.bak" is refused.
QString WriterSnapshot::cacheFileFor(const QString &name)
{
    const bool plain = !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0))
        && !name.contains(QLatin1Char(':'));
    const QDir cache(storage().cacheDir());
    const QString path = QDir::cleanPath(cache.absoluteFilePath(name));
    if (!plain || QFileInfo(path).absolutePath() != QDir::cleanPath(cache.absolutePath()))
        throw AppException(QStringLiteral("快照文件名不合法：") + name);
    return path;
}

QCoro::Task<QString> WriterSnapshot::downloadToCache(BakFile file)
{
    // Checks the name before any request is sent. A cached file of the same name is replaced once
    // the download is complete.
    const QString local = cacheFileFor(file.name);
    auto building = buildWebdavClient();
    const std::shared_ptr<WebdavClient> client = co_await std::move(building);
    auto downloading = client->download(remoteFolder() + QLatin1Char('/') + file.name, local);
    co_await std::move(downloading);
    co_return local;
}

QCoro::Task<void> WriterSnapshot::recover(BakFile file)
{
    // Taken once at the start, so the same key is cleared at the end even if another account is
    // signed in by then.
    const QString mark = snapshot_keys::restoring(Master::uid());
    QString fetched;
    bool marked = false;
    // The failure is carried out of the handler because C++ allows no co_await inside a catch
    // block, and removing the mark has to be awaited.
    std::exception_ptr failure;
    try {
        QString path = file.filepath;
        if (file.isWebdav()) {
            // Set before the download starts, so a failure in any later step deletes the cached
            // file. For a local snapshot it stays empty, and the author's own file is not touched.
            fetched = cacheFileFor(file.name);
            auto downloading = downloadToCache(file);
            path = co_await std::move(downloading);
        } else if (!QFileInfo(path).isFile()) {
            throw AppException(QStringLiteral("快照文件不存在：") + file.name);
        }
        // On the disk before the library changes: a restore cut short (the program killed) leaves it
        // for the next start, which offers to finish the restore.
        auto marking = kv().setString(mark, restoringJson(file));
        marked = co_await std::move(marking);
        // Without the mark an interrupted restore would go unnoticed, so it is refused while the
        // library is still unchanged.
        if (!marked)
            throw AppException(QStringLiteral("无法记录恢复进度，快照未恢复"));
        auto restoring = syncManager().recover(path);
        co_await std::move(restoring);
    } catch (...) {
        failure = std::current_exception();
    }
    // What was fetched for a restore that failed goes; the record goes once the author is told how the
    // restore ended.
    if (failure && !fetched.isEmpty())
        QFile::remove(fetched);
    if (marked) {
        auto unmarking = kv().remove(mark);
        co_await std::move(unmarking);
    }
    if (!failure)
        co_return;
    // Thrown again so that an AppException can be logged on its way out; other exceptions pass to
    // the caller without this entry.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        logFailure(QStringLiteral("recover"), error.message());
        throw;
    }
}

std::optional<BakFile> WriterSnapshot::unfinishedRestore() const
{
    const std::optional<QString> stored = kv().getString(snapshot_keys::restoring(Master::uid()));
    if (!stored)
        return std::nullopt;
    // An unreadable record gives empty fields and counts as local. It is still offered, and
    // recover() then fails with its message that the file does not exist.
    const QJsonObject object = QJsonDocument::fromJson(stored->toUtf8()).object();
    BakFile file;
    file.name = object.value(QStringLiteral("name")).toString();
    file.filepath = object.value(QStringLiteral("filepath")).toString();
    file.isLocal = object.value(QStringLiteral("isLocal")).toBool(true);
    // A record that cannot be read still tells that a restore was cut short.
    if (file.name.isEmpty())
        file.name = QFileInfo(file.filepath).fileName();
    return file;
}

// Answers true only when a restore was accepted and completed; no record, a refusal and a failure
// all give false.
QCoro::Task<bool> WriterSnapshot::offerUnfinishedRestore(Waiting waiting)
{
    const std::optional<BakFile> file = unfinishedRestore();
    if (!file || !appLifecycle())
        co_return false;
    const QString mark = snapshot_keys::restoring(Master::uid());
    const QString text = QStringLiteral("上次恢复快照“%1”时，程序在恢复完成前退出了，书籍中可能缺少部分内容。"
                                        "是否继续恢复？已恢复的内容不会重复添加。\n"
                                        "选择暂不恢复，也可以稍后在快照列表中再次恢复该快照。")
                             .arg(file->name);
    auto asking = appLifecycle()->showConfirmSafe(QStringLiteral("快照恢复未完成"), text, false,
        QStringLiteral("暂不恢复"), QStringLiteral("继续恢复"));
    const bool go = co_await std::move(asking);
    QString failure;
    if (go) {
        // Lives for this block, so the indicator is gone before the closing message appears.
        const ShownWhile shown(waiting);
        try {
            auto restoring = recover(*file);
            co_await std::move(restoring);
        } catch (const AppException &error) {
            failure = error.message();
        }
    }
    // Declined, or ended in a way the author is told of: no longer to be offered.
    if (kv().containsKey(mark)) {
        // recover() clears the mark only after writing it anew. One that failed earlier, for
        // instance in the download, leaves the old mark, and it goes here just as after a refusal.
        auto forgetting = kv().remove(mark);
        co_await std::move(forgetting);
    }
    if (!go)
        co_return false;
    if (!failure.isEmpty()) {
        Toasts::showFail(failure);
        co_return false;
    }
    Toasts::showInfo(QStringLiteral("恢复成功"));
    co_return true;
}

QCoro::Task<void> WriterSnapshot::exportBakFile(BakFile file, Waiting waiting, SaveFunction save)
{
    try {
        QString path = file.filepath;
        if (file.isWebdav()) {
            // The scope ends with the download, so the indicator is off while the author chooses
            // where to save.
            const ShownWhile shown(waiting);
            auto downloading = downloadToCache(file);
            path = co_await std::move(downloading);
        }
        auto saving = save(QStringLiteral("导出快照文件"), path, QStringLiteral("application/bak"));
        co_await std::move(saving);
    } catch (const AppException &error) {
        logFailure(QStringLiteral("exportBakFile"), error.message());
        throw;
    }
}

QCoro::Task<void> WriterSnapshot::deleteBakFile(BakFile file, Waiting waiting)
{
    if (file.isLocal) {
        const QString path = file.filepath;
        auto job = [path] {
            // A file that is already gone counts as deleted.
            if (QFileInfo::exists(path) && !QFile::remove(path))
                throw AppException(QStringLiteral("无法删除文件：") + QFileInfo(path).fileName());
        };
        co_await runInBackground(std::move(job));
        co_return;
    }
    // Called for its exception: the name becomes part of the path to delete. An empty one would
    // address the snapshot folder itself, which the server would remove with all it holds.
    cacheFileFor(file.name);
    const ShownWhile shown(waiting);
    auto building = buildWebdavClient();
    const std::shared_ptr<WebdavClient> client = co_await std::move(building);
    auto removing = client->remove(remoteFolder() + QLatin1Char('/') + file.name);
    co_await std::move(removing);
}

QCoro::Task<bool> WriterSnapshot::importBakFileToLocal()
{
    // The picker goes by the last extension, so "gz" is needed for ".bak.gz". Other .gz files can
    // be picked too and are refused by addBakFileToLocal().
    auto picking = FileSelect::pick({QStringLiteral("bak"), QStringLiteral("gz")});
    const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
    // A cancelled choice answers false and is no error; of several files the first is taken.
    if (!picked || picked->isEmpty())
        co_return false;
    auto adding = addBakFileToLocal(picked->first().path);
    const bool added = co_await std::move(adding);
    co_return added;
}

QCoro::Task<bool> WriterSnapshot::addBakFileToLocal(QString file)
{
    const QString name = QFileInfo(file).fileName();
    if (!BakFile::isBakName(name))
        throw AppException(QStringLiteral("不支持导入该文件类型\n") + name);
    // An imported file never replaces a snapshot of the same name: it takes the next free one.
    const QString folder = getSnapshotDir();
    // The whole double ending is split off so that the counter lands before it: "a.bak.gz" beside
    // an existing "a.bak" becomes "a_2.bak.gz", not "a.bak_2.gz".
    const QString suffix
        = name.endsWith(QStringLiteral(".bak.gz")) ? QStringLiteral(".bak.gz") : QStringLiteral(".bak");
    const QString base = name.chopped(suffix.size());
    // Copied on the UI thread for the job, which also avoids the names of snapshots still being
    // written.
    const QSet<QString> taken = pathsInWriting();
    auto job = [file, folder, base, suffix, taken] {
        FileShare::copyInto(file, QDir(folder).filePath(freeName(folder, base, taken) + suffix));
    };
    co_await runInBackground(std::move(job));
    co_return true;
}

QCoro::Task<void> WriterSnapshot::clearLocalBakFile()
{
    // Only the snapshot files the list shows; other files of the folder are the author's.
    const QString folder = getSnapshotDir();
    auto job = [folder] {
        for (const BakFile &file : listLocal(folder)) {
            // The first file that cannot be deleted ends the run with an error; those deleted
            // before it stay deleted.
            if (!QFile::remove(file.filepath))
                throw AppException(QStringLiteral("无法删除文件：") + file.name);
        }
    };
    co_await runInBackground(std::move(job));
}
