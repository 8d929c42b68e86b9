/*
 * Packs whole blocks into gzip streams and inflates them back into memory. Compression drives zlib
 * directly, while inflating goes through GzipStream, which enforces the limit and reports damage.
 * The inflating side grows its buffer until the stream ends, and the caller learns the true length
 * from the returned count.
 */
#include "util/bsdiff/gzip_block.h"

#include "util/bsdiff/bsdiff_exception.h"
#include "util/bsdiff/gzip_stream.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace {

// Adding 16 to the window bits makes zlib write a gzip wrapper.
constexpr int gzipWindowBits = 15 + 16;
// zlib counts available bytes in a uInt, so longer data is handed over in pieces.
constexpr qint64 chunkLimit = std::numeric_limits<uInt>::max();

QString zlibError(const char *what, int code, const z_stream &stream)
{
    return QStringLiteral("%1: %2 (%3)")
        .arg(QLatin1String(what), QLatin1String(stream.msg ? stream.msg : zError(code)))
        .arg(code);
}

} // namespace

QByteArray GzipBlock::compress(const char *data, qint64 size)
{
    z_stream stream {};
    int rc = deflateInit2(&stream, 6, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        throw BsdiffException(zlibError("deflateInit2", rc, stream));
    }
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(size))) + 32);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    qint64 inLeft = size;
    qint64 outLeft = out.size();
    do {
        if (stream.avail_in == 0 && inLeft > 0) {
            stream.avail_in = uInt(std::min(inLeft, chunkLimit));
            inLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            stream.avail_out = uInt(std::min(outLeft, chunkLimit));
            outLeft -= stream.avail_out;
        }
        // Z_FINISH may be passed only once the last piece has been handed over, or the stream
        // would close early.
        rc = deflate(&stream, inLeft > 0 ? Z_NO_FLUSH : Z_FINISH);
    } while (rc == Z_OK || rc == Z_BUF_ERROR);
    if (rc != Z_STREAM_END) {
        deflateEnd(&stream);
        throw BsdiffException(zlibError("deflate", rc, stream));
    }
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray GzipBlock::decompress(const char *data, qint64 size, qint64 limit)
{
    QByteArray out;
    out.resize(qsizetype(decompressInto(data, size, limit, out)));
    return out;
}

qint64 GzipBlock::decompressInto(const char *data, qint64 size, qint64 limit, QByteArray &out)
{
    GzipStream stream(data, size, limit);
    // The byte beyond the limit lets a stream of exactly `limit` bytes reach its end in one read.
    // For 1000 compressed bytes and a large limit, this is 65537.
    const qint64 first = std::min<qint64>(limit, std::max<qint64>(size * 4, 64 * 1024)) + 1;
    if (out.size() < first) {
        out.resize(qsizetype(first));
    }
    qint64 produced = 0;
    for (;;) {
        produced += stream.read(out.data() + produced, out.size() - produced);
        if (stream.atEnd()) {
            break;
        }
        // A read stops short only at the end, so the buffer is full here.
        out.resize(qsizetype(std::min(limit + 1, produced * 2)));
    }
    return produced;
}
