/*
 * Keeps file values on disk in step with a row write that may still fail. Staging copies the given
 * file into the attribute's folder and records what to do; commit then removes superseded files
 * and renames the copies, while discard deletes the copies. Both end by emptying the list, which
 * the destructor's discard relies on.
 */
#include "module/sync/attr_file_stages.h"

#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

QString AttrFileStages::stage(
    const QString &cid, const AttrMarkPtr &mark, const QString &source, const QString &target)
{
    // The copy lies in the target's own folder, so the later rename stays within one file system.
    const QString staged = QFileInfo(target).path() + DocumentResourceManager::separator + QStringLiteral(".")
        + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".stage");
    copyFile(source, staged);
    // A new name is put in place at once: the rows written next never name a file that is not there.
    if (!QFileInfo::exists(target)) {
        replaceFile(staged, target);
        // Equal staged and target paths mark a copy already in place: commit skips its rename, and
        // discard deletes it.
        _stages.append(Stage {cid, mark, target, target, source});
        return target;
    }
    _stages.append(Stage {cid, mark, staged, target, source});
    return staged;
}

void AttrFileStages::clear(const QString &cid, const AttrMarkPtr &mark)
{
    _stages.append(Stage {cid, mark, {}, {}, {}});
}

void AttrFileStages::commit()
{
    for (const Stage &stage : std::as_const(_stages)) {
        if (stage.staged.isEmpty()) {
            _resources.removeAttrFile(stage.cid, *stage.mark);
            continue;
        }
        const QDir folder(QFileInfo(stage.target).path());
        // Hidden entries are listed too, since staged copies left in the folder begin with a dot.
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = entry.absoluteFilePath();
            if (sameFile(path, stage.staged) || sameFile(path, stage.source) || sameFile(path, stage.target))
                continue;
            removeFile(path);
        }
        // The stored file is replaced in one step: its name never stands empty.
        if (stage.staged != stage.target)
            replaceFile(stage.staged, stage.target);
    }
    // Without this the destructor's discard would delete new files that were just put in place
    // under their target names.
    _stages.clear();
}

void AttrFileStages::discard()
{
    for (const Stage &stage : std::as_const(_stages)) {
        if (!stage.staged.isEmpty())
            QFile::remove(stage.staged);
    }
    _stages.clear();
}

void AttrFileStages::copyFile(const QString &source, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).path()))
        throw AppException(QStringLiteral("无法创建文件夹:") + QFileInfo(target).path());
    if (!QFile::copy(source, target))
        throw AppException(QStringLiteral("无法复制文件:") + source);
}

void AttrFileStages::replaceFile(const QString &from, const QString &to)
{
    std::error_code failed;
    // Unlike QFile::rename, this replaces an existing file.
    std::filesystem::rename(
        std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), failed);
    if (failed)
        throw AppException(QStringLiteral("无法保存文件:") + to);
}

void AttrFileStages::removeFile(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw AppException(QStringLiteral("无法删除文件:") + path);
}

bool AttrFileStages::sameFile(const QString &a, const QString &b)
{
    // The canonical path is empty for a file that does not exist, so two missing paths do not
    // count as the same.
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}
