#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

// Month and week boundaries for the writing statistics, all in local time. Each function that
// depends on today has an overload taking `now`.
class TimeMachineUtil
{
public:
    // Milliseconds since the epoch of "yyyy-MM-dd" with an optional " HH:mm:ss"; months and days out
    // of range roll over into the neighbouring months ("2024-13-01" is 2025-01-01, day 0 the last day
    // of the month before). A text that is not a date fails.
    static qint64 turnTimestamp(const QString &text);

    // "startDate", "endDate" (yyyy-MM-dd) and "startDateStamp", "endDateStamp" (milliseconds as text,
    // 00:00:00 of the first day and 23:59:59 of the last day).
    static QMap<QString, QString> timeConversion(int month, const QString &year);

    // The month that lies `offset` months from the current one (0 = this month).
    static QMap<QString, QString> getMonthDate(int offset);
    static QMap<QString, QString> getMonthDate(int offset, const QDateTime &now);

    static QDateTime getMonthFirstDay();
    static QDateTime getMonthFirstDay(const QDateTime &now);
    static QDateTime getMonthEndDay();
    static QDateTime getMonthEndDay(const QDateTime &now);
    // The number of days of that month.
    static int getMonthMaxDay(int offset);
    static int getMonthMaxDay(int offset, const QDateTime &now);

    // Milliseconds of 00:00:00 (start) or 23:59:59 of the day `dayOffset` days from today.
    static qint64 getTimestampLatest(bool start, int dayOffset);
    static qint64 getTimestampLatest(bool start, int dayOffset, const QDateTime &now);

    // "monDayStamp" (start of this week's Monday) and "sunDayStamp" (end of its Sunday).
    static QMap<QString, QString> getWeeksDate();
    static QMap<QString, QString> getWeeksDate(const QDateTime &now);
    static QDateTime getWeeksFirstDay();
    static QDateTime getWeeksFirstDay(const QDateTime &now);
};
