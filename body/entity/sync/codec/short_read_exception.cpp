/*
 * Puts the wanted and actual byte counts of a failed read or write into the exception's message.
 */
#include "entity/sync/codec/short_read_exception.h"

// A negative count is shown as 0 in the message, while got() returns it unchanged.
ShortReadException::ShortReadException(qint64 wanted, qint64 got)
    : AppException(
        QStringLiteral("文件数据不完整：需要%1字节，只读到%2字节").arg(wanted).arg(qMax<qint64>(got, 0)))
    , _wanted(wanted)
    , _got(got)
{ }

// QIODevice reports a failed write as -1, which is shown as 0 bytes.
ShortWriteException::ShortWriteException(qint64 wanted, qint64 written, const QString &reason)
    : AppException(QStringLiteral("文件写入失败：需要写入%1字节，实际写入%2字节 %3")
                       .arg(wanted)
                       .arg(qMax<qint64>(written, 0))
                       .arg(reason))
{ }
