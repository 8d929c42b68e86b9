/*
 * Judges a package file by its presence and length alone, without reading its content.
 */
#include "module/sync/cloud/dat_file_info.h"

#include <QFile>

bool DatFileInfo::checkFileComplete() const
{
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    if (info.size() == size)
        return true;
    QFile::remove(file);
    return false;
}
