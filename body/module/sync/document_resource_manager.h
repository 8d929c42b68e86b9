#pragma once

#include <QString>

#include <cstdint>

class AttrMark;

// The folders of one user's sync files: `document/<uid>` in the data folder with "dat" (change
// files), "attr" (attribute files by cid and mask), "diff" (diff bases), "conflict" (the other
// side's values by cid and mask), "cache" (decoder scratch) and the trash log "trash"; and the
// scratch folder "conflict" in the program's cache folder. Paths are joined with "/". Every cid and
// file name is checked before it becomes part of a path, so nothing is written or deleted outside
// the user's folders.
class DocumentResourceManager
{
public:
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
    QString makeDatFile(const QString &name) const;
    QString obtainTrashFile() const;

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

private:
    void requireRoot() const;

    QString _dataDir;
    QString _cacheDir;
    std::int64_t _userId = 0;
};
