#pragma once

#include <QByteArray>

// One deflate stream with a gzip wrapper (level 6, 15-bit window, memory level 8), as the patch
// blocks carry them.
class GzipBlock
{
public:
    static QByteArray compress(const char *data, qint64 size);

    // Inflates a gzip or zlib stream. Throws BsdiffException when the stream is damaged, ends early
    // or would inflate to more than `limit` bytes.
    static QByteArray decompress(const char *data, qint64 size, qint64 limit);
    // The same into `out` from its start, growing it as needed but never shrinking it, so that one
    // buffer serves many blocks; answers the length inflated. The bytes past it are left as they were.
    static qint64 decompressInto(const char *data, qint64 size, qint64 limit, QByteArray &out);
};
