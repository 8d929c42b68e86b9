/*
 * Unpacks a gzip package in place and empties the package folder down to its newest intact entry.
 * Inflating works on a temporary file beside the download, and names are swapped only once that
 * file is complete, so a failed inflation leaves the download untouched. Cleaning picks its
 * survivor by the number in the name, not by file time.
 */
#include "entity/sync/file/dat_folder.h"

#include "util/app_exception.h"
#include "util/bsdiff/bsdiff_exception.h"
#include "util/bsdiff/gzip_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString intactSuffix = QStringLiteral(".intact");

// Peeking leaves the read position at the start. A file shorter than two bytes counts as not gzip.
bool isGzip(QFile &in)
{
    const QByteArray magic = in.peek(2);
    return magic.size() == 2 && quint8(magic[0]) == 0x1f && quint8(magic[1]) == 0x8b;
}

void removeEntry(const QFileInfo &entry)
{
    // A link to a folder is removed as a link, so the folder it points to keeps its content.
    if (entry.isDir() && !entry.isSymLink())
        QDir(entry.absoluteFilePath()).removeRecursively();
    else
        QFile::remove(entry.absoluteFilePath());
}

// "12.intact" gives 12. A name with no number before the suffix, or one too large for 64 bits,
// gives nothing, and clean() then deletes that entry.
std::optional<qint64> intactNumber(const QString &name)
{
    if (!name.endsWith(intactSuffix))
        return std::nullopt;
    bool ok = false;
    const qint64 n = name.left(name.size() - intactSuffix.size()).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

QString DatFolder::tryDecodeGzip(const QString &file, qint64 limit)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取同步包 %1: %2").arg(file, in.errorString()));
    if (!isGzip(in))
        return file;
    const QString temp = file + QStringLiteral(".temp");
    QFile out(temp);
    try {
        const qint64 size = in.size();
        const uchar *data = in.map(0, size);
        if (!data)
            throw AppException(QStringLiteral("无法读取同步包 %1: %2").arg(file, in.errorString()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppException(QStringLiteral("无法写入文件 %1: %2").arg(temp, out.errorString()));
        GzipStream stream(reinterpret_cast<const char *>(data), size, limit);
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        while (!stream.atEnd()) {
            const qint64 got = stream.read(buffer.data(), buffer.size());
            if (got > 0 && out.write(buffer.constData(), got) != got)
                throw AppException(QStringLiteral("无法写入文件 %1: %2").arg(temp, out.errorString()));
        }
        // Flushing inside the try block brings out a full disk while the download still has its
        // own name.
        if (!out.flush())
            throw AppException(QStringLiteral("无法写入文件 %1: %2").arg(temp, out.errorString()));
        out.close();
        in.close();
    } catch (const BsdiffException &error) {
        out.close();
        QFile::remove(temp);
        throw AppException(
            QStringLiteral("同步包解压失败（解压后不得超过%1字节）：%2").arg(limit).arg(error.message()));
    } catch (...) {
        out.close();
        QFile::remove(temp);
        throw;
    }
    // QFile::rename() does not overwrite, so an older ".gz" goes first and the download moves
    // aside before the inflated copy takes its name. If that last step fails, the download is
    // moved back.
    const QString kept = file + QStringLiteral(".gz");
    QFile::remove(kept);
    if (!QFile::rename(file, kept)) {
        QFile::remove(temp);
        throw AppException(QStringLiteral("无法保存文件:") + kept);
    }
    if (!QFile::rename(temp, file)) {
        QFile::remove(temp);
        QFile::rename(kept, file);
        throw AppException(QStringLiteral("无法保存文件:") + file);
    }
    return file;
}

void DatFolder::clean(const QString &datPath)
{
    // Hidden and System also list dot files and broken links, which would otherwise stay behind.
    const QFileInfoList entries = QDir(datPath).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::optional<qsizetype> newest;
    qint64 newestNumber = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::optional<qint64> n = intactNumber(entries[i].fileName());
        // Compared as numbers, so 10 beats 9.
        if (n && (!newest || *n > newestNumber)) {
            newest = i;
            newestNumber = *n;
        }
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (newest && i == *newest)
            continue;
        removeEntry(entries[i]);
    }
}
