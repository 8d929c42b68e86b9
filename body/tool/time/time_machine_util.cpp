/*
 * Works out month and week boundaries by writing dates as text and parsing them back.
 * turnTimestamp() is the centre: it lets months and days roll over, so the callers can pass month
 * 13 or day 0 and leave the calendar arithmetic to it. Month functions go through getMonthDate()
 * and timeConversion(), week functions through getWeeksDate() and getTimestampLatest(). The
 * results travel as text in maps, and the functions returning a QDateTime turn the stamp back into
 * a number. Overloads without `now` read the clock once and pass it on, so both ends of a range
 * come from the same instant.
 */
#include "tool/time/time_machine_util.h"

#include "util/app_exception.h"

#include <QRegularExpression>

namespace {

QString paddedTwo(int value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

QString dayText(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

qint64 TimeMachineUtil::turnTimestamp(const QString &text)
{
    // The time part is optional as a whole; if it is absent, its captures are empty and toInt()
    // makes them 0, which means midnight.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(-?\d{1,6})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2}):(\d{1,2}))?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        throw AppException(QStringLiteral("无效的日期：") + text);
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    // Starting from 1 January and adding months, then days, is what makes the rollover work:
    // "2024-03-00" goes to 1 March and back one day to 2024-02-29. Passing the parts straight to
    // QDate would give an invalid date.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    // Catches years QDate cannot hold, such as year 0.
    if (!date.isValid())
        throw AppException(QStringLiteral("无效的日期：") + text);
    // A valid clock reading is taken as it stands, so that a day on which the clock changes keeps its
    // readings; only an out-of-range one rolls over into the following days.
    const QTime clock(hour, minute, second);
    // "24:00:00" is no valid QTime, so 86400 seconds are added to midnight and the result is the
    // next day.
    const QDateTime time = clock.isValid()
        ? QDateTime(date, clock, Qt::LocalTime)
        : QDateTime(date, QTime(0, 0), Qt::LocalTime).addSecs(hour * 3600 + minute * 60 + second);
    return time.toMSecsSinceEpoch();
}

QMap<QString, QString> TimeMachineUtil::timeConversion(int month, const QString &year)
{
    const QString startDate
        = dayText(turnTimestamp(year + QLatin1Char('-') + paddedTwo(month) + QStringLiteral("-01")));
    // Day 0 of the following month is the last day of this one, so no table of month lengths is
    // needed. For December the text is "2024-13-00", which gives 2024-12-31. The pattern takes at
    // most two month digits, so `month` can be no more than 98.
    const QString endDate
        = dayText(turnTimestamp(year + QLatin1Char('-') + paddedTwo(month + 1) + QStringLiteral("-00")));
    return {
        {QStringLiteral("startDate"), startDate},
        {QStringLiteral("endDate"), endDate},
        {QStringLiteral("startDateStamp"),
            QString::number(turnTimestamp(startDate + QStringLiteral(" 00:00:00")))},
        {QStringLiteral("endDateStamp"),
            QString::number(turnTimestamp(endDate + QStringLiteral(" 23:59:59")))},
    };
}

QMap<QString, QString> TimeMachineUtil::getMonthDate(int offset)
{
    return getMonthDate(offset, QDateTime::currentDateTime());
}

QMap<QString, QString> TimeMachineUtil::getMonthDate(int offset, const QDateTime &now)
{
    const int month = now.date().month();
    const int year = now.date().year();
    const int sum = offset + month;
    // A sum above 12 is passed on as it is, since turnTimestamp() rolls it into the next year:
    // November plus 3 is month 14, February.
    if (sum > 0)
        return timeConversion(sum, QString::number(year));
    // Division truncates towards zero, so a sum of 0 to -11 gives q = 0 and the year before.
    // January with offset -1 has sum 0 and becomes month 12 of year - 1; with offset -13 the sum
    // is -12, q is -1, and the result is month 12 of year - 2.
    const int q = sum / 12;
    return timeConversion(sum - q * 12 + 12, QString::number(year + q - 1));
}

QDateTime TimeMachineUtil::getMonthFirstDay()
{
    return getMonthFirstDay(QDateTime::currentDateTime());
}

QDateTime TimeMachineUtil::getMonthFirstDay(const QDateTime &now)
{
    return QDateTime::fromMSecsSinceEpoch(
        getMonthDate(0, now).value(QStringLiteral("startDateStamp")).toLongLong());
}

QDateTime TimeMachineUtil::getMonthEndDay()
{
    return getMonthEndDay(QDateTime::currentDateTime());
}

QDateTime TimeMachineUtil::getMonthEndDay(const QDateTime &now)
{
    return QDateTime::fromMSecsSinceEpoch(
        getMonthDate(0, now).value(QStringLiteral("endDateStamp")).toLongLong());
}

int TimeMachineUtil::getMonthMaxDay(int offset)
{
    return getMonthMaxDay(offset, QDateTime::currentDateTime());
}

int TimeMachineUtil::getMonthMaxDay(int offset, const QDateTime &now)
{
    const QString endDate = getMonthDate(offset, now).value(QStringLiteral("endDate"));
    // The number of the last day is also the length of the month.
    return QDate::fromString(endDate, QStringLiteral("yyyy-MM-dd")).day();
}

qint64 TimeMachineUtil::getTimestampLatest(bool start, int dayOffset)
{
    return getTimestampLatest(start, dayOffset, QDateTime::currentDateTime());
}

qint64 TimeMachineUtil::getTimestampLatest(bool start, int dayOffset, const QDateTime &now)
{
    // The sum is done in 64 bits, because 25 days in milliseconds already exceed an int. dayText()
    // then drops the time of day.
    const QString day = dayText(now.toMSecsSinceEpoch() + qint64(dayOffset) * 86400000LL);
    return turnTimestamp(day + (start ? QStringLiteral(" 00:00:00") : QStringLiteral(" 23:59:59")));
}

QMap<QString, QString> TimeMachineUtil::getWeeksDate()
{
    return getWeeksDate(QDateTime::currentDateTime());
}

QMap<QString, QString> TimeMachineUtil::getWeeksDate(const QDateTime &now)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) gives the offsets -2
    // and +4. The local date is used because dayText() also works in local time.
    const int weekday = now.toLocalTime().date().dayOfWeek();
    return {
        {QStringLiteral("monDayStamp"), QString::number(getTimestampLatest(true, 1 - weekday, now))},
        {QStringLiteral("sunDayStamp"), QString::number(getTimestampLatest(false, 7 - weekday, now))},
    };
}

QDateTime TimeMachineUtil::getWeeksFirstDay()
{
    return getWeeksFirstDay(QDateTime::currentDateTime());
}

QDateTime TimeMachineUtil::getWeeksFirstDay(const QDateTime &now)
{
    return QDateTime::fromMSecsSinceEpoch(
        getWeeksDate(now).value(QStringLiteral("monDayStamp")).toLongLong());
}
