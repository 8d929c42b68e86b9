/*
 * Feeds hand-built words files to the analyzer and checks the word count, the writing and idle
 * durations, the times and the minutes counted per hour. Units go through wordsFile into bytes and
 * from there into analyseBytes, so the byte format is exercised along with the sums. An input with
 * an absolute second starts a run, and later inputs hold seconds counted from that start. The last
 * test takes counts per hour, the shape the analyzer yields as frequents, and checks which periods
 * of the day are preferred.
 */
#include "module/write/write_range_stat.h"
#include "words_fixture.h"

#include <gtest/gtest.h>

namespace {

const QDate march5(2024, 3, 5);
// Midnight of the day in seconds, which is the day key written into the header and read back as
// info.day.
const qint64 day5 = at(march5, 0, 0);

WriteWordsInfo analyse(const QList<Unit> &units)
{
    return WriteWordsAnalyzer().analyseBytes(wordsFile(deviceA, day5, units), QStringLiteral("test.words"));
}

} // namespace

TEST(WriteWordsAnalyzerTest, DurationsOfARun)
{
    // Words add up with their sign: 10 + 3 - 2 = 11. The first input has no predecessor, so it
    // earns half its words, 5 seconds; the others earn their gaps, 20 - 0 and 50 - 20. Entering a
    // minute early and leaving minutes later add nothing to the duration.
    const WriteWordsInfo info
        = analyse({{WriteEvent::enter, at(march5, 8, 59)}, {WriteEvent::input, at(march5, 9, 0), 10},
            {WriteEvent::input, 20, 3}, {WriteEvent::input, 50, -2}, {WriteEvent::leave, at(march5, 9, 5)}});
    EXPECT_EQ(info.version, 2);
    EXPECT_EQ(info.deviceId, deviceA);
    EXPECT_EQ(info.day, day5);
    EXPECT_EQ(info.words, 11);
    EXPECT_EQ(info.duration, 5 + 20 + 30);
    EXPECT_EQ(info.enterTime, QDateTime(march5, QTime(8, 59), Qt::UTC));
    EXPECT_EQ(info.beginTime, QDateTime(march5, QTime(9, 0), Qt::UTC));
    EXPECT_EQ(info.finishTime, QDateTime(march5, QTime(9, 0, 50), Qt::UTC));
    EXPECT_EQ(info.leaveTime, QDateTime(march5, QTime(9, 5), Qt::UTC));
    // Three inputs in one minute count once for the hour.
    EXPECT_EQ(info.frequents, (OrderedIntMap {{9, 1}}));
}

