#include "module/sync/document_resource_manager.h"

#include "module/sync/document/attr_mark.h"
#include "module/sync/trash/document_path.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw AppException(QStringLiteral("无法创建文件夹:") + path);
}

void removeFolder(const QString &path)
{
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        throw AppException(QStringLiteral("无法删除文件夹:") + path);
}

} // namespace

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
    if (userId <= 0 || !hasRoot())
        return;
    for (const QString &folder : {docDatPath(), docAttrPath(), docDiffPath(), docConflictPath()})
        makeFolder(folder);
}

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

QString DocumentResourceManager::makeDatFile(const QString &name) const
{
    DocumentPath::checkPlainName(name);
    return join({docDatPath(), name});
}

QString DocumentResourceManager::obtainTrashFile() const
{
    return join({documentPath(), QStringLiteral("trash")});
}

QString DocumentResourceManager::attrFolder(const QString &cid) const
{
    DocumentPath::checkCid(cid);
    return join({docAttrPath(), cid});
}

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

QString DocumentResourceManager::conflictFile(const QString &cid, std::int64_t mask) const
{
    return join({conflictFolder(cid), QString::number(mask)});
}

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

bool DocumentResourceManager::isInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString cleanFolder
        = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    if (!cleanPath.startsWith(cleanFolder + separator))
        return false;
    // A link inside the folder may still lead out of it.
    const QString realFolder = QFileInfo(cleanFolder).canonicalFilePath();
    const QString realPath = QFileInfo(cleanPath).canonicalFilePath();
    if (realFolder.isEmpty() || realPath.isEmpty())
        return true;
    return realPath.startsWith(realFolder + separator);
}

bool DocumentResourceManager::isInAttrFolder(const QString &path) const
{
    return isInside(path, docAttrPath());
}
