/*
 * Builds the archive in a ".part" file beside the target and swaps it in only after the archive
 * has closed without error. A failure before the swap goes through one helper, which drops the
 * partial file and throws, so the old target is still in place then.
 */
#include "module/book/import/zip_writer.h"

#include "util/app_exception.h"

#include <QFile>

#include <zip.h>

namespace {

[[noreturn]] void fail(zipFile archive, const QString &part)
{
    // Pass null once zipClose has been called, whatever it returned, because it frees the handle
    // even on error.
    if (archive)
        zipClose(archive, nullptr);
    QFile::remove(part);
    throw AppException(QStringLiteral("无法写入压缩文件"));
}

} // namespace

void ZipWriter::write(const QString &target, const QList<QPair<QString, QByteArray>> &entries)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    zipFile archive = zipOpen64(QFile::encodeName(part).constData(), APPEND_STATUS_CREATE);
    if (!archive)
        fail(nullptr, part);
    for (const auto &[name, bytes] : entries) {
        zip_fileinfo info {};
        // Bit 11: the entry name is UTF-8.
        if (zipOpenNewFileInZip4_64(archive, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                nullptr, 0, 0, 1 << 11, 1)
            != ZIP_OK)
            fail(archive, part);
        if (zipWriteInFileInZip(archive, bytes.constData(), unsigned(bytes.size())) != ZIP_OK)
            fail(archive, part);
        if (zipCloseFileInZip(archive) != ZIP_OK)
            fail(archive, part);
    }
    if (zipClose(archive, nullptr) != ZIP_OK)
        fail(nullptr, part);
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw AppException(QStringLiteral("无法写入压缩文件"));
    }
}
