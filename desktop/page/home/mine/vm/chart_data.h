#pragma once

#include <QDateTime>
#include <QString>

// One bar of the words or writing-time chart: its day and its value in the chart's unit (words or
// thousands of words; minutes or hours).
struct ChartData
{
    QDateTime x;
    double y = 0;
    // The value was scaled to the large unit (thousands of words, hours).
    bool isThan = false;
    // A bar of a week (labelled by its weekday) or of a month (by its day of the month).
    bool isWeekBar = true;

    // "一" … "日" for a week bar, "1" … "31" for a month bar.
    QString currentWeek() const;
    QString toString() const;

    bool operator==(const ChartData &) const = default;
};

// One bar of the time-of-day chart: the hour ("00:00" … "23:00") and the minutes written in it.
struct TimePeriodChartData
{
    QString x;
    double y = 0;

    QString toString() const;

    bool operator==(const TimePeriodChartData &) const = default;
};
