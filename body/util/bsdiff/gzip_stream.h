#pragma once

#include <QtGlobal>

#include <zlib.h>

// Inflates one gzip or zlib stream piece by piece, so that a block can be read without holding it
// whole. It never produces more than `limit` bytes: the byte past the limit fails the stream.
class GzipStream
{
public:
    // `data` must stay valid while the stream is read.
    GzipStream(const char *data, qint64 size, qint64 limit);
    ~GzipStream();
    GzipStream(const GzipStream &) = delete;
    GzipStream &operator=(const GzipStream &) = delete;

    // Inflates up to `size` bytes into `out` and returns how many; fewer only at the end of the
    // stream. Throws BsdiffException when the stream is damaged, ends early or passes the limit.
    qint64 read(char *out, qint64 size);

    // Inflates and checks the rest of the stream without keeping it.
    void finish();

    bool atEnd() const { return _atEnd; }

private:
    [[noreturn]] void fail(const char *what, int code);

    z_stream _stream {};
    const char *_next;
    qint64 _inLeft;
    qint64 _limit;
    qint64 _produced = 0;
    bool _atEnd = false;
};
