#pragma once

#include "entity/sync/document/attr_mark.h"
#include "module/sync/document_resource_manager.h"

#include <QList>
#include <QString>

// Copies of file values made before the rows are written: each takes the place of the stored file
// of its attribute only once the write succeeded (commit), and is removed when it failed (discard,
// also on destruction).
class AttrFileStages
{
public:
    explicit AttrFileStages(const DocumentResourceManager &resources)
        : _resources(resources)
    { }
    ~AttrFileStages() { discard(); }
    AttrFileStages(const AttrFileStages &) = delete;
    AttrFileStages &operator=(const AttrFileStages &) = delete;

    // Copies `source` beside `target` under a short temporary name (a target name near the longest a
    // folder holds leaves no room for a suffix) and answers the copy; a target that does not exist yet
    // takes the copy at once.
    QString stage(const QString &cid, const AttrMarkPtr &mark, const QString &source, const QString &target);
    // The attribute's stored files go at commit.
    void clear(const QString &cid, const AttrMarkPtr &mark);
    // Puts every staged copy in place: the attribute's other stored files go, the copy takes the
    // target's name (replacing it in one step).
    void commit();
    void discard();

    // File steps shared with the document manager; each fails with a plain text naming the file.
    static void copyFile(const QString &source, const QString &target);
    static void removeFile(const QString &path);
    // Renames over an existing file in one step.
    static void replaceFile(const QString &from, const QString &to);
    static bool sameFile(const QString &a, const QString &b);

private:
    struct Stage
    {
        QString cid;
        AttrMarkPtr mark;
        // Empty for a cleared attribute.
        QString staged;
        QString target;
        // The given file, kept when it lies in the attribute's own folder.
        QString source;
    };

    const DocumentResourceManager &_resources;
    QList<Stage> _stages;
};
