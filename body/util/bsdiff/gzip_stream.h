#pragma once

#include "util/bsdiff/bsdiff_exception.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <zlib.h>

class QIODevice;

// Why a stream could not be inflated.
class GzipStreamException : public BsdiffException
{
public:
    enum class Reason { damaged, truncated, tooLarge };

    GzipStreamException(Reason reason, const QString &message)
        : BsdiffException(message)
        , _reason(reason)
    { }

    Reason reason() const { return _reason; }

private:
    Reason _reason;
};

// Inflates one gzip or zlib stream piece by piece, so that a block or a file can be read without
// holding it whole. It never produces more than `limit` bytes: the byte past the limit fails the stream.
// Each thread keeps one inflate state and resets it for its next stream instead of making one anew
// (a patch inflates three blocks); a stream made while another holds it makes its own. A stream is
// made, read and destroyed on one thread, and never held across a co_await.
class GzipStream
{
public:
    // Whether members that follow the first one (as gzip files allow) are read too.
    enum class Members { first, all };

    // `data` must stay valid while the stream is read.
    GzipStream(const char *data, qint64 size, qint64 limit);
    // Reads the compressed bytes from `source` (open for reading) as they are needed.
    GzipStream(QIODevice &source, qint64 limit, Members members);
    ~GzipStream();
    GzipStream(const GzipStream &) = delete;
    GzipStream &operator=(const GzipStream &) = delete;

    // Inflates up to `size` bytes into `out` and returns how many; fewer only at the end of the
    // stream. Throws GzipStreamException when the stream is damaged, ends early or passes the limit.
    qint64 read(char *out, qint64 size);

    // Inflates and checks the rest of the stream without keeping it.
    void finish();

    bool atEnd() const { return _atEnd; }

private:
    void init();
    // Gives zlib more input when it has used what it had; false when there is no more.
    bool refill();
    [[noreturn]] void fail(const char *what, int code);

    // The thread's kept inflate state when it was free, else one of the stream's own.
    z_stream *_stream = nullptr;
    std::unique_ptr<z_stream> _own;
    // The flag of the kept state this stream holds, given back when it goes.
    bool *_kept = nullptr;
    const char *_next = nullptr;
    qint64 _inLeft = 0;
    QIODevice *_source = nullptr;
    QByteArray _buffer;
    qint64 _limit;
    Members _members = Members::first;
    qint64 _produced = 0;
    bool _atEnd = false;
};
