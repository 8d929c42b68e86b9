/*
 * Compares two files chunk by chunk; a file that cannot be opened or a differing size gives false
 * before any byte is read.
 */
#include "module/sync/cloud/file_bytes.h"

#include <QFile>

bool FileBytes::same(const QString &first, const QString &second)
{
    constexpr qint64 chunk = 256 * 1024;
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        const QByteArray left = a.read(chunk);
        if (left.isEmpty() || left != b.read(chunk))
            return false;
    }
    return b.atEnd();
}
