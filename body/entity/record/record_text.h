#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Text forms of record values for log lines: a time as "2024-01-01 08:15:00.000Z" (UTC) or
// "2024-01-01 08:15:00.000" (local), and "null" for no time.
inline QString recordTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return QStringLiteral("null");
    const bool utc = time.timeSpec() == Qt::UTC;
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + (utc ? QStringLiteral("Z") : QString());
}

inline QString recordTimeText(const std::optional<QDateTime> &time)
{
    return time ? recordTimeText(*time) : QStringLiteral("null");
}

// Whole seconds since the epoch, truncated toward zero.
inline qint64 recordSeconds(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() / 1000;
}
