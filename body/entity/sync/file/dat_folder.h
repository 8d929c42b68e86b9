#pragma once

#include <QString>

// The folder "dat" of change packages: the gzip form in which packages may arrive, and the cleaning
// that leaves only the newest whole (".intact") package.
class DatFolder
{
public:
    // A package never inflates to more than this.
    static constexpr qint64 gzipLimit = qint64(1) << 30;

    // A gzip file is inflated into "<file>.temp", the download is kept as "<file>.gz" and the inflated
    // copy takes the file's name; any other file is answered unchanged. A damaged stream, or one that
    // inflates past `limit`, fails with a plain text and leaves the file as it was.
    static QString tryDecodeGzip(const QString &file, qint64 limit = gzipLimit);

    // Deletes every entry whose name does not end with ".intact", and of the "<n>.intact" entries all
    // but the one with the largest n (of equal n, the first listed stays).
    static void clean(const QString &datPath);
};
