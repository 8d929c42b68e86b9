#pragma once

#include "module/sync/cloud/dat_downloader.h"
#include "module/sync/cloud/zone_qq.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AttrMark;
class StorageHttp;

// The folders of one user's sync files: `document/<uid>` in the data folder with "dat" (change
// files), "attr" (attribute files by cid and mask), "diff" (diff bases), "conflict" (the other
// side's values by cid and mask), "cache" (decoder scratch), "commit" (the package whose commit is in
// doubt, kept as it was uploaded), the trash log "trash" and the list "repair" of documents whose
// values could not be rebuilt from a package; and the scratch folder "conflict" in the program's
// cache folder. Paths are joined with "/". Every cid and
// file name is checked before it becomes part of a path, so nothing is written or deleted outside
// the user's folders.
//
// It also moves change files to and from object storage: the zone "qq" of the current user (made on
// first use, dropped when the user changes), through its own HTTP client on the worker thread.
class DocumentResourceManager
{
public:
    // (total bytes, bytes done).
    using Progress = std::function<void(qint64 total, qint64 done)>;

    // A copy knows the same folders and shares the transfer state (HTTP client, credentials, zone).
    DocumentResourceManager();

    static constexpr QChar separator = u'/';

    // The data folder (parent of "document") and the program's cache folder; set once.
    void setRoot(const QString &dataDir, const QString &cacheDir);
    bool hasRoot() const { return !_dataDir.isEmpty(); }

    // Rebuilds the paths for the user; for a user above 0 creates dat, attr, diff and conflict.
    void build(std::int64_t userId);
    std::int64_t userId() const { return _userId; }

    QString documentPath() const;
    QString docDatPath() const;
    QString docAttrPath() const;
    QString docDiffPath() const;
    QString docConflictPath() const;
    QString docCachePath() const;
    QString docCommitPath() const;
    QString makeDatFile(const QString &name) const;
    QString obtainTrashFile() const;
    QString obtainRepairFile() const;

    // attr/<cid>, attr/<cid>/<mask>, attr/<cid>/<mask>/<name>: the cid and name are checked.
    QString attrFolder(const QString &cid) const;
    QString attrMaskFolder(const QString &cid, std::int64_t mask) const;
    QString attrFile(const QString &cid, std::int64_t mask, const QString &name) const;
    // conflict/<cid>, conflict/<cid>/<mask>.
    QString conflictFolder(const QString &cid) const;
    QString conflictFile(const QString &cid, std::int64_t mask) const;
    // <cache folder>/conflict/<cid>: files extracted from the other side's values.
    QString conflictCacheFolder(const QString &cid) const;

    // Deletes attr/<cid>/<mask> with its content, when it exists.
    void removeAttrFile(const QString &cid, const AttrMark &mark) const;
    // Deletes attr/<cid> with its content, when it exists.
    void removeAttrFolder(const QString &cid) const;
    // True when `path` names a file inside the attribute folder (after resolving "." and "..").
    bool isInAttrFolder(const QString &path) const;
    // True when `path` names a file inside `folder` (after resolving "." and "..").
    static bool isInside(const QString &path, const QString &folder);

    // The parts joined with the separator.
    static QString join(std::initializer_list<QString> parts);

    // Where the zone's credentials come from (the sync service's token call through the UI thread
    // unless set), which sequence may replace a stored object, and whether transfers are logged.
    void setCredentialSource(ZoneQq::CredentialSource source);
    void setAllowOverwrite(std::function<std::optional<std::int64_t>()> allowed);
    void setDebug(std::function<bool()> debug);

    // The current user's zone "qq".
    std::shared_ptr<ZoneQq> zoneQq();
    // Uploads the change file as the object of the sequence and returns its key; only the zone "qq"
    // exists ("不支持存储区:<zone>" for another).
    QCoro::Task<QString> upload(QString zone, std::int64_t sequence, QString file, Progress progress);
    // Fetches the packages into the folder "dat" (or `folder`); the files come back in list order.
    QCoro::Task<QStringList> download(
        std::vector<DatResource> resources, Progress progress, QString folder = QString());
    // Transfers at once for download (0: twice the processors, at least 10).
    void setDownloadMaximum(int maximum);

private:
    void requireRoot() const;

    struct Transfers;
    std::shared_ptr<Transfers> _transfers;

    QString _dataDir;
    QString _cacheDir;
    std::int64_t _userId = 0;
};
