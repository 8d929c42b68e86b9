/*
 * Builds the paths of a user's sync files from the data and cache folders, and runs the uploads
 * and downloads of change files. setRoot has to come first, because path building throws without
 * it; build then selects the user and creates the working folders. The path methods call one
 * another, so the checks of root and cid sit in the innermost ones and cover the paths built on
 * them. Copies share the transfer state through one pointer but carry their own folders and user
 * id.
 */
#include "module/sync/document_resource_manager.h"

#include "entity/sync/document/attr_mark.h"
#include "entity/sync/trash/document_path.h"
#include "module/sync/cloud/storage_http.h"
#include "module/sync/cloud/sync_service_tasks.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An existing folder counts as success, so build can run again for the same user.
void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw AppException(QStringLiteral("无法创建文件夹:") + path);
}

// A missing folder is no error. When the removal fails, part of the content may already be gone,
// because removeRecursively goes on past entries it cannot delete.
void removeFolder(const QString &path)
{
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        throw AppException(QStringLiteral("无法删除文件夹:") + path);
}

} // namespace

struct DocumentResourceManager::Transfers
{
    // The zone gets a raw pointer to this client, so it is declared before the zone and destroyed
    // after that member.
    StorageHttp http;
    // Held here and not in the zone, so the map outlives a zone that build drops.
    std::shared_ptr<QHash<QString, QString>> credentials = std::make_shared<QHash<QString, QString>>();
    std::shared_ptr<ZoneQq> zone;
    ZoneQq::CredentialSource credentialSource;
    std::function<std::optional<std::int64_t>()> allowOverwrite;
    int downloadMaximum = 0;
};

DocumentResourceManager::DocumentResourceManager()
    : _transfers(std::make_shared<Transfers>())
{ }

void DocumentResourceManager::setDebug(std::function<bool()> debug)
{
    _transfers->http.setDebug(std::move(debug));
}

// Read when zoneQq makes a zone: an existing zone keeps the source it was made with. The same
// holds for setAllowOverwrite.
void DocumentResourceManager::setCredentialSource(ZoneQq::CredentialSource source)
{
    _transfers->credentialSource = std::move(source);
}

void DocumentResourceManager::setAllowOverwrite(std::function<std::optional<std::int64_t>()> allowed)
{
    _transfers->allowOverwrite = std::move(allowed);
}

void DocumentResourceManager::setDownloadMaximum(int maximum)
{
    _transfers->downloadMaximum = maximum;
}

// Makes the zone on first use from the settings present at that moment and then returns the same
// one until build selects another user.
std::shared_ptr<ZoneQq> DocumentResourceManager::zoneQq()
{
    std::shared_ptr<ZoneQq> &zone = _transfers->zone;
    if (!zone) {
        ZoneQq::Setup setup;
        setup.userId = _userId;
        setup.http = &_transfers->http;
        setup.credentials = _transfers->credentials;
        setup.requestCredential = _transfers->credentialSource;
        if (!setup.requestCredential) {
            setup.requestCredential = []() -> QCoro::Task<QString> {
                auto asking = SyncServiceTasks::token(TokenParam {QStringLiteral("qq")});
                const TokenResult result = co_await std::move(asking);
                co_return result.credential;
            };
        }
        setup.cacheDir = _cacheDir;
        setup.allowOverwrite = _transfers->allowOverwrite;
        zone = std::make_shared<ZoneQq>(std::move(setup));
    }
    return zone;
}

QCoro::Task<QString> DocumentResourceManager::upload(
    QString zone, std::int64_t sequence, QString file, Progress progress)
{
    if (zone != QLatin1String("qq"))
        throw AppException(QStringLiteral("不支持存储区:") + zone);
    StorageHttp::Progress sent;
    // StorageHttp reports the bytes done first, Progress expects the total first: 3 of 10 bytes
    // arrive as (3, 10) and are passed on as (10, 3). Without a callback `sent` stays empty.
    if (progress)
        sent = [progress](qint64 done, qint64 total) { progress(total, done); };
    auto uploading = zoneQq()->upload(sequence, std::move(file), std::move(sent));
    QString key = co_await std::move(uploading);
    co_return key;
}

QCoro::Task<QStringList> DocumentResourceManager::download(
    std::vector<DatResource> resources, Progress progress, QString folder)
{
    DatDownloader::Setup setup;
    setup.http = &_transfers->http;
    // The callbacks capture `this`, so the manager must stay alive and in place until the download
    // has finished.
    setup.zoneQq = [this] { return zoneQq(); };
    if (folder.isEmpty()) {
        setup.makeDatFile = [this](const QString &name) { return makeDatFile(name); };
    } else {
        makeFolder(folder);
        setup.makeDatFile = [folder](const QString &name) {
            // makeDatFile checks the name itself; a caller's own folder bypasses it, so the check
            // is repeated here.
            DocumentPath::checkPlainName(name);
            return join({folder, name});
        };
    }
    setup.maximum = _transfers->downloadMaximum;
    auto fetching = DatDownloader::download(std::move(setup), std::move(resources), std::move(progress));
    QStringList files = co_await std::move(fetching);
    co_return files;
}

// A separator is added only once there is text before it: {"", "a"} gives "a", while an empty part
// in the middle, as in {"a", "", "b"}, gives "a//b".
QString DocumentResourceManager::join(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString &part : parts) {
        if (!out.isEmpty())
            out += separator;
        out += part;
    }
    return out;
}

