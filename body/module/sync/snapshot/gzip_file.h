#pragma once

#include <QString>
#include <QtGlobal>

// Whole files in and out of gzip (RFC 1952), streamed through small buffers so that memory does not
// grow with the file.
class GzipFile
{
public:
    // True when the file starts with the gzip magic bytes.
    static bool isGzip(const QString &path);

    // Replaces the file by its gzip compression (through a save file: on failure the file is removed
    // and nothing else remains).
    static void compressInPlace(const QString &path, int level);

    // Inflates the gzip file `source` into `target`. Fails with a clear error when the stream is
    // damaged, ends early or inflates to more than `limit` bytes; `target` is then removed.
    static void decompress(const QString &source, const QString &target, qint64 limit);
};
