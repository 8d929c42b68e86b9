#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <unzip.h>

namespace testkit {

// The entries of a zip archive read back with minizip: name and bytes, in archive order; one entry
// "<not a zip>" when the file cannot be opened as one. (Link PkgConfig::MINIZIP.)
inline QList<QPair<QString, QByteArray>> zipEntries(const QString &zip)
{
    unzFile archive = unzOpen64(QFile::encodeName(zip).constData());
    if (!archive)
        return {{QStringLiteral("<not a zip>"), QByteArray()}};
    QList<QPair<QString, QByteArray>> result;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        char name[512];
        unz_file_info64 info {};
        unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        unzOpenCurrentFile(archive);
        unzReadCurrentFile(archive, bytes.data(), unsigned(bytes.size()));
        unzCloseCurrentFile(archive);
        result.append({QString::fromUtf8(name), bytes});
    }
    unzClose(archive);
    return result;
}

} // namespace testkit
