/*
 * Turns a downloaded file into one that can be applied, whether or not it came compressed. decode
 * looks at the first bytes, inflates into a ".temp" file beside the original and swaps the two by
 * renaming, so a half-written result never stands under the real name. tryDecode only chooses the
 * thread by file size.
 */
#include "module/sync/session/dat_gzip.h"

#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <array>

namespace {

bool isGzip(QFile &file)
{
    // peek does not move the read position, so inflateInto still sees the stream from its first
    // byte. A file shorter than two bytes counts as not compressed.
    const QByteArray magic = file.peek(2);
    return magic.size() == 2 && quint8(magic[0]) == 0x1f && quint8(magic[1]) == 0x8b;
}

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw AppException(QStringLiteral("同步包解压失败 %1: %2").arg(QFileInfo(path).fileName(), reason));
}

// Inflates the gzip stream of `in` into `out`, failing past `cap` bytes.
void inflateInto(QFile &in, QFile &out, qint64 cap, const QString &path)
{
    z_stream stream {};
    // 15 is zlib's largest window, and adding 16 makes it accept the gzip wrapper only.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        fail(path, QStringLiteral("zlib"));
    std::array<char, 64 * 1024> input {};
    std::array<char, 64 * 1024> output {};
    qint64 produced = 0;
    int result = Z_OK;
    try {
        while (result != Z_STREAM_END) {
            const qint64 read = in.read(input.data(), qint64(input.size()));
            // Input that ends before Z_STREAM_END means the stream was cut short.
            if (read <= 0)
                fail(path, QStringLiteral("数据不完整"));
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(read);
            // A full output buffer may mean more is pending for the same input: a chunk that
            // inflates to 150 KiB takes passes of 64, 64 and 22 KiB. Z_BUF_ERROR is tolerated
            // because a pass after an exactly filled buffer may find nothing left to do.
            do {
                stream.next_out = reinterpret_cast<Bytef *>(output.data());
                stream.avail_out = uInt(output.size());
                result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    fail(path, QString::fromLatin1(stream.msg ? stream.msg : "inflate"));
                const qint64 size = qint64(output.size()) - stream.avail_out;
                produced += size;
                // Checked before the write, so the temporary file never grows past the cap.
                if (produced > cap)
                    fail(path, QStringLiteral("超过大小上限"));
                if (out.write(output.data(), size) != size)
                    fail(path, out.errorString());
            } while (stream.avail_out == 0 && result != Z_STREAM_END);
        }
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
}

} // namespace

QString DatGzip::decode(const QString &path, qint64 cap)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail(path, in.errorString());
    if (!isGzip(in))
        return path;
    const QString temp = path + QStringLiteral(".temp");
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(path, out.errorString());
    try {
        inflateInto(in, out, cap, path);
        if (!out.flush())
            fail(path, out.errorString());
    } catch (...) {
        out.close();
        QFile::remove(temp);
        throw;
    }
    out.close();
    in.close();
    const QString kept = path + QStringLiteral(".gz");
    // QFile::rename does not overwrite, so an older copy has to go first.
    QFile::remove(kept);
    if (!QFile::rename(path, kept) || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        fail(path, QStringLiteral("无法替换文件"));
    }
    return path;
}

QCoro::Task<QString> DatGzip::tryDecode(QString path)
{
    if (QFileInfo(path).size() < backgroundSize)
        co_return decode(path);
    // The path is captured by value, as the job runs on another thread. A file of exactly
    // backgroundSize already takes this way.
    auto job = [path] { return decode(path); };
    auto inflating = runInBackground(std::move(job));
    const QString decoded = co_await std::move(inflating);
    co_return decoded;
}
