#pragma once

#include <QCoroTask>
#include <QString>

// A downloaded package may arrive gzip-compressed: it is then inflated in place (the compressed copy
// stays beside it as "<name>.gz"). Inflating stops at a cap, so a small hostile file cannot fill the
// disk.
class DatGzip
{
public:
    static constexpr qint64 inflateCap = qint64(1) << 30;
    // Packages of this size and more are inflated off the worker thread.
    static constexpr qint64 backgroundSize = 1024 * 1024;

    // The file to apply: `path` itself when it is not gzip, else the inflated file at `path`.
    // Fails with the reason when the stream is damaged, cut short or passes the cap; the
    // downloaded file is then left as it was.
    static QString decode(const QString &path, qint64 cap = inflateCap);
    // decode, off the worker thread for large files.
    static QCoro::Task<QString> tryDecode(QString path);
};
