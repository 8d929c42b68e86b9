/*
 * Drives the writing-statistics view model through the fixture's store, clock and sync manager,
 * and checks the texts, bars, axes and calendar cells it offers for display. A test sets the clock
 * and files records, calls started() to build the view model and wait for its first load, then
 * reads the results. A clock or record changed after that shows up through another load, which the
 * test awaits or a sync event sets off. Parameterised suites carry the tables of units, month
 * lengths, durations and calendar grids. Tests of overlapping loads put a gate between the store
 * and the view model, so that an older load can be made to end last.
 */
#include "desktop/page/home/mine/vm/write_data_page_vm.h"
#include "mine_fixture.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/write_range_stat.h"
#include "testkit/case_name.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/time/times.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The store's answers, with the week held back for one load until the test lets it go.
class GatedSource : public WriteDataSource
{
public:
    // Keeps a reference to the real source without owning it, so that source has to outlive this
    // one.
    explicit GatedSource(WriteDataSource &real)
        : _real(real)
    {
        // One start lets go once; the timer stays idle until a test starts it, so a held load
        // waits as long as the test needs.
        gate.setSingleShot(true);
    }

    // Set this after started(), or the first load would take the hold and started() would wait on
    // a gate that has not been started.
    bool holdNextWeek = false;
    bool holdNextMonth = false;
    QTimer gate;

    // Reads the store first and waits afterwards, so a held load returns the answer it got before
    // the wait, even if the store has changed since.
    QCoro::Task<QList<WriteStatDay>> getWeekRecords() override
    {
        auto reading = _real.getWeekRecords();
        QList<WriteStatDay> days = co_await std::move(reading);
        if (holdNextWeek) {
            // Cleared before the wait, so a second load that comes while this one is held passes
            // straight through.
            holdNextWeek = false;
            // A timeout is not remembered: the gate must be started while the load is already
            // waiting here, or the load misses it.
            co_await qCoro(&gate, &QTimer::timeout);
        }
        co_return days;
    }
    // Works as the week's read does, with its own flag but the same gate, so one start releases
    // whatever is waiting on either.
    QCoro::Task<QList<WriteStatDay>> getMonthRecords(QDate date) override
    {
        auto reading = _real.getMonthRecords(date);
        QList<WriteStatDay> days = co_await std::move(reading);
        if (holdNextMonth) {
            holdNextMonth = false;
            co_await qCoro(&gate, &QTimer::timeout);
        }
        co_return days;
    }
    // The overview and today's record are passed on without any hold.
    QCoro::Task<WriteStatOverview> getOverview() override { return _real.getOverview(); }
    QCoro::Task<WriteStatToday> getTodayRecord() override { return _real.getTodayRecord(); }

private:
    WriteDataSource &_real;
};

// Base of the view model's tests; the store, clock, sync manager and helpers such as filed() and
// typed() come from the statistics fixture.
class WriteDataVmTest : public StatisticsFixture
{
protected:
    void TearDown() override
    {
        // The view model was given pointers to the fixture's clock, sync manager and timers, so it
        // goes before the fixture takes those down. A test that never called started() deletes a
        // null pointer, which does nothing.
        delete vm;
        StatisticsFixture::TearDown();
    }

    // The view model started as the tab starts it, with its first loads done.
    WriteDataPageVm *started(WriteDataSource *from = nullptr)
    {
        // Uses the fixture's own source unless a test passes another, such as a gated one. Call it
        // once in a test: a second call would lose the first view model, since TearDown deletes
        // just the one held in vm.
        vm = new WriteDataPageVm(from ? from : source.get(), &statsClock, &syncManager(), &timers);
        vm->initState();
        // Waiting here lets a test read figures straight after started(); records meant for the
        // first load must be filed before it.
        waitFor(vm->reload());
        return vm;
    }

