#include "entity/sync/trash/diff_base_file.h"

#include "entity/sync/codec/string_codec.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/trash/document_path.h"
#include "entity/sync/trash/folder_handle.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const QString stageFolderName = QStringLiteral("stage");

[[noreturn]] void fileError(const QString &what, const QString &path, const QString &reason)
{
    throw DocSyncException(SyncErrorCode::operateError, QStringLiteral("%1 %2: %3").arg(what, path, reason));
}

// `<cid>/<mask>`, the base copy's name in the diff folder.
QString joinedBaseName(QStringView cid, QStringView mask)
{
    QString name = cid.toString();
    name += u'/';
    name += mask;
    return name;
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Shares of the staged copies that one thread moves, at most so many threads. Renames between two
// folders wait for one lock of the whole file system: for 1,000 copies one thread takes about 25 ms,
// two about 17 ms and four about 11 ms, for a fifth more CPU than one. The author waits on the wall
// time, so four.
constexpr qsizetype movesPerThread = 128;
constexpr qsizetype maxMoveThreads = 4;

struct MoveFailure
{
    QString what;
    QString path;
    QString reason;
};

struct StagedMove
{
    QString staged;
    QString cid;
    QString mask;
    std::optional<MoveFailure> failure;
};

// Puts one staged copy in place of its base copy; false (with the failure noted) when it cannot.
// Both folders are held open: no walk of their paths per copy.
bool moveStagedCopy(const FolderHandle &diff, const FolderHandle &stage, StagedMove &move)
{
    const QString target = joinedBaseName(move.cid, move.mask);
    const QString staged = move.cid + u'.' + move.mask;
    // The old copy goes first: a rename over an existing file makes the file system write the
    // new one out at once, which for a package of thousands of documents takes long (1,000
    // chapters: about 1.8 s instead of 0.3 s for the whole apply). A copy lost to a crash in
    // between is asked for whole by the next patch.
    std::error_code error = diff.remove(target);
    if (!error)
        error = stage.move(staged, diff, target);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        // The document's folder is made when its first copy arrives. A file or a link standing in
        // its place (left by damage) holds no copy and would refuse every copy of the document for
        // good: it gives way to the folder (another thread may have made it already).
        error = diff.makeFolder(move.cid);
        if (error) {
            move.failure = MoveFailure {QStringLiteral("无法创建目录"), diff.pathOf(move.cid),
                QString::fromStdString(error.message())};
            return false;
        }
        error = stage.move(staged, diff, target);
    }
    if (error) {
        move.failure = MoveFailure {
            QStringLiteral("无法提交差量副本"), move.staged, QString::fromStdString(error.message())};
        return false;
    }
    return true;
}

// The same, run on helper threads too: nothing may leave it as an exception.
bool moveStaged(const FolderHandle &diff, const FolderHandle &stage, StagedMove &move) noexcept
{
    try {
        return moveStagedCopy(diff, stage, move);
    } catch (const AppException &error) {
        move.failure = MoveFailure {QStringLiteral("无法提交差量副本"), move.staged, error.message()};
    } catch (const std::exception &error) {
        move.failure = MoveFailure {
            QStringLiteral("无法提交差量副本"), move.staged, QString::fromLocal8Bit(error.what())};
    }
    return false;
}

} // namespace

QString DiffBaseFile::basePath(const QString &diffDir, const QString &cid, std::int64_t mask)
{
    return DocumentPath::join({diffDir, baseName(cid, mask)});
}

QString DiffBaseFile::stagePath(const QString &diffDir, const QString &cid, std::int64_t mask)
{
    // One flat folder: a package stages a copy for each of up to thousands of documents.
    return DocumentPath::join({diffDir, stageFolderName, DiffBaseFile::stageName(cid, mask)});
}

QString DiffBaseFile::stageFolder(const QString &diffDir)
{
    return DocumentPath::join({diffDir, stageFolderName});
}

QString DiffBaseFile::baseName(const QString &cid, std::int64_t mask)
{
    DocumentPath::checkCid(cid);
    return joinedBaseName(cid, QString::number(mask));
}

QString DiffBaseFile::stageName(const QString &cid, std::int64_t mask)
{
    DocumentPath::checkCid(cid);
    return cid + QLatin1Char('.') + QString::number(mask);
}

std::optional<QByteArray> DiffBaseFile::readBase(
    const QString &diffDir, const QString &cid, std::int64_t mask)
{
    return readBase(FolderHandle(diffDir), cid, mask);
}

std::optional<QByteArray> DiffBaseFile::readBase(
    const FolderHandle &diff, const QString &cid, std::int64_t mask, qint64 expectedSize)
{
    const QString name = baseName(cid, mask);
    if (!diff.isOpen()) {
        if (diff.error() == std::errc::no_such_file_or_directory)
            return std::nullopt;
        fileError(QStringLiteral("无法读取差量副本"), diff.pathOf(name),
            QString::fromStdString(diff.error().message()));
    }
    std::error_code error;
    std::optional<QByteArray> bytes = diff.read(name, error, expectedSize);
    // A plain file where the document's folder belongs holds no copy, as a missing folder.
    if (error == std::errc::not_a_directory)
        return std::nullopt;
    if (error)
        fileError(
            QStringLiteral("无法读取差量副本"), diff.pathOf(name), QString::fromStdString(error.message()));
    return bytes;
}

qint64 DiffBaseFile::baseSize(const FolderHandle &diff, const QString &cid, std::int64_t mask)
{
    const QString name = baseName(cid, mask);
    return diff.isOpen() ? diff.size(name) : 0;
}

