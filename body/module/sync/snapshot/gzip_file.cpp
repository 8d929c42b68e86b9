/*
 * Compresses a file over itself and inflates one file into another, both through fixed 64 KiB
 * buffers. File and stream errors become a DocSyncException with operateError, and the outer
 * handlers remove the output before passing it on. Compression drives zlib directly, while
 * decompression leaves the format and size checks to GzipStream and turns its reasons into
 * messages.
 */
#include "module/sync/snapshot/gzip_file.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "util/bsdiff/gzip_stream.h"
#include "util/safe_save.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <zlib.h>

namespace {

constexpr qint64 chunk = 64 * 1024;
// The gzip wrapper and the largest window.
constexpr int gzipWindowBits = 15 + 16;

[[noreturn]] void failGzip(const QString &message)
{
    throw DocSyncException(SyncErrorCode::operateError, message);
}

void openRead(QFile &in)
{
    if (!in.open(QIODevice::ReadOnly))
        failGzip(QStringLiteral("无法读取文件 %1: %2").arg(in.fileName(), in.errorString()));
}

void writeOut(QIODevice &out, const char *data, qint64 size, const QString &name)
{
    // A short write counts as a failure just like -1.
    if (size > 0 && out.write(data, size) != size)
        failGzip(QStringLiteral("无法写入文件 %1: %2").arg(name, out.errorString()));
}

// Releases zlib's state on every way out, a throw from the loop included. Because the stream
// starts zeroed, deflateEnd merely returns an error when deflateInit2 failed.
struct Deflater
{
    z_stream stream {};
    ~Deflater() { deflateEnd(&stream); }
};

} // namespace

bool GzipFile::isGzip(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray magic = in.read(2);
    // char may be signed: without the cast 0x8b would read as -117 and never match.
    return magic.size() == 2 && quint8(magic[0]) == 0x1f && quint8(magic[1]) == 0x8b;
}

void GzipFile::compressInPlace(const QString &path, int level)
{
    try {
        QFile in(path);
        openRead(in);
        // The save file writes to a temporary, so the original stays readable while its
        // replacement grows.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            failGzip(QStringLiteral("无法写入文件 %1: %2").arg(path, out.errorString()));
        Deflater deflater;
        if (deflateInit2(&deflater.stream, level, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            failGzip(QStringLiteral("无法压缩文件 %1").arg(path));
        auto input = std::make_unique<char[]>(chunk);
        auto output = std::make_unique<char[]>(chunk);
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            const qint64 got = in.read(input.get(), chunk);
            if (got < 0)
                failGzip(QStringLiteral("无法读取文件 %1: %2").arg(path, in.errorString()));
            // 100 KiB go in as 64 KiB with Z_NO_FLUSH and 36 KiB with Z_FINISH. An empty file
            // passes once with Z_FINISH and becomes a valid empty gzip stream.
            flush = in.atEnd() || got == 0 ? Z_FINISH : Z_NO_FLUSH;
            deflater.stream.next_in = reinterpret_cast<Bytef *>(input.get());
            deflater.stream.avail_in = uInt(got);
            do {
                deflater.stream.next_out = reinterpret_cast<Bytef *>(output.get());
                deflater.stream.avail_out = uInt(chunk);
                if (deflate(&deflater.stream, flush) == Z_STREAM_ERROR)
                    failGzip(QStringLiteral("无法压缩文件 %1").arg(path));
                // A full output buffer means deflate may hold more, so it is called again; room
                // left over means this input is used up.
                writeOut(out, output.get(), chunk - deflater.stream.avail_out, path);
            } while (deflater.stream.avail_out == 0);
        }
        // Closed before the commit, as some platforms refuse to replace an open file.
        in.close();
        const QString failure = SafeSave::commit(out);
        if (!failure.isEmpty())
            failGzip(QStringLiteral("无法写入文件 %1: %2").arg(path, failure));
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void GzipFile::decompress(const QString &source, const QString &target, qint64 limit)
{
    try {
        QFile in(source);
        openRead(in);
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            failGzip(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
        auto output = std::make_unique<char[]>(chunk);
        try {
            GzipStream stream(in, limit, GzipStream::Members::all);
            while (!stream.atEnd())
                writeOut(out, output.get(), stream.read(output.get(), chunk), target);
        } catch (const GzipStreamException &error) {
            // failGzip does not return, so the first two cases cannot fall through; damaged leaves
            // the switch for the message below it.
            switch (error.reason()) {
            case GzipStreamException::Reason::truncated:
                failGzip(QStringLiteral("快照文件解压失败：文件不完整"));
            case GzipStreamException::Reason::tooLarge:
                failGzip(QStringLiteral("快照文件解压后超过%1字节").arg(limit));
            case GzipStreamException::Reason::damaged:
                break;
            }
            failGzip(QStringLiteral("快照文件解压失败：数据已损坏"));
        }
        // Writes may still sit in the buffer; flushing here reports a full disk, which the
        // destructor would swallow.
        if (!out.flush())
            failGzip(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
    } catch (...) {
        QFile::remove(target);
        throw;
    }
}
