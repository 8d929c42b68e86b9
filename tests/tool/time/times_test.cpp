/*
 * Pins down the texts and timestamps that the time helpers produce, from fixed date forms and
 * durations to month and week windows. Expected values are built from calendar fields in local
 * time, so the results depend on the process's time zone, which the fixture sets to Shanghai
 * before its first test. The daylight saving test needs a zone whose clock changes, so it switches
 * to New York and back. Helpers that depend on the present are given a fixed "now" instead.
 */
#include "testkit/wait.h"
#include "tool/time/date_time_ext.h"
#include "tool/time/time_humanizer.h"
#include "tool/time/time_machine_util.h"
#include "tool/time/times.h"
#include "util/app_exception.h"

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

// These tests read calendar fields in local time: they fix the zone themselves.
class TimesTest : public ::testing::Test
{
protected:
    // Runs once, before the suite's first test. The zone belongs to the whole process, and tzset()
    // makes the C library read the changed variable.
    static void SetUpTestSuite()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    // The defaults give midnight, so local(2024, 3, 7) is the start of that day in the zone set
    // above.
    static QDateTime local(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::LocalTime);
    }
};

} // namespace

TEST_F(TimesTest, FixedDateForms)
{
    // Month, day, hour and minute have one digit each, so a form that dropped the leading zeros
    // would show.
    const QDateTime time = local(2024, 3, 7, 9, 5, 30);
    EXPECT_EQ(Times::formatDate(time), QStringLiteral("2024.03.07"));
    EXPECT_EQ(Times::formatDateDay(time), QStringLiteral("2024.03.07 09:05"));
    EXPECT_EQ(Times::formatDatetime(time), QStringLiteral("2024.03.07 09:05:30"));
    EXPECT_EQ(Times::formatDateYMD(time), QStringLiteral("2024年03月07日"));
    EXPECT_EQ(Times::format(QStringLiteral("HH:mm"), local(2024, 1, 1, 21, 4)), QStringLiteral("21:04"));
    // A UTC date-time is read in UTC.
    EXPECT_EQ(Times::formatDatetime(Times::from(0, true)), QStringLiteral("1970.01.01 00:00:00"));
    // The same instant as above read in local time: Shanghai is eight hours ahead of UTC, hence
    // 08:00.
    EXPECT_EQ(Times::formatDatetime(Times::from(0)), QStringLiteral("1970.01.01 08:00:00"));
    EXPECT_EQ(Times::fromSeconds(86400, true).date(), QDate(1970, 1, 2));
    EXPECT_THROW(Times::from(8640000000000001LL), AppException);
}

// The first call may succeed or throw; either way init has run by the time the second call is
// made, and that one has to throw.
TEST_F(TimesTest, InitRunsOnce)
{
    try {
        waitFor(Times::init());
    } catch (const AppException &) {
        // The program's start-up may have run it in this process already.
    }
    EXPECT_THROW(waitFor(Times::init()), AppException);
}

TEST_F(TimesTest, DurationTexts)
{
    // The three texts expected for one length in seconds: hms from secondToHms, hch from
    // secondToHCh and hchs from secondToHChSFormat.
    struct Case
    {
        qint64 seconds;
        const char *hms, *hch, *hchs;
    };
    // The first form never carries minutes into hours: 3725 s is 62 minutes and 5 seconds. The
    // second drops the seconds, so 45 s reads as zero minutes. The third leaves out leading zero
    // units when seconds remain (65 s has no hour part) but writes all three units when they come
    // out even, as for 120 s.
    const Case cases[] = {
        {0, "00 : 00", "0时0分", "0时0分0秒"},
        {45, "00 : 45", "0时0分", "45秒"},
        {65, "01 : 05", "0时1分", "1分5秒"},
        {120, "02 : 00", "0时2分", "0时2分0秒"},
        {125, "02 : 05", "0时2分", "2分5秒"},
        {599, "09 : 59", "0时9分", "9分59秒"},
        {600, "10 : 00", "0时10分", "0时10分0秒"},
        {3725, "62 : 05", "1时2分", "1时2分5秒"},
        {7200, "120 : 00", "2时0分", "2时0分0秒"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Times::secondToHms(c.seconds), QString::fromUtf8(c.hms)) << c.seconds;
        EXPECT_EQ(Times::secondToHCh(c.seconds), QString::fromUtf8(c.hch)) << c.seconds;
        EXPECT_EQ(Times::secondToHChSFormat(c.seconds), QString::fromUtf8(c.hchs)) << c.seconds;
    }
}

