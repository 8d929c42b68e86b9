/*
 * Formats date-times with the fixed patterns of the class or a given one, builds date-times from
 * epoch counts and writes durations as text. The formatting functions hold no state; the one
 * shared flag only records that init() has run. The duration functions take seconds, except
 * timeSecondToHmCh(), which takes milliseconds and leaves the units to countHours() and
 * countMinutes().
 */
#include "tool/time/times.h"

#include "tool/time/time_humanizer.h"
#include "util/app_exception.h"

#include <atomic>

namespace {

std::atomic_bool initialised {false};

// A result from 0 to divisor - 1.
qint64 floorMod(qint64 value, qint64 divisor)
{
    // In C++ the remainder takes the sign of the value: -5 % 60 is -5, which becomes 55.
    const qint64 r = value % divisor;
    return r < 0 ? r + divisor : r;
}

QString twoDigits(qint64 value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

} // namespace

QCoro::Task<void> Times::init()
{
    // exchange() sets and tests the flag in one step, so two threads cannot both pass. As this is
    // a coroutine, the exception reaches the caller when the task is awaited.
    if (initialised.exchange(true))
        throw AppException(QStringLiteral("时间格式已初始化"));
    co_return;
}

QString Times::formatDate(const QDateTime &time)
{
    return time.toString(date);
}

QString Times::formatDateDay(const QDateTime &time)
{
    return time.toString(dateDay);
}

QString Times::formatDatetime(const QDateTime &time)
{
    return time.toString(datetime);
}

// Without a time, the current local time is used.
QString Times::formatDateYMD(const std::optional<QDateTime> &time)
{
    return time.value_or(QDateTime::currentDateTime()).toString(dateYearMonthTime);
}

QString Times::format(const QString &pattern, const std::optional<QDateTime> &time)
{
    return time.value_or(QDateTime::currentDateTime()).toString(pattern);
}

QString Times::formatter(const QString &pattern)
{
    return QDateTime::currentDateTime().toString(pattern);
}

qint64 Times::timestamps()
{
    return QDateTime::currentSecsSinceEpoch();
}

QDateTime Times::from(qint64 milliseconds, bool isUtc)
{
    constexpr qint64 limit = 8640000000000000LL;
    // The limits themselves are accepted. The check comes before the conversion, so an
    // out-of-range count gives an error and no date-time.
    if (milliseconds > limit || milliseconds < -limit)
        throw AppException(QStringLiteral("时间超出范围：") + QString::number(milliseconds));
    return QDateTime::fromMSecsSinceEpoch(milliseconds, isUtc ? Qt::UTC : Qt::LocalTime);
}

QDateTime Times::fromSeconds(qint64 seconds, bool isUtc)
{
    return from(seconds * 1000, isUtc);
}

QString Times::secondToHms(qint64 seconds)
{
    return twoDigits(seconds / 60) + QStringLiteral(" : ") + twoDigits(floorMod(seconds, 60));
}

// Leftover seconds are dropped: 3725 gives "1时2分".
QString Times::secondToHCh(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = hours > 0 ? (seconds - hours * 3600) / 60 : seconds / 60;
    return QString::number(hours) + QStringLiteral("时") + QString::number(minutes) + QStringLiteral("分");
}

QString Times::secondToHChSFormat(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 rest = hours > 0 ? seconds - hours * 3600 : seconds;
    const qint64 minutes = rest / 60;
    const qint64 secs = floorMod(rest, 60);
    // The short forms apply only below one hour and with seconds left over: 125 gives "2分5秒" and
    // 45 gives "45秒".
    if (hours == 0 && minutes != 0 && secs != 0)
        return QString::number(minutes) + QStringLiteral("分") + QString::number(secs) + QStringLiteral("秒");
    if (hours == 0 && minutes == 0 && secs != 0)
        return QString::number(secs) + QStringLiteral("秒");
    // Whole minutes and zero also get the full form: 60 gives "0时1分0秒".
    return QString::number(hours) + QStringLiteral("时") + QString::number(minutes) + QStringLiteral("分")
        + QString::number(secs) + QStringLiteral("秒");
}

QString Times::timeSecondToHmCh(qint64 milliseconds)
{
    const QString hoursText = countHours(milliseconds);
    const qint64 hours = milliseconds / 3600000;
    // Takes the full hours out so that the minutes count only the rest: 5400000 ms gives
    // "1小时30分钟".
    if (hours > 0)
        milliseconds -= hours * 3600000;
    QString minutesText = countMinutes(milliseconds);
    // A leading 0 means no full hour, since a count such as 10 starts with its 1.
    if (!hoursText.startsWith(QLatin1Char('0')))
        return hoursText + minutesText;
    // Below a minute the text is "0分钟", so replacing its only 0 gives "1分钟". A span of exactly 0
    // keeps "0分钟".
    if (milliseconds > 0 && milliseconds < 60000)
        return minutesText.replace(QLatin1Char('0'), QLatin1Char('1'));
    return minutesText;
}