QString DiffBaseFile::stage(
    const QString &diffDir, const QString &cid, std::int64_t mask, const QByteArray &bytes)
{
    const QString path = stagePath(diffDir, cid, mask);
    writeStaged(path, bytes);
    return path;
}

void DiffBaseFile::writeStaged(const QString &path, const QByteArray &bytes)
{
    // A staged copy is scratch until its package is committed, so it is written without syncing.
    // The stage folder is made by the first copy of a package.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (!QDir().mkpath(QFileInfo(path).path())) {
            fileError(QStringLiteral("无法创建目录"), QFileInfo(path).path(), QString());
        }
    }
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fileError(QStringLiteral("无法写入差量副本"), path, file.errorString());
    }
    writeFully(file, bytes);
    if (!file.flush()) {
        fileError(QStringLiteral("无法写入差量副本"), path, file.errorString());
    }
}

void DiffBaseFile::writeStaged(const FolderHandle &stage, QStringView name, QByteArrayView bytes)
{
    if (!stage.isOpen())
        fileError(
            QStringLiteral("无法创建目录"), stage.path(), QString::fromStdString(stage.error().message()));
    const std::error_code error = stage.write(name, bytes);
    if (error)
        fileError(
            QStringLiteral("无法写入差量副本"), stage.pathOf(name), QString::fromStdString(error.message()));
}

void DiffBaseFile::removeBase(const QString &diffDir, const QString &cid)
{
    DocumentPath::checkCid(cid);
    const QString path = DocumentPath::join({diffDir, cid});
    const QFileInfo info(path);
    // A plain file, or a link, in the folder's place goes itself (a link never takes what it
    // points to).
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        QFile stray(path);
        if (!stray.remove())
            fileError(QStringLiteral("无法删除差量副本"), path, stray.errorString());
        return;
    }
    QDir dir(path);
    if (dir.exists() && !dir.removeRecursively()) {
        fileError(QStringLiteral("无法删除差量副本"), dir.path(), QString());
    }
}

void DiffBaseFile::commitStagedDiffFile(const QString &diffDir, const QStringList &stagedFiles)
{
    const QString stageDir = DocumentPath::join({diffDir, stageFolderName});
    std::vector<StagedMove> moves;
    // A value staged twice in one package is listed twice; its copy moves once.
    QSet<QString> listed;
    for (const QString &staged : stagedFiles) {
        if (!staged.startsWith(stageDir) || listed.contains(staged)) {
            continue;
        }
        const QString rest = staged.mid(stageDir.size());
        // The rest is a separator, the cid, a dot and the mask.
        if (rest.size() <= 34) {
            continue;
        }
        const QString cid = rest.mid(1, 32);
        const QString mask = rest.mid(34);
        if (!isSeparator(rest[0]) || rest[33] != u'.' || !DocumentPath::isCid(cid)
            || !DocumentPath::isPlainName(mask)) {
            continue;
        }
        listed.insert(staged);
        moves.push_back({staged, cid, mask, {}});
    }
    // Nothing to move needs no stage folder, whatever lies in its place.
    if (moves.empty()) {
        cleanStagedDiffFile(diffDir);
        return;
    }
    // A link in the stage folder's place is refused, never followed: the failure cleans it away.
    // Copies listed without their stage folder (cleaned away meanwhile) are copies lost: the commit
    // fails as for one listed copy that is gone, and the base copies stay as they were.
    const FolderHandle stage(stageDir, false, FolderHandle::Link::refuse);
    if (!stage.isOpen())
        fileError(
            QStringLiteral("无法提交差量副本"), stageDir, QString::fromStdString(stage.error().message()));
    const FolderHandle diff(diffDir);
    if (!diff.isOpen())
        fileError(
            QStringLiteral("无法提交差量副本"), diffDir, QString::fromStdString(diff.error().message()));
    // Each copy is one unlink and one rename in folders of their own: a few threads share the list
    // (see maxMoveThreads). Each stops at its first failure, and the failure first in the list is
    // reported.
    const qsizetype threads
        = std::clamp<qsizetype>(qsizetype(moves.size()) / movesPerThread, 1, maxMoveThreads);
    const qsizetype share = (qsizetype(moves.size()) + threads - 1) / threads;
    const auto moveShare = [&moves, &diff, &stage, share](qsizetype first) {
        const qsizetype last = std::min(qsizetype(moves.size()), first + share);
        for (qsizetype i = first; i < last; ++i) {
            if (!moveStaged(diff, stage, moves[size_t(i)]))
                return;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (qsizetype t = 1; t < threads; ++t)
            helpers.emplace_back(moveShare, t * share);
        moveShare(0);
    }
    for (const StagedMove &move : moves) {
        if (move.failure) {
            fileError(move.failure->what, move.failure->path, move.failure->reason);
        }
    }
    cleanStagedDiffFile(diffDir);
}

void DiffBaseFile::cleanStagedDiffFile(const QString &diffDir)
{
    const QString path = DocumentPath::join({diffDir, stageFolderName});
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir(path).removeRecursively())
            fileError(QStringLiteral("无法删除暂存目录"), path, QString());
        return;
    }
    // A stray file, or a link, in the stage folder's place: removed so the next package can stage.
    QFile stray(path);
    if ((info.exists() || info.isSymLink()) && !stray.remove())
        fileError(QStringLiteral("无法删除暂存目录"), path, stray.errorString());
}