TEST_F(TimesTest, MillisecondSpansInHoursAndMinutes)
{
    // 30000 and 59999 ms already count as one minute, yet the 30 s beyond the hour in 3630000 ms
    // are dropped. 7500000 ms is 125 minutes, thus 2 hours and 5 minutes.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0分钟"},
        {30000, "1分钟"},
        {59999, "1分钟"},
        {60000, "1分钟"},
        {2700000, "45分钟"},
        {3600000, "1小时0分钟"},
        {3630000, "1小时0分钟"},
        {7500000, "2小时5分钟"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(Times::timeSecondToHmCh(ms), QString::fromUtf8(text)) << ms;
    // One millisecond short of two minutes still counts as one: the value is cut off, not rounded.
    // The same holds for hours below.
    EXPECT_EQ(countMinutes(119999), QStringLiteral("1分钟"));
    EXPECT_EQ(countHours(7199999), QStringLiteral("1小时"));
}

TEST_F(TimesTest, CalendarHelpers)
{
    EXPECT_EQ(DateTimeExt::daysInMonth(local(2024, 2, 10)), 29);
    // 1900 divides by 100 but not by 400, so its February has 28 days; 2000 divides by 400 and has
    // 29.
    EXPECT_EQ(DateTimeExt::daysInMonth(local(1900, 2, 10)), 28);
    EXPECT_EQ(DateTimeExt::daysInMonth(local(2000, 2, 10)), 29);
    EXPECT_EQ(DateTimeExt::daysInMonth(local(2023, 4, 30)), 30);
    EXPECT_EQ(DateTimeExt::daysInMonth(local(2023, 12, 1)), 31);
    // One second past midnight gives 1000: the result is in milliseconds, whatever the name says,
    // and is counted from midnight UTC.
    EXPECT_EQ(DateTimeExt::inDaySeconds(QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC)), 1000);
    EXPECT_EQ(DateTimeExt::inDaySeconds(local(2024, 1, 1, 8, 0, 0)), 0); // midnight UTC
    // Same day number in different months: comparing the day alone would not do. The month check
    // below likewise needs the year.
    EXPECT_FALSE(DateTimeExt::isAtSameDayAs(local(2024, 3, 7), local(2024, 4, 7)));
    EXPECT_TRUE(DateTimeExt::isAtSameDayAs(local(2024, 3, 7, 1), local(2024, 3, 7, 23)));
    EXPECT_TRUE(DateTimeExt::isAtSameMonthAs(local(2024, 3, 1), local(2024, 3, 31)));
    EXPECT_FALSE(DateTimeExt::isAtSameMonthAs(local(2023, 3, 1), local(2024, 3, 1)));
    EXPECT_EQ(DateTimeExt::toDate(local(2024, 3, 7, 9, 5)), local(2024, 3, 7));
    // The clock reading is kept and relabelled as UTC, not converted: 09:05:30 in Shanghai stays
    // 09:05:30 instead of becoming 01:05:30.
    const QDateTime utc = DateTimeExt::toUtcDateTime(local(2024, 3, 7, 9, 5, 30));
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc.time(), QTime(9, 5, 30));
    EXPECT_EQ(DateTimeExt::toUtcDate(local(2024, 3, 7, 9)).toMSecsSinceEpoch(),
        QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(DateTimeExt::days(2).count(), 172800000);
}

TEST_F(TimesTest, TurnTimestampRollsOver)
{
    EXPECT_EQ(TimeMachineUtil::turnTimestamp("2024-03-07"), local(2024, 3, 7).toMSecsSinceEpoch());
    EXPECT_EQ(TimeMachineUtil::turnTimestamp("2024-03-07 23:59:59"),
        local(2024, 3, 7, 23, 59, 59).toMSecsSinceEpoch());
    // Fields out of range roll over: month 13 becomes January of the next year, day 0 the last day
    // of the month before, and 31 February 2023 lands three days after the 28th, on 3 March.
    EXPECT_EQ(TimeMachineUtil::turnTimestamp("2024-13-01"), local(2025, 1, 1).toMSecsSinceEpoch());
    EXPECT_EQ(TimeMachineUtil::turnTimestamp("2024-03-00"), local(2024, 2, 29).toMSecsSinceEpoch());
    EXPECT_EQ(TimeMachineUtil::turnTimestamp("2023-02-31"), local(2023, 3, 3).toMSecsSinceEpoch());
    EXPECT_THROW(TimeMachineUtil::turnTimestamp("yesterday"), AppException);
}

