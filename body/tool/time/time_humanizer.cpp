/*
 * Formats a span as a count with its Chinese unit; integer division drops the rest, so 119999 ms
 * reads "1分钟".
 */
#include "tool/time/time_humanizer.h"

QString countMinutes(qint64 milliseconds)
{
    return QString::number(milliseconds / 60000) + QStringLiteral("分钟");
}

QString countHours(qint64 milliseconds)
{
    return QString::number(milliseconds / 3600000) + QStringLiteral("小时");
}
