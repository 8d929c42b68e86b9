/*
 * Checks the arithmetic on writing statistics in memory, without a store. Records of one day are
 * merged, finished days are folded into an overview, and a device's report is turned into a day or
 * a today record. The cases concentrate on values that are easy to get wrong: absent times,
 * negative counts, times from different dates and the units of the report body.
 */
#include "entity/record/write_stat_overview.h"
#include "entity/record/write_stat_today.h"

#include <gtest/gtest.h>

namespace {

// Keeps all test times in March 2024 and in UTC, so a case only names the day, hour and minute.
QDateTime marchUtc(int d, int h, int min)
{
    return QDateTime(QDate(2024, 3, d), QTime(h, min), Qt::UTC);
}

} // namespace

TEST(WriteStatTest, MergeSumsAndKeepsTheOuterTimes)
{
    WriteStatDay a = WriteStatDay::noWrite(marchUtc(1, 0, 0));
    a.word = 10;
    a.lazy = 1;
    // Both days have an entry for 9, which must be summed; 11 and 20 occur on one side each and
    // must be carried over.
    a.frequents = {{9, 5}, {11, 1}};
    a.beginTime = marchUtc(1, 9, 0);
    a.finishTime = marchUtc(1, 10, 0);

    WriteStatDay b = WriteStatDay::noWrite(marchUtc(1, 0, 0));
    b.word = 7;
    b.time = 60;
    b.lazyDuration = 30;
    b.frequents = {{9, 3}, {20, 2}};
    b.enterTime = marchUtc(1, 7, 0);
    b.beginTime = marchUtc(1, 8, 0);
    b.finishTime = marchUtc(1, 9, 30);
    b.leaveTime = marchUtc(1, 23, 0);

    // Counts add up, as in 10 + 7 = 17. Begin takes the earlier time, 8:00 over 9:00, and finish
    // the later, 10:00 over 9:30. Enter and leave are set only in b, so a takes them as they are.
    a.merge(b);
    EXPECT_EQ(a.word, 17);
    EXPECT_EQ(a.time, 60);
    EXPECT_EQ(a.lazy, 1);
    EXPECT_EQ(a.lazyDuration, 30);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(a.frequents, (OrderedIntMap {{9, 8}, {11, 1}, {20, 2}}));
    EXPECT_EQ(a.enterTime, marchUtc(1, 7, 0));
    EXPECT_EQ(a.beginTime, marchUtc(1, 8, 0));
    EXPECT_EQ(a.finishTime, marchUtc(1, 10, 0));
    EXPECT_EQ(a.leaveTime, marchUtc(1, 23, 0));
}

TEST(WriteStatTest, TodayCollectsDeviceIdsIncludingRepeats)
{
    WriteStatToday today = WriteStatToday::noWrite(marchUtc(1, 0, 0));
    WriteStatToday other = WriteStatToday::noWrite(marchUtc(1, 0, 0));
    other.deviceIds = {QStringLiteral("dev-a")};
    other.word = 4;
    // merge returns the object it was called on, so the second call adds to today as well. The
    // same device merged twice is counted twice, since ids are not made unique.
    today.merge(other).merge(other);
    EXPECT_EQ(today.deviceCnt(), 2);
    EXPECT_EQ(today.word, 8);
    EXPECT_TRUE(today.toString().startsWith(QStringLiteral("WriteStatDay{day: ")));
}

TEST(WriteStatTest, AppendDayCountsNegativeWordsAsNothingButStillCountsTheDay)
{
    WriteStatOverview overview = WriteStatOverview::newInstance();
    WriteStatDay day = WriteStatDay::noWrite(marchUtc(1, 0, 0));
    day.word = -5;
    day.time = -2;
    overview.appendDay(day);
    // Only the word total treats -5 as 0; the time total really drops to -2. The maximum compares
    // the raw count, so 0 stays ahead of -5.
    EXPECT_EQ(overview.maxWord, 0);
    EXPECT_EQ(overview.totalWord, 0);
    EXPECT_EQ(overview.totalTime, -2);
    EXPECT_EQ(overview.dayCount, 1);

    WriteStatOverview negative = WriteStatOverview::newInstance();
    negative.maxWord = -10;
    negative.appendDay(day);
    // With a maximum of -10 the raw -5 is larger and replaces it, which shows that the maximum is
    // not raised to 0.
    EXPECT_EQ(negative.maxWord, -5);
}