    // Bar heights in the chart's unit, not raw counts: 4500 words come out as 4.5 when the chart
    // counts in thousands.
    static QList<double> ys(const QList<ChartData> &bars)
    {
        QList<double> values;
        for (const ChartData &bar : bars)
            values << bar.y;
        return values;
    }
    // The axis label of each bar: a weekday character in the week range, the day number in the
    // month range.
    static QStringList labels(const QList<ChartData> &bars)
    {
        QStringList texts;
        for (const ChartData &bar : bars)
            texts << bar.currentWeek();
        return texts;
    }

    // Owned by the test: created in started() and deleted in TearDown.
    WriteDataPageVm *vm = nullptr;
};

} // namespace

// Without any statistics every figure reads 0 and the charts keep their smallest axes.
TEST_F(WriteDataVmTest, NoStatisticsShowTheStartFigures)
{
    started();
    EXPECT_EQ(vm->today().summary, QStringLiteral("今日尚未码字，不要偷懒哦~"));
    EXPECT_EQ(vm->today().words, QStringLiteral("0"));
    EXPECT_EQ(vm->today().devices, QStringLiteral("0"));
    EXPECT_EQ(vm->overview().beginTime, QStringLiteral("0"));
    EXPECT_EQ(vm->overview().finishTime, QStringLiteral("0"));
    EXPECT_EQ(vm->overview().totalWord, QStringLiteral("0"));
    // The book count does not come from the writing records, so it is 3 even with none filed.
    EXPECT_EQ(vm->overview().bookCount, QStringLiteral("3"));
    // The clock stands at 6 March 2024: three years from 13 September 2020 make 1095 days, and 175
    // more reach that date, 1270 in all.
    EXPECT_EQ(vm->overview().companion, QStringLiteral("2020年09月13日至今 · 与墨岚创作相伴1270天"));
    EXPECT_EQ(vm->preferenceText(), QStringLiteral("偏好进行码字"));
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字0字"));
    EXPECT_EQ(vm->timeTotalText(), QStringLiteral("本周累计码字0时0分"));
    EXPECT_EQ(ys(vm->writeChartData()), QList<double>(7, 0.0));
    EXPECT_EQ(labels(vm->writeChartData()),
        (QStringList {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
            QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")}));
    // The axis top never falls to 0 for an empty chart; 2 is the least it takes.
    EXPECT_EQ(vm->writeAxisTop(), 2);
    EXPECT_EQ(vm->timeAxisTop(), 2);
    EXPECT_EQ(vm->timeLabelFormat(), QStringLiteral("{value}分"));
    // One bar for each hour of the day, present even when nothing was written.
    EXPECT_EQ(vm->periodChartData().size(), 24);
    EXPECT_EQ(vm->periodChartData().first().x, QStringLiteral("00:00"));
    EXPECT_EQ(vm->periodChartData().at(9).x, QStringLiteral("09:00"));
    EXPECT_EQ(vm->periodChartData().last().x, QStringLiteral("23:00"));
    EXPECT_EQ(vm->periodAxisTop(), 12);
    EXPECT_EQ(vm->calendar().writeDays, QStringLiteral("0"));
    // Idle days of the current month are counted up to today, so 1 to 6 March give 6 rather than
    // 31.
    EXPECT_EQ(vm->calendar().idleDays, QStringLiteral("6"));
    EXPECT_EQ(vm->calendar().total, QStringLiteral("累计0字"));
}

namespace {

// One filed day and what both charts must make of it. Words and time choose their units
// separately, so each has its own height, unit flag, label format, axis top and total.
struct ScaleCase
{
    // Ends up in the test's name, so it has to be unique within the suite and free of spaces.
    const char *name;
    // Monday's words and seconds (this week).
    qint64 words;
    qint64 seconds;
    double wordsY;
    // True when the bars count thousands of words; false when they count single words.
    bool wordsThan;
    QString wordsFormat;
    int wordsTop;
    QString wordsTotal;
    double timeY;
    // True when the bars count hours; false when they count minutes.
    bool timeThan;
    QString timeFormat;
    int timeTop;
    QString timeTotal;
};

class ChartScaleTest
    : public WriteDataVmTest
    , public ::testing::WithParamInterface<ScaleCase>
{
};

} // namespace

// The charts' units and axes follow the largest day, from a day of nothing to one of ten million words.
TEST_P(ChartScaleTest, AxesAndTotalsFollowTheLargestDay)
{
    const ScaleCase &c = GetParam();
    // Monday of the fixture's current week is the one day filed, so it is both the largest day and
    // the week's total.
    filed(QDate(2024, 3, 4), c.words, c.seconds);
    started();
    ASSERT_EQ(vm->writeChartData().size(), 7);
    const ChartData monday = vm->writeChartData().first();
    EXPECT_EQ(monday.x.date(), QDate(2024, 3, 4));
    EXPECT_DOUBLE_EQ(monday.y, c.wordsY);
    EXPECT_EQ(monday.isThan, c.wordsThan);
    // Sunday's bar is empty, yet it must carry Monday's unit: the unit belongs to the chart, not
    // to a single bar.
    EXPECT_EQ(vm->writeChartData().last().isThan, c.wordsThan) << "every bar carries the unit";
    EXPECT_EQ(vm->writeLabelFormat(), c.wordsFormat);
    EXPECT_EQ(vm->writeAxisTop(), c.wordsTop);
    EXPECT_EQ(vm->writeTotalText(), c.wordsTotal);
    // The height is a quotient such as 59 / 60, so it is compared with a small tolerance.
    EXPECT_NEAR(vm->timeChartData().first().y, c.timeY, 1e-9);
    EXPECT_EQ(vm->timeChartData().last().isThan, c.timeThan);
    EXPECT_EQ(vm->timeLabelFormat(), c.timeFormat);
    EXPECT_EQ(vm->timeAxisTop(), c.timeTop);
    EXPECT_EQ(vm->timeTotalText(), c.timeTotal);
}

// Axis tops are the largest bar rounded up, with 2 as the least: 4.5 gives 5, 125 minutes are
// 2.083 hours and give 3, and 86399 seconds are just under 24 hours and give 24. Totals keep the
// plain count: 4500 words stay 4500 while the bar reads 4.5. A time under a minute but above 0 is
// told as one minute, though its bar keeps the fraction. Negative words draw a bar of 0 but stay
// negative in the total.
INSTANTIATE_TEST_SUITE_P(Statistics, ChartScaleTest,
    ::testing::Values(
        ScaleCase {"nothing", 0, 0, 0, false, QStringLiteral("{value}"), 2, QStringLiteral("本周累计码字0字"),
            0, false, QStringLiteral("{value}分"), 2, QStringLiteral("本周累计码字0时0分")},
        ScaleCase {"words999", 999, 59, 999, false, QStringLiteral("{value}"), 999,
            QStringLiteral("本周累计码字999字"), 59.0 / 60, false, QStringLiteral("{value}分"), 2,
            QStringLiteral("本周累计码字0时1分")},
        ScaleCase {"words4500", 4500, 3600, 4.5, true, QStringLiteral("{value}k"), 5,
            QStringLiteral("本周累计码字4500字"), 1.0, true, QStringLiteral("{value}h"), 2,
            QStringLiteral("本周累计码字1时0分")},
        ScaleCase {"tenMillionWords", 10'000'000, 86'399, 10000, true, QStringLiteral("{value}k"), 10000,
            QStringLiteral("本周累计码字10000000字"), 86399.0 / 3600, true, QStringLiteral("{value}h"), 24,
            QStringLiteral("本周累计码字23时59分")},
        ScaleCase {"minutes", 1, 125 * 60, 1, false, QStringLiteral("{value}"), 2,
            QStringLiteral("本周累计码字1字"), 125.0 / 60, true, QStringLiteral("{value}h"), 3,
            QStringLiteral("本周累计码字2时5分")},
        ScaleCase {"negativeWords", -50, 30, 0, false, QStringLiteral("{value}"), 2,
            QStringLiteral("本周累计码字-50字"), 0.5, false, QStringLiteral("{value}分"), 2,
            QStringLiteral("本周累计码字0时1分")}),
    testkit::CaseName());

namespace {

// A day in a month of a given length, with the number of bars and the label step that length must
// give.
struct MonthCase
{
    const char *name;
    QDate today;
    int days;
    int interval;
};

class MonthBarsTest
    : public WriteDataVmTest
    , public ::testing::WithParamInterface<MonthCase>
{
};

} // namespace

// The month range has one bar per day of the month, a label every fourth day (third in a 28-day
// month); the week range comes back with seven bars and every label.
TEST_P(MonthBarsTest, MonthRangeHasADayABar)
{
    const MonthCase &c = GetParam();
    // The clock is set before started(), because the load takes its month from it.
    setNow(c.today, QTime(12, 0));
    filed(QDate(c.today.year(), c.today.month(), 1), 1200, 600);
    started();
    // Nothing is awaited after the switch: the first load has already brought the month's records,
    // and switching just rebuilds the bars from them.
    vm->switchWriteData(1);
    // The two charts keep their ranges apart, so each is switched by its own call.
    vm->switchTimeData(1);
    EXPECT_FALSE(vm->writeWeekSelected());
    EXPECT_EQ(vm->writeRedraw(), 10000);
    // Days after today get bars too: on 14 February 2023 there are still 28.
    ASSERT_EQ(vm->writeChartData().size(), c.days);
    EXPECT_EQ(vm->timeChartData().size(), c.days);
    EXPECT_EQ(vm->writeLabelInterval(), c.interval);
    EXPECT_EQ(vm->timeLabelInterval(), c.interval);
    EXPECT_EQ(vm->writeChartData().first().currentWeek(), QStringLiteral("1"));
    EXPECT_EQ(vm->writeChartData().last().currentWeek(), QString::number(c.days));
    EXPECT_FALSE(vm->writeChartData().first().isWeekBar);
    // 1200 words pass the thousand, so the bar stands at 1.2 while the total below stays in single
    // words.
    EXPECT_DOUBLE_EQ(vm->writeChartData().first().y, 1.2);
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本月累计码字1200字"));
    EXPECT_EQ(vm->timeTotalText(), QStringLiteral("本月累计码字0时10分"));

    vm->switchWriteData(0);
    EXPECT_TRUE(vm->writeWeekSelected());
    EXPECT_EQ(vm->writeRedraw(), 0);
    EXPECT_EQ(vm->writeLabelInterval(), 1);
    EXPECT_EQ(vm->writeChartData().size(), 7);
    // Switching to the range shown rebuilds the same bars.
    const QList<ChartData> week = vm->writeChartData();
    vm->switchWriteData(0);
    EXPECT_EQ(vm->writeChartData(), week);
}

// The lengths 28, 29, 30 and 31 are each covered; 28 alone takes the step of 3.
INSTANTIATE_TEST_SUITE_P(Statistics, MonthBarsTest,
    ::testing::Values(MonthCase {"commonFebruary", QDate(2023, 2, 14), 28, 3},
        MonthCase {"leapFebruary", QDate(2024, 2, 29), 29, 4}, MonthCase {"april", QDate(2024, 4, 30), 30, 4},
        MonthCase {"january", QDate(2025, 1, 31), 31, 4}),
    testkit::CaseName());

// On a Sunday the week runs from the Monday six days before, and today's bar is labelled "日"; on a
// Monday the week starts afresh.
TEST_F(WriteDataVmTest, WeekEndsOnSundayAndStartsOnMonday)
{
    setNow(QDate(2024, 3, 10), QTime(21, 0));
    filed(QDate(2024, 3, 4), 100, 60);
    // If the week wrongly took in this Sunday, the total would be 1139 instead of 140.
    filed(QDate(2024, 3, 3), 999, 60); // the Sunday before
    typed(deviceA, 40, 20);
    started();
    ASSERT_EQ(vm->writeChartData().size(), 7);
    EXPECT_EQ(vm->writeChartData().first().x.date(), QDate(2024, 3, 4));
    EXPECT_EQ(vm->writeChartData().last().x.date(), QDate(2024, 3, 10));
    EXPECT_EQ(vm->writeChartData().last().currentWeek(), QStringLiteral("日"));
    // The first bar comes from a filed day and the last from today's typing records; the week
    // joins both kinds.
    EXPECT_EQ(ys(vm->writeChartData()), (QList<double> {100, 0, 0, 0, 0, 0, 40}));
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字140字"));
    EXPECT_EQ(vm->today().words, QStringLiteral("40"));
    EXPECT_EQ(WriteDataPageVm::toChinese(7), QStringLiteral("日"));

    setNow(QDate(2024, 3, 11), QTime(8, 0));
    // Moving the clock alone changes nothing shown; the new week appears with the next load.
    // Sunday's 40 words now belong to the week before.
    waitFor(vm->reload());
    EXPECT_EQ(vm->writeChartData().first().x.date(), QDate(2024, 3, 11));
    EXPECT_EQ(ys(vm->writeChartData()), QList<double>(7, 0.0));
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字0字"));
}

// Today's figures merge every device's records; the summary runs from entering the editor on one
// device to leaving it on another.
TEST_F(WriteDataVmTest, TodayMergesTheDevices)
{
    const QDate today = statsClock.localNow().date();
    // The first device enters at 08:55 and types 99 + 1 words; the second types 39 + 1 and leaves
    // at 14:05. Together that makes 140 words on 2 devices.
    engine->addRecord(key(today), deviceA,
        wordsFile(deviceA, key(today),
            {{WriteEvent::enter, at(today, 8, 55)}, {WriteEvent::input, at(today, 9, 0), 99},
                {WriteEvent::input, at(today, 9, 0, 30), 1}}));
    engine->addRecord(key(today), deviceB,
        wordsFile(deviceB, key(today),
            {{WriteEvent::input, at(today, 14, 0), 39}, {WriteEvent::input, at(today, 14, 0, 30), 1},
                {WriteEvent::leave, at(today, 14, 5)}}));
    started();
    // The merged record is read from the manager to build the expected texts, so the checks on
    // time, pauses and preference cover how the view model words them, not how they are computed.
    const WriteStatToday stored = waitFor(manager->getTodayRecord());
    EXPECT_EQ(vm->today().words, QStringLiteral("140"));
    EXPECT_EQ(vm->today().devices, QStringLiteral("2"));
    EXPECT_EQ(vm->today().time, WriteDataPageVm::Duration::of(stored.time));
    EXPECT_EQ(vm->today().lazy, QString::number(stored.lazy));
    // The time told adds the pauses to the writing time and is never less than a minute.
    EXPECT_EQ(vm->today().summary,
        QStringLiteral("08:55 - 14:05，使用墨岚创作")
            + Times::secondToHCh(qMax<qint64>(60, stored.time + stored.lazyDuration)));
    // The overview runs from the first input to the last one, 09:00 to 14:00, while the summary
    // above goes by entering and leaving the editor.
    EXPECT_EQ(vm->overview().beginTime, QStringLiteral("09:00"));
    EXPECT_EQ(vm->overview().finishTime, QStringLiteral("14:00"));
    EXPECT_EQ(vm->overview().dayCount, QStringLiteral("1"));
    EXPECT_EQ(vm->preferenceText(), WriteRangeStat::analyse(stored.frequents).preference());
    EXPECT_EQ(vm->periodAxisTop(), 12);
}

namespace {

// Seconds and the hour and minute texts they split into.
struct DurationCase
{
    const char *name;
    qint64 seconds;
    QString hours;
    QString minutes;
};

class DurationRuleTest : public ::testing::TestWithParam<DurationCase>
{
};

} // namespace

TEST_P(DurationRuleTest, HoursAndMinutesParts)
{
    const DurationCase &c = GetParam();
    EXPECT_EQ(WriteDataPageVm::Duration::of(c.seconds), (WriteDataPageVm::Duration {c.hours, c.minutes}));
}

// Minutes are rounded down, so 3599 seconds give 59 and never 60, and 3900 give 1 hour 5. The
// exception is a time between 0 and a minute, which is raised to 1 minute; exactly 0 stays 0.
INSTANTIATE_TEST_SUITE_P(Statistics, DurationRuleTest,
    ::testing::Values(DurationCase {"zero", 0, QStringLiteral("0"), QStringLiteral("0")},
        DurationCase {"aFewSeconds", 59, QStringLiteral("0"), QStringLiteral("1")},
        DurationCase {"aMinute", 60, QStringLiteral("0"), QStringLiteral("1")},
        DurationCase {"underAnHour", 3599, QStringLiteral("0"), QStringLiteral("59")},
        DurationCase {"anHourAndFive", 3900, QStringLiteral("1"), QStringLiteral("5")},
        DurationCase {"longDay", 86399, QStringLiteral("23"), QStringLiteral("59")}),
    testkit::CaseName());

namespace {

// A month to show, the days filed in it, and the counts and grid the calendar must give.
struct CalendarCase
{
    const char *name;
    // The first day of the month to show; the clock stays at the fixture's date, so the month may
    // be past, current or future.
    QDate shown;
    // Days of that month with words (day of month, words).
    QList<std::pair<int, qint64>> written;
    QString writeDays;
    QString idleDays;
    QString total;
    // The grid: first and last day, and the number of cells.
    QDate gridStart;
    QDate gridEnd;
};

class CalendarTest
    : public WriteDataVmTest
    , public ::testing::WithParamInterface<CalendarCase>
{
};

} // namespace

// The calendar counts the days written and idle in the month it shows and marks each cell: the
// grid runs from the Monday before the 1st to the Sunday after the last day.
TEST_P(CalendarTest, MonthCountsAndMarks)
{
    const CalendarCase &c = GetParam();
    for (const auto &[day, words] : c.written)
        filed(QDate(c.shown.year(), c.shown.month(), day), words, 600);
    started();
    // started() has loaded the current month; this load puts the wanted month in its place.
    waitFor(vm->loadMonthDateWords(c.shown));
    EXPECT_EQ(vm->calendar().writeDays, c.writeDays);
    EXPECT_EQ(vm->calendar().idleDays, c.idleDays);
    EXPECT_EQ(vm->calendar().total, c.total);
    const QList<WriteCalendarCell> cells = vm->calendarCells();
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(cells.first().date, c.gridStart);
    EXPECT_EQ(cells.last().date, c.gridEnd);
    // The grid is made of whole weeks, five or six rows in these cases.
    EXPECT_EQ(cells.size() % 7, 0);
    const QDate today = statsClock.localNow().date();
    for (const WriteCalendarCell &cell : cells) {
        SCOPED_TRACE(cell.date.toString(Qt::ISODate).toStdString());
        const bool inMonth = cell.date.month() == c.shown.month() && cell.date.year() == c.shown.year();
        // Expected words stay 0 for a day not filed and for a cell of a neighbouring month.
        qint64 words = 0;
        for (const auto &[day, count] : c.written) {
            if (inMonth && cell.date.day() == day)
                words = count;
        }
        EXPECT_EQ(vm->checkTodayIsWrite(cell.date), words);
        // Being outside the month is tested before being in the future: 1 June in May's grid is
        // both, and must be marked outside.
        if (!inMonth)
            EXPECT_EQ(cell.mark, WriteCalendarCell::Mark::outside);
        else if (cell.date > today)
            EXPECT_EQ(cell.mark, WriteCalendarCell::Mark::future);
        else
            EXPECT_EQ(cell.mark, words ? WriteCalendarCell::Mark::written : WriteCalendarCell::Mark::idle);
        // The month shown must hold today for a cell to be marked as today.
        EXPECT_EQ(cell.today, inMonth && cell.date == today);
        EXPECT_EQ(cell.number, cell.today ? QStringLiteral("今") : QString::number(cell.date.day()));
        // Days after today show no count, while a past or current day without words shows 0.
        EXPECT_EQ(cell.words, cell.date > today ? QString() : QString::number(words));
    }
}

// Written and idle days add up to the days that count: the 6 so far in the current month (3 + 3),
// or the whole month for others, as 1 + 28 in February 2024. October 2023 starts on a Sunday, so
// its grid opens six days earlier and needs six weeks.
INSTANTIATE_TEST_SUITE_P(Statistics, CalendarTest,
    ::testing::Values(
        // Today (the 6th) counts from its typing records, not from the box; a filed day of 0 words
        // is a writing day marked idle.
        CalendarCase {"currentMonth", QDate(2024, 3, 1), {{1, 300}, {4, 20}, {5, 0}}, QStringLiteral("3"),
            QStringLiteral("3"), QStringLiteral("累计320字"), QDate(2024, 2, 26), QDate(2024, 3, 31)},
        CalendarCase {"futureMonth", QDate(2024, 5, 1), {}, QStringLiteral("0"), QStringLiteral("31"),
            QStringLiteral("累计0字"), QDate(2024, 4, 29), QDate(2024, 6, 2)},
        CalendarCase {"leapFebruary", QDate(2024, 2, 1), {{29, 5}}, QStringLiteral("1"), QStringLiteral("28"),
            QStringLiteral("累计5字"), QDate(2024, 1, 29), QDate(2024, 3, 3)},
        CalendarCase {"commonFebruary", QDate(2023, 2, 1), {{1, 7}, {28, 8}}, QStringLiteral("2"),
            QStringLiteral("26"), QStringLiteral("累计15字"), QDate(2023, 1, 30), QDate(2023, 3, 5)},
        CalendarCase {"startsOnSunday", QDate(2023, 10, 1), {{1, 9}}, QStringLiteral("1"),
            QStringLiteral("30"), QStringLiteral("累计9字"), QDate(2023, 9, 25), QDate(2023, 11, 5)}),
    testkit::CaseName());

// The month buttons cross the years in both directions and have no limit.
TEST_F(WriteDataVmTest, MonthButtonsCrossTheYears)
{
    setNow(QDate(2025, 1, 15), QTime(10, 0));
    filed(QDate(2024, 12, 24), 77, 60);
    started();
    EXPECT_EQ(vm->calendarMonth(), QDate(2025, 1, 1));
    // The day is given when the month shown holds today, and is 0 for other months, as after the
    // step back to December.
    EXPECT_EQ(vm->calendarDay(), 15);
    waitFor(vm->showPreviousMonth());
    EXPECT_EQ(vm->calendarMonth(), QDate(2024, 12, 1));
    EXPECT_EQ(vm->calendarDay(), 0);
    EXPECT_EQ(vm->calendar().total, QStringLiteral("累计77字"));
    EXPECT_EQ(vm->checkTodayIsWrite(QDate(2024, 12, 24)), 77);
    waitFor(vm->showNextMonth());
    waitFor(vm->showNextMonth());
    EXPECT_EQ(vm->calendarMonth(), QDate(2025, 2, 1));
    // February 2025 lies ahead of the clock, and its idle days are the full 28.
    EXPECT_EQ(vm->calendar().idleDays, QStringLiteral("28"));
}

// A load of a month the author has already left is dropped.
TEST_F(WriteDataVmTest, AMonthLeftBeforeItsLoadEndsIsNotShown)
{
    filed(QDate(2024, 2, 2), 50, 60);
    GatedSource gated(*source);
    started(&gated);
    // Set after started(), so the hold falls on the load of February below.
    gated.holdNextMonth = true;
    auto february = vm->showPreviousMonth();
    // The month moves as soon as the button is pressed, not when its load ends, so this second
    // press goes on from February to January. February has taken the hold by then, and January
    // loads freely.
    waitFor(vm->showPreviousMonth());
    gated.gate.start(0);
    // February's load ends last, with 50 words in hand. Waiting for it gives it the chance to
    // overwrite January before the checks.
    waitFor(std::move(february));
    EXPECT_EQ(vm->calendarMonth(), QDate(2024, 1, 1));
    EXPECT_EQ(vm->calendar().total, QStringLiteral("累计0字"));
}

// The clock passing midnight: the next load files yesterday and starts today empty.
TEST_F(WriteDataVmTest, TheClockPassingMidnight)
{
    setNow(QDate(2024, 3, 10), QTime(23, 59, 50));
    typed(deviceA, 300, 23);
    started();
    EXPECT_EQ(vm->today().words, QStringLiteral("300"));
    // Today already counts as written, which leaves 9 of the first 10 days idle.
    EXPECT_EQ(vm->calendar().idleDays, QStringLiteral("9"));

    setNow(QDate(2024, 3, 11), QTime(0, 0, 10));
    waitFor(vm->reload());
    EXPECT_EQ(vm->today().summary, QStringLiteral("今日尚未码字，不要偷懒哦~"));
    EXPECT_EQ(vm->today().words, QStringLiteral("0"));
    EXPECT_EQ(vm->writeChartData().first().x.date(), QDate(2024, 3, 11));
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字0字"));
    // Yesterday is a filed day of the month now.
    vm->switchWriteData(1);
    // Index 9 is the 10th of the month. With 300 words as the largest day the chart counts single
    // words, so the bar is 300 and not 0.3.
    EXPECT_DOUBLE_EQ(vm->writeChartData().at(9).y, 300);
    EXPECT_EQ(vm->calendar().writeDays, QStringLiteral("1"));
    // 11 days have begun and one of them was written, so 10 are idle, today included.
    EXPECT_EQ(vm->calendar().idleDays, QStringLiteral("10"));
    EXPECT_EQ(vm->overview().totalWord, QStringLiteral("300"));
}

// A slow load that started first never overwrites the figures of one that started after it.
TEST_F(WriteDataVmTest, ASlowOlderLoadNeverOverwritesANewerOne)
{
    filed(QDate(2024, 3, 4), 100, 60);
    GatedSource gated(*source);
    started(&gated);
    // The first load is done, so the hold goes to the reload started next.
    gated.holdNextWeek = true;
    auto older = vm->reload();
    // Filing the same day again replaces its words: the newer load shows 200, not 300.
    filed(QDate(2024, 3, 4), 200, 60);
    waitFor(vm->reload());
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字200字"));
    gated.gate.start(0);
    // The older load has to run to its end before the checks are repeated; otherwise they would
    // pass without its result ever arriving.
    waitFor(std::move(older));
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字200字"));
    EXPECT_DOUBLE_EQ(vm->writeChartData().first().y, 200);
}

// The end of every sync run reloads the figures; a page that is hidden holds the write-record
// refreshes back.
TEST_F(WriteDataVmTest, ASyncRunReloads)
{
    started();
    int reloads = 0;
    // Counts finished reloads, so the test can tell one set off by the sync event from figures
    // that were there before.
    QObject::connect(vm, &WriteDataPageVm::reloaded, vm, [&reloads] { ++reloads; });
    filed(QDate(2024, 3, 5), 10, 60);
    syncManager().dispatchListenerEvent(TaskValue::array({"onSequenceChange", 9}));
    // The event starts a load that nothing here can await, so the test waits for its signal before
    // it reads the total.
    ASSERT_TRUE(waitUntil([&] { return reloads > 0; }));
    EXPECT_EQ(vm->writeTotalText(), QStringLiteral("本周累计码字10字"));
    vm->dispose();
    // The count starts again after dispose(), so anything above 0 must come from the second event.
    reloads = 0;
    syncManager().dispatchListenerEvent(TaskValue::array({"onSequenceChange", 10}));
    // Gives a reload that was wrongly queued a chance to run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 0) << "a disposed page hears no more";
}
