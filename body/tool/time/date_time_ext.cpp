/*
 * Reads calendar fields from date-times and rebuilds or compares them without converting between
 * time zones. The result therefore depends on how the argument is flagged: one instant can fall on
 * different days in local time and in UTC.
 */
#include "tool/time/date_time_ext.h"

#include <QTimeZone>

namespace DateTimeExt {

qint64 timestamps(const QDateTime &time)
{
    return time.toSecsSinceEpoch();
}

QDateTime toDate(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(0, 0), Qt::LocalTime);
}

QDateTime toUtcDate(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(0, 0), Qt::UTC);
}

// Changes the instant, not the reading: 10:00 at UTC+8 becomes 10:00 UTC, which is eight hours
// later.
QDateTime toUtcDateTime(const QDateTime &time)
{
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

qint64 inDaySeconds(const QDateTime &time)
{
    const qint64 r = time.toMSecsSinceEpoch() % 86400000LL;
    // The remainder is negative before 1970: -1 ms becomes 86399999, the last millisecond of the
    // day before.
    return r < 0 ? r + 86400000LL : r;
}

bool isAtSameYearAs(const QDateTime &a, const QDateTime &b)
{
    return a.date().year() == b.date().year();
}

// Includes the year, so May 2023 and May 2024 differ; isAtSameDayAs() builds on this in turn.
bool isAtSameMonthAs(const QDateTime &a, const QDateTime &b)
{
    return isAtSameYearAs(a, b) && a.date().month() == b.date().month();
}

bool isAtSameDayAs(const QDateTime &a, const QDateTime &b)
{
    return isAtSameMonthAs(a, b) && a.date().day() == b.date().day();
}

// Needs a valid date, because month() is 0 for an invalid one and the table is read at month - 1.
int daysInMonth(const QDateTime &time)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = time.date().month();
    const int year = time.date().year();
    if (month == 2) {
        // 2000 is a leap year through the 400 rule, 1900 is not.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

} // namespace DateTimeExt