TEST(WriteWordsAnalyzerTest, IdleSpells)
{
    struct Case
    {
        const char *name;
        QList<Unit> units;
        // The number of idle spells that still count at the end; lazyDuration is their total
        // length in seconds.
        qint64 lazy;
        qint64 lazyDuration;
        qint64 duration;
    };
    // An idle unit first counts as 60 seconds, and what follows settles it. With a relative input
    // at 300 the spell becomes the real 300 seconds, and that input earns half its 4 words, 2,
    // instead of the gap. With a new run or a relative second of 0 no gap can be measured, so the
    // spell is dropped. In the pause case the input at 30 is still measured from 9:00 and not from
    // the resume, which gives 2 + 30.
    const Case cases[] = {
        {"idle then a relative input: the real gap",
            {{WriteEvent::input, at(march5, 9, 0), 4}, {WriteEvent::lazy, 61}, {WriteEvent::input, 300, 4}},
            1, 300, 2 + 2},
        {"idle then a new run: taken back",
            {{WriteEvent::input, at(march5, 9, 0), 4}, {WriteEvent::lazy, 61},
                {WriteEvent::input, at(march5, 10, 0), 4}},
            0, 0, 2 + 2},
        {"idle then an input at second 0: taken back",
            {{WriteEvent::input, at(march5, 9, 0), 4}, {WriteEvent::lazy, 61}, {WriteEvent::input, 0, 4}}, 0,
            0, 2 + 2},
        {"idle at the end stays a minute", {{WriteEvent::input, at(march5, 9, 0), 4}, {WriteEvent::lazy, 61}},
            1, 60, 2},
        {"pause and resume change nothing",
            {{WriteEvent::input, at(march5, 9, 0), 4}, {WriteEvent::pause, at(march5, 9, 1), 0, true},
                {WriteEvent::resume, at(march5, 9, 2)}, {WriteEvent::input, 30, 2}},
            0, 0, 2 + 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WriteWordsInfo info = analyse(c.units);
        EXPECT_EQ(info.lazy, c.lazy);
        EXPECT_EQ(info.lazyDuration, c.lazyDuration);
        EXPECT_EQ(info.duration, c.duration);
    }
}

TEST(WriteWordsAnalyzerTest, HoursCountEachMinuteOnce)
{
    // The relative seconds all count from 9:58:30, so 100 lands in the next hour without a new
    // absolute input.
    const WriteWordsInfo info = analyse({{WriteEvent::input, at(march5, 9, 58, 30), 1},
        {WriteEvent::input, 10, 1}, {WriteEvent::input, 40, 1}, {WriteEvent::input, 100, 1},
        {WriteEvent::input, at(march5, 21, 0), 1}});
    // 9:58:30 (absolute), 9:58:40 same minute, 9:59:10 new minute, 10:00:10 new minute and hour.
    EXPECT_EQ(info.frequents, (OrderedIntMap {{9, 2}, {10, 1}, {21, 1}}));
}

TEST(WriteWordsAnalyzerTest, DamagedFiles)
{
    const WriteWordsAnalyzer analyzer;
    const QString name = QStringLiteral("d.words");
    const QByteArray good
        = wordsFile(deviceA, day5, {{WriteEvent::input, at(march5, 9, 0), 10}, {WriteEvent::input, 20, 4}});
    // A newer version, a cut header and a device id that is not UTF-8 cannot be read.
    EXPECT_THROW(analyzer.analyseBytes(wordsFile(deviceA, day5, {}, 3), name), AppException);
    // The header takes 37 bytes: the version, 32 for the device id and 4 for the day. Thirty bytes
    // end inside the id.
    EXPECT_THROW(analyzer.analyseBytes(good.left(30), name), AppException);
    QByteArray badId = good;
    // The id starts at byte 1, after the version, and the byte 0xff cannot occur in valid UTF-8.
    badId[1] = char(0xff);
    EXPECT_THROW(analyzer.analyseBytes(badId, name), AppException);
    // An older version reads as usual.
    EXPECT_EQ(
        analyzer.analyseBytes(wordsFile(deviceA, day5, {{WriteEvent::input, at(march5, 9, 0), 3}}, 1), name)
            .words,
        3);
    // A unit that a crash cut short is left out; every whole unit before it counts.
    const WriteWordsInfo cut = analyzer.analyseBytes(good.left(good.size() - 2), name);
    // Losing 2 bytes leaves 7 of the last 9-byte input, so its 4 words and 20 seconds are gone and
    // the first input's 10 words and 5 seconds remain.
    EXPECT_EQ(cut.words, 10);
    EXPECT_EQ(cut.duration, 5);
    // A header alone is a day without writing.
    EXPECT_EQ(analyzer.analyseBytes(good.left(37), name).words, 0);
}

TEST(WriteRangeStatTest, PreferredPeriods)
{
    struct Case
    {
        const char *name;
        OrderedIntMap frequents;
        QList<int> periods;
        const char *preference;
    };
    // Periods are chosen when their count lies above the median: of 10, 3 and 2 the median is 3,
    // so just the first qualifies. When hours 8 and 14 tie at 2, none lies above it and the later
    // period is kept, so the list is empty only without any counts.
    const Case cases[] = {
        {"none", {}, {}, "偏好进行码字"},
        {"above the median", {{1, 10}, {9, 3}, {22, 2}}, {0}, "偏好凌晨进行码字"},
        {"a single period", {{13, 1}}, {3}, "偏好中午进行码字"},
        {"two above", {{6, 9}, {7, 1}, {15, 1}, {19, 8}, {23, 1}}, {1, 5}, "偏好早晨、晚上进行码字"},
        {"all equal keeps the last", {{8, 2}, {14, 2}}, {4}, "偏好下午进行码字"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WriteRangeStat stat = WriteRangeStat::analyse(c.frequents);
        EXPECT_EQ(stat.hours.size(), 24);
        EXPECT_EQ(stat.periods, c.periods);
        EXPECT_EQ(stat.preference(), QString::fromUtf8(c.preference));
    }
    EXPECT_EQ(WriteRangeStat::analyse({{1, 10}, {9, 3}}).hours[1], 10);
    // The index 7 is out of range and raises an error instead of giving an empty name.
    EXPECT_THROW(WriteRangeStat::periodName(7), AppException);
}
