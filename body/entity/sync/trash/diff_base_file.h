#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class FolderHandle;

// The last synced bytes of every attribute that travels as a patch: `<diff>/<cid>/<mask>`. New
// copies are staged under `<diff>/stage/<cid>.<mask>` and replace the base copies only once their
// package is committed or applied.
class DiffBaseFile
{
public:
    static QString basePath(const QString &diffDir, const QString &cid, std::int64_t mask);
    static QString stagePath(const QString &diffDir, const QString &cid, std::int64_t mask);

    // The name of a base copy in the diff folder.
    static QString baseName(const QString &cid, std::int64_t mask);
    // The stage folder, and the name of a staged copy in it.
    static QString stageFolder(const QString &diffDir);
    static QString stageName(const QString &cid, std::int64_t mask);

    // The base copy, or nothing when there is none (no diff folder, no `<cid>` folder or a plain
    // file in its place, no copy); any other failure to read it throws.
    static std::optional<QByteArray> readBase(const QString &diffDir, const QString &cid, std::int64_t mask);
    // The same through the diff folder held open. A handle closed because the folder does not exist
    // reads as no copy; one closed for any other reason throws. `expectedSize` (from baseSize, when
    // known) saves asking for the length again.
    static std::optional<QByteArray> readBase(
        const FolderHandle &diff, const QString &cid, std::int64_t mask, qint64 expectedSize = -1);
    // The length of the base copy (0 when there is none), without reading it.
    static qint64 baseSize(const FolderHandle &diff, const QString &cid, std::int64_t mask);

    // Writes a staged copy (folders created, an earlier copy replaced) and returns its path.
    static QString stage(
        const QString &diffDir, const QString &cid, std::int64_t mask, const QByteArray &bytes);

    // Writes bytes as the staged copy at `path` (a stagePath), creating the stage folder when needed.
    static void writeStaged(const QString &path, const QByteArray &bytes);
    // The same through the stage folder held open; `name` is a stageName.
    static void writeStaged(const FolderHandle &stage, QStringView name, QByteArrayView bytes);

    // Removes `<diff>/<cid>` with all its base copies, when it exists; a file or a link in its place
    // is removed itself.
    static void removeBase(const QString &diffDir, const QString &cid);

    // Moves every staged file onto its base copy (a file listed twice moves once), then removes the
    // stage folder; fails with the failure first in the list, or when the stage folder is gone. With
    // nothing listed to move, only cleans the stage folder (as cleanStagedDiffFile). Files outside
    // the stage folder are left alone.
    static void commitStagedDiffFile(const QString &diffDir, const QStringList &stagedFiles);

    // Removes the stage folder with everything in it, or a file or link found in its place (a link
    // is removed itself, never what it points to).
    static void cleanStagedDiffFile(const QString &diffDir);
};
