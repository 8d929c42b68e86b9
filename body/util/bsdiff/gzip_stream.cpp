#include "util/bsdiff/gzip_stream.h"

#include "util/bsdiff/bsdiff_exception.h"

#include <algorithm>
#include <limits>

namespace {

// Either wrapper, told apart by the header.
constexpr int autoWindowBits = 15 + 32;
constexpr qint64 chunkLimit = std::numeric_limits<uInt>::max();

} // namespace

GzipStream::GzipStream(const char *data, qint64 size, qint64 limit)
    : _next(data)
    , _inLeft(size)
    , _limit(limit)
{
    const int rc = inflateInit2(&_stream, autoWindowBits);
    if (rc != Z_OK) {
        throw BsdiffException(QStringLiteral("inflateInit2: %1 (%2)").arg(QLatin1String(zError(rc))).arg(rc));
    }
}

GzipStream::~GzipStream()
{
    inflateEnd(&_stream);
}

void GzipStream::fail(const char *what, int code)
{
    throw BsdiffException(
        QStringLiteral("%1: %2 (%3)")
            .arg(QLatin1String(what), QLatin1String(_stream.msg ? _stream.msg : zError(code)))
            .arg(code));
}

qint64 GzipStream::read(char *out, qint64 size)
{
    qint64 got = 0;
    while (got < size && !_atEnd) {
        if (_stream.avail_in == 0 && _inLeft > 0) {
            const qint64 piece = std::min(_inLeft, chunkLimit);
            _stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(_next));
            _stream.avail_in = uInt(piece);
            _next += piece;
            _inLeft -= piece;
        }
        // At most one byte past the limit, to learn whether the stream goes on.
        const qint64 room = std::min({size - got, _limit + 1 - _produced, chunkLimit});
        _stream.next_out = reinterpret_cast<Bytef *>(out + got);
        _stream.avail_out = uInt(room);
        const int rc = inflate(&_stream, Z_NO_FLUSH);
        const qint64 made = room - qint64(_stream.avail_out);
        got += made;
        _produced += made;
        if (_produced > _limit) {
            throw BsdiffException(QStringLiteral("gzip block larger than %1 bytes").arg(_limit));
        }
        if (rc == Z_STREAM_END) {
            _atEnd = true;
        } else if (rc == Z_BUF_ERROR && _stream.avail_in == 0 && _inLeft == 0) {
            throw BsdiffException(QStringLiteral("gzip stream truncated"));
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            fail("inflate", rc);
        }
    }
    return got;
}

void GzipStream::finish()
{
    char sink[16 * 1024];
    while (!_atEnd) {
        read(sink, sizeof sink);
    }
}