void DocumentResourceManager::setRoot(const QString &dataDir, const QString &cacheDir)
{
    if (hasRoot())
        throw AppException(QStringLiteral("同步文件夹已设置"));
    if (dataDir.isEmpty() || cacheDir.isEmpty())
        throw AppException(QStringLiteral("同步文件夹不能为空"));
    // cleanPath drops a trailing slash, so join does not double the separator after the root.
    _dataDir = QDir::cleanPath(QDir::fromNativeSeparators(dataDir));
    _cacheDir = QDir::cleanPath(QDir::fromNativeSeparators(cacheDir));
}

void DocumentResourceManager::requireRoot() const
{
    if (!hasRoot())
        throw AppException(QStringLiteral("同步文件夹尚未设置"));
}

void DocumentResourceManager::build(std::int64_t userId)
{
    _userId = userId;
    // A zone is bound to the user id it was made with. Rebuilding for the same user keeps it.
    if (_transfers->zone && _transfers->zone->userId() != userId)
        _transfers->zone.reset();
    // Without a user or a root only the id is recorded. A root set later creates no folders until
    // build runs again.
    if (userId <= 0 || !hasRoot())
        return;
    for (const QString &folder : {docDatPath(), docAttrPath(), docDiffPath(), docConflictPath()})
        makeFolder(folder);
}

// The root check here covers each path that starts from this one.
QString DocumentResourceManager::documentPath() const
{
    requireRoot();
    return join({_dataDir, QStringLiteral("document"), QString::number(_userId)});
}

QString DocumentResourceManager::docDatPath() const
{
    return join({documentPath(), QStringLiteral("dat")});
}

QString DocumentResourceManager::docAttrPath() const
{
    return join({documentPath(), QStringLiteral("attr")});
}

QString DocumentResourceManager::docDiffPath() const
{
    return join({documentPath(), QStringLiteral("diff")});
}

QString DocumentResourceManager::docConflictPath() const
{
    return join({documentPath(), QStringLiteral("conflict")});
}

QString DocumentResourceManager::docCachePath() const
{
    return join({documentPath(), QStringLiteral("cache")});
}

QString DocumentResourceManager::docCommitPath() const
{
    return join({documentPath(), QStringLiteral("commit")});
}

QString DocumentResourceManager::makeDatFile(const QString &name) const
{
    DocumentPath::checkPlainName(name);
    return join({docDatPath(), name});
}

QString DocumentResourceManager::obtainTrashFile() const
{
    return join({documentPath(), QStringLiteral("trash")});
}

QString DocumentResourceManager::obtainRepairFile() const
{
    return join({documentPath(), QStringLiteral("repair")});
}

QString DocumentResourceManager::attrFolder(const QString &cid) const
{
    DocumentPath::checkCid(cid);
    return join({docAttrPath(), cid});
}

// The mask is written in decimal, so mask 4 gives attr/<cid>/4.
QString DocumentResourceManager::attrMaskFolder(const QString &cid, std::int64_t mask) const
{
    return join({attrFolder(cid), QString::number(mask)});
}

QString DocumentResourceManager::attrFile(const QString &cid, std::int64_t mask, const QString &name) const
{
    DocumentPath::checkPlainName(name);
    return join({attrMaskFolder(cid, mask), name});
}

QString DocumentResourceManager::conflictFolder(const QString &cid) const
{
    DocumentPath::checkCid(cid);
    return join({docConflictPath(), cid});
}

// Unlike an attribute file, which lies in a folder named by the mask, the value here is a file
// whose name is the mask.
QString DocumentResourceManager::conflictFile(const QString &cid, std::int64_t mask) const
{
    return join({conflictFolder(cid), QString::number(mask)});
}

// Starts from the cache folder and not from documentPath, so it has to check the root itself.
QString DocumentResourceManager::conflictCacheFolder(const QString &cid) const
{
    requireRoot();
    DocumentPath::checkCid(cid);
    return join({_cacheDir, QStringLiteral("conflict"), cid});
}

void DocumentResourceManager::removeAttrFile(const QString &cid, const AttrMark &mark) const
{
    removeFolder(attrMaskFolder(cid, mark.mask()));
}

void DocumentResourceManager::removeAttrFolder(const QString &cid) const
{
    removeFolder(attrFolder(cid));
}

// Compares the cleaned absolute paths as text first, then the real paths with links resolved.
bool DocumentResourceManager::isInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString cleanFolder
        = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    // The added separator keeps a sibling out: with the folder "/u/attr", "/u/attr2/x" is not
    // inside. The folder itself is not inside either.
    if (!cleanPath.startsWith(cleanFolder + separator))
        return false;
    // A link inside the folder may still lead out of it.
    const QString realFolder = QFileInfo(cleanFolder).canonicalFilePath();
    const QString realPath = QFileInfo(cleanPath).canonicalFilePath();
    // canonicalFilePath is empty for something that does not exist, so for a file still to be
    // created the comparison of the text decides.
    if (realFolder.isEmpty() || realPath.isEmpty())
        return true;
    return realPath.startsWith(realFolder + separator);
}

bool DocumentResourceManager::isInAttrFolder(const QString &path) const
{
    return isInside(path, docAttrPath());
}
