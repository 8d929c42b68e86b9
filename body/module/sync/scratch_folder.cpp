/*
 * Fixes the folder's path once and empties that folder on construction and destruction, so two
 * live objects of one name would wipe each other's content.
 */
#include "module/sync/scratch_folder.h"

#include "module/sync/document_resource_manager.h"

#include <QDir>

ScratchFolder::ScratchFolder(const DocumentResourceManager &resources, const QString &name)
    : _path(DocumentResourceManager::join({resources.docCachePath(), name}))
{
    clear();
}

ScratchFolder::~ScratchFolder()
{
    clear();
}

QString ScratchFolder::path(const QString &name) const
{
    return DocumentResourceManager::join({_path, name});
}

void ScratchFolder::clear() const
{
    QDir(_path).removeRecursively();
}