TEST(WriteStatTest, OverviewComparesTimesWithinTheirDay)
{
    WriteStatDay late = WriteStatDay::noWrite(marchUtc(1, 0, 0));
    late.beginTime = marchUtc(1, 23, 30);
    late.finishTime = marchUtc(1, 23, 50);
    WriteStatDay early = WriteStatDay::noWrite(marchUtc(5, 0, 0));
    early.beginTime = marchUtc(5, 1, 0);
    early.finishTime = marchUtc(5, 2, 0);
    early.frequents = {{1, 3}};

    WriteStatOverview overview;
    overview.appendDay(late);
    overview.appendDay(early);
    // Times are compared by the clock alone: 01:00 on the 5th is earlier than 23:30 on the 1st,
    // and 23:50 on the 1st is later than 02:00 on the 5th. The winner keeps its full date.
    EXPECT_EQ(overview.beginTime, marchUtc(5, 1, 0));
    EXPECT_EQ(overview.finishTime, marchUtc(1, 23, 50));
    EXPECT_EQ(overview.dayCount, 2);

    WriteStatOverview copy = overview.clone();
    // The clone must own its buckets; shared ones would change the 3 in the original.
    copy.frequents.add(1, 1);
    EXPECT_EQ(overview.frequents.value(1), 3);
}

TEST(WriteStatTest, ReportBodyUsesSecondsAndTheBucketText)
{
    WriteStatDay day = WriteStatDay::noWrite(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    day.word = 12;
    day.frequents = {{9, 120}, {10, 30}};
    // The 999 milliseconds must be dropped, not rounded up, to give 1709280000 in the body.
    day.beginTime = QDateTime::fromMSecsSinceEpoch(1709280000999, Qt::UTC);
    const auto map = day.toMap();
    // Comparing the dumped text also fixes the order of the keys and the null written for each
    // absent time.
    EXPECT_EQ(map.dump(),
        R"({"day":1709251200,"words":12,"duration":0,"lazy":0,"lazyDuration":0,)"
        R"("frequents":"9:120 10:30","enter":null,"begin":1709280000,"finish":null,"leave":null})");
    EXPECT_EQ(WriteStatDay::noWrite(day.day).toMap()["frequents"], "");
}

TEST(WriteStatTest, FromWriteWordsInfoCopiesEveryField)
{
    WriteWordsInfo info;
    info.version = 2;
    info.deviceId = QString(32, QLatin1Char('d'));
    // The report gives its day in epoch seconds, while its other times are already QDateTime
    // values.
    info.day = marchUtc(5, 0, 0).toSecsSinceEpoch();
    info.words = 321;
    info.duration = 600;
    info.lazy = 2;
    info.lazyDuration = 150;
    info.frequents = {{21, 4}, {9, 1}};
    info.enterTime = marchUtc(5, 8, 0);
    info.beginTime = marchUtc(5, 8, 5);
    info.finishTime = marchUtc(5, 21, 40);
    info.leaveTime = marchUtc(5, 22, 0);

    const WriteStatDay day = WriteStatDay::fromWriteWordsInfo(info);
    EXPECT_EQ(day.day, marchUtc(5, 0, 0));
    // QDateTime equality compares the moment and not the zone, so the line above would also pass
    // for a local time.
    EXPECT_EQ(day.day.timeSpec(), Qt::UTC);
    EXPECT_EQ(day.word, 321);
    EXPECT_EQ(day.time, 600);
    EXPECT_EQ(day.lazy, 2);
    EXPECT_EQ(day.lazyDuration, 150);
    EXPECT_EQ(day.frequents, (OrderedIntMap {{21, 4}, {9, 1}}));
    EXPECT_EQ(day.enterTime, marchUtc(5, 8, 0));
    EXPECT_EQ(day.beginTime, marchUtc(5, 8, 5));
    EXPECT_EQ(day.finishTime, marchUtc(5, 21, 40));
    EXPECT_EQ(day.leaveTime, marchUtc(5, 22, 0));
    // The buckets are written in the order they arrived, 21 before 9, and are not sorted.
    EXPECT_EQ(day.toMap()["frequents"], "21:4 9:1");

    const WriteStatToday today = WriteStatToday::fromWriteWordsInfo(info);
    EXPECT_EQ(today.deviceIds, QStringList {info.deviceId});
    // Equality with a plain day looks past the device ids, which only the today record has.
    EXPECT_TRUE(today == day);
}