// On a day whose clock is put forward or back, a time of day is still that wall-clock reading.
TEST(TimesDaylightSavingTest, DayTimesKeepTheirClockReadingAcrossAChange)
{
    qputenv("TZ", "America/New_York");
    tzset();
    const struct
    {
        const char *text;
        QDate date;
        QTime time;
    } cases[] = {
        {"2024-03-10 23:59:59", QDate(2024, 3, 10), QTime(23, 59, 59)}, // an hour shorter
        {"2024-03-10 12:00:00", QDate(2024, 3, 10), QTime(12, 0)},
        {"2024-11-03 23:59:59", QDate(2024, 11, 3), QTime(23, 59, 59)}, // an hour longer
        {"2024-11-03 00:00:00", QDate(2024, 11, 3), QTime(0, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TimeMachineUtil::turnTimestamp(QString::fromLatin1(c.text)),
            QDateTime(c.date, c.time, Qt::LocalTime).toMSecsSinceEpoch())
            << c.text;
    }
    EXPECT_EQ(TimeMachineUtil::getMonthEndDay(QDateTime(QDate(2024, 11, 15), QTime(12, 0), Qt::LocalTime)),
        QDateTime(QDate(2024, 11, 30), QTime(23, 59, 59), Qt::LocalTime));
    // The zone outlives this test, so it is set back for whatever runs later in the process.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
}

TEST_F(TimesTest, MonthWindows)
{
    struct Case
    {
        QDateTime now;
        int offset;
        const char *start, *end;
    };
    // Offsets count months from now and must carry the year. From March 2024, -3 gives month 0,
    // which is December 2023; -14 gives month -11, which is January 2023; -15 gives December 2022.
    const Case cases[] = {
        {local(2024, 12, 15), 0, "2024-12-01", "2024-12-31"},
        {local(2024, 12, 15), 1, "2025-01-01", "2025-01-31"},
        {local(2024, 3, 15), -1, "2024-02-01", "2024-02-29"},
        {local(2024, 3, 15), -3, "2023-12-01", "2023-12-31"},
        {local(2024, 3, 15), -5, "2023-10-01", "2023-10-31"},
        {local(2024, 3, 15), -15, "2022-12-01", "2022-12-31"},
        {local(2024, 3, 15), -14, "2023-01-01", "2023-01-31"},
    };
    for (const Case &c : cases) {
        const auto window = TimeMachineUtil::getMonthDate(c.offset, c.now);
        EXPECT_EQ(window.value("startDate"), QString::fromLatin1(c.start)) << c.offset;
        EXPECT_EQ(window.value("endDate"), QString::fromLatin1(c.end)) << c.offset;
        // A window runs from midnight of its first day to 23:59:59 of its last.
        EXPECT_EQ(window.value("startDateStamp").toLongLong(),
            TimeMachineUtil::turnTimestamp(QString::fromLatin1(c.start)));
        EXPECT_EQ(window.value("endDateStamp").toLongLong(),
            TimeMachineUtil::turnTimestamp(QString::fromLatin1(c.end) + " 23:59:59"));
    }
    EXPECT_EQ(TimeMachineUtil::getMonthMaxDay(-1, local(2024, 3, 10)), 29);
    EXPECT_EQ(TimeMachineUtil::getMonthMaxDay(0, local(2023, 2, 10)), 28);
    EXPECT_EQ(TimeMachineUtil::getMonthFirstDay(local(2024, 3, 10, 12)), local(2024, 3, 1));
    EXPECT_EQ(TimeMachineUtil::getMonthEndDay(local(2024, 3, 10, 12)), local(2024, 3, 31, 23, 59, 59));
}

TEST_F(TimesTest, WeekWindows)
{
    // 2024-03-10 is a Sunday, 2024-03-04 a Monday.
    EXPECT_EQ(TimeMachineUtil::getWeeksFirstDay(local(2024, 3, 10, 22)), local(2024, 3, 4));
    // Just after midnight on a Monday is already in the new week, while Sunday evening above still
    // belongs to the week begun six days earlier.
    EXPECT_EQ(TimeMachineUtil::getWeeksFirstDay(local(2024, 3, 4, 0, 0, 1)), local(2024, 3, 4));
    const auto week = TimeMachineUtil::getWeeksDate(local(2024, 3, 6, 12));
    EXPECT_EQ(week.value("monDayStamp").toLongLong(), local(2024, 3, 4).toMSecsSinceEpoch());
    EXPECT_EQ(week.value("sunDayStamp").toLongLong(), local(2024, 3, 10, 23, 59, 59).toMSecsSinceEpoch());
    // One day back from 1 March crosses into a leap February, and the time of day is dropped.
    EXPECT_EQ(TimeMachineUtil::getTimestampLatest(true, -1, local(2024, 3, 1, 10)),
        local(2024, 2, 29).toMSecsSinceEpoch());
}
