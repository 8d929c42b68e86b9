#pragma once

#include <QDateTime>

#include <chrono>

// Calendar comparisons and conversions on date-times. Calendar fields are read the way the
// date-time is flagged (local time or UTC).
namespace DateTimeExt {

// Whole seconds since the epoch.
qint64 timestamps(const QDateTime &time);
// The local date-time at 00:00 of the same calendar day.
QDateTime toDate(const QDateTime &time);
// The UTC date-time at 00:00 of the same calendar year, month and day.
QDateTime toUtcDate(const QDateTime &time);
// The same wall-clock reading taken as UTC.
QDateTime toUtcDateTime(const QDateTime &time);
// Milliseconds since the start of the UTC day.
qint64 inDaySeconds(const QDateTime &time);

bool isAtSameYearAs(const QDateTime &a, const QDateTime &b);
bool isAtSameMonthAs(const QDateTime &a, const QDateTime &b);
bool isAtSameDayAs(const QDateTime &a, const QDateTime &b);
// The number of days of the date's month (leap years by the Gregorian rule).
int daysInMonth(const QDateTime &time);

constexpr std::chrono::milliseconds milliseconds(qint64 n)
{
    return std::chrono::milliseconds(n);
}
constexpr std::chrono::milliseconds days(qint64 n)
{
    return std::chrono::milliseconds(n * 86400000LL);
}

} // namespace DateTimeExt
