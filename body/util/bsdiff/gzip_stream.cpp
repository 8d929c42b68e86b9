#include "util/bsdiff/gzip_stream.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace {

// Either wrapper, told apart by the header.
constexpr int autoWindowBits = 15 + 32;
constexpr qint64 streamChunkLimit = std::numeric_limits<uInt>::max();
constexpr qint64 sourceChunk = 64 * 1024;

// The inflate state a thread keeps between its streams, at a fixed place: zlib's state points back
// to it.
struct KeptInflater
{
    z_stream stream {};
    bool made = false;
    bool taken = false;

    ~KeptInflater()
    {
        if (made)
            inflateEnd(&stream);
    }
};

thread_local KeptInflater kept;

} // namespace

GzipStream::GzipStream(const char *data, qint64 size, qint64 limit)
    : _next(data)
    , _inLeft(size)
    , _limit(limit)
{
    init();
}

GzipStream::GzipStream(QIODevice &source, qint64 limit, Members members)
    : _source(&source)
    , _limit(limit)
    , _members(members)
{
    init();
}

void GzipStream::init()
{
    int rc = Z_OK;
    if (!kept.taken) {
        // A reset leaves the state as a new one, whatever the last stream left in it; the input
        // that stream left unread is forgotten with it.
        if (kept.made && inflateReset2(&kept.stream, autoWindowBits) != Z_OK) {
            inflateEnd(&kept.stream);
            kept.made = false;
        }
        kept.stream.next_in = Z_NULL;
        kept.stream.avail_in = 0;
        kept.stream.next_out = Z_NULL;
        kept.stream.avail_out = 0;
        if (!kept.made) {
            rc = inflateInit2(&kept.stream, autoWindowBits);
            kept.made = rc == Z_OK;
        }
        if (kept.made) {
            kept.taken = true;
            _kept = &kept.taken;
            _stream = &kept.stream;
        }
    } else {
        _own = std::make_unique<z_stream>();
        rc = inflateInit2(_own.get(), autoWindowBits);
        if (rc == Z_OK)
            _stream = _own.get();
    }
    if (rc != Z_OK) {
        throw GzipStreamException(GzipStreamException::Reason::damaged,
            QStringLiteral("inflateInit2: %1 (%2)").arg(QLatin1String(zError(rc))).arg(rc));
    }
}

GzipStream::~GzipStream()
{
    if (_own) {
        inflateEnd(_own.get());
    } else {
        Q_ASSERT(_kept == &kept.taken); // given back on the thread that lent it
        *_kept = false;
    }
}

void GzipStream::fail(const char *what, int code)
{
    throw GzipStreamException(GzipStreamException::Reason::damaged,
        QStringLiteral("%1: %2 (%3)")
            .arg(QLatin1String(what), QLatin1String(_stream->msg ? _stream->msg : zError(code)))
            .arg(code));
}

bool GzipStream::refill()
{
    if (_stream->avail_in > 0)
        return true;
    if (_source) {
        if (_buffer.isEmpty())
            _buffer.resize(sourceChunk);
        const qint64 got = _source->read(_buffer.data(), _buffer.size());
        if (got < 0) {
            throw GzipStreamException(
                GzipStreamException::Reason::damaged, QStringLiteral("read: %1").arg(_source->errorString()));
        }
        _stream->next_in = reinterpret_cast<Bytef *>(_buffer.data());
        _stream->avail_in = uInt(got);
        return got > 0;
    }
    if (_inLeft == 0)
        return false;
    const qint64 piece = std::min(_inLeft, streamChunkLimit);
    _stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(_next));
    _stream->avail_in = uInt(piece);
    _next += piece;
    _inLeft -= piece;
    return true;
}

qint64 GzipStream::read(char *out, qint64 size)
{
    qint64 got = 0;
    while (got < size && !_atEnd) {
        const bool more = refill();
        // At most one byte past the limit, to learn whether the stream goes on.
        const qint64 room = std::min({size - got, _limit + 1 - _produced, streamChunkLimit});
        _stream->next_out = reinterpret_cast<Bytef *>(out + got);
        _stream->avail_out = uInt(room);
        // A call with room for all the stream may give is told so: a stream that ends in it needs
        // no window (32 KB a stream).
        const int flush = room > _limit - _produced ? Z_FINISH : Z_NO_FLUSH;
        const int rc = inflate(_stream, flush);
        const qint64 made = room - qint64(_stream->avail_out);
        got += made;
        _produced += made;
        if (_produced > _limit) {
            throw GzipStreamException(GzipStreamException::Reason::tooLarge,
                QStringLiteral("gzip block larger than %1 bytes").arg(_limit));
        }
        if (rc == Z_STREAM_END) {
            // Another member may follow, as gzip itself allows.
            if (_members == Members::all && refill()) {
                if (inflateReset(_stream) != Z_OK)
                    fail("inflateReset", Z_STREAM_ERROR);
            } else {
                _atEnd = true;
            }
        } else if (rc == Z_BUF_ERROR && !more) {
            throw GzipStreamException(
                GzipStreamException::Reason::truncated, QStringLiteral("gzip stream truncated"));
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
