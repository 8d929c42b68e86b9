/*
 * Checks how typing records are turned into daily statistics: today is summed from its records at
 * each request, while past days are filed into a per-account box and their rows marked as
 * archived. The tests plant records through the engine, ask the manager for today, week, month or
 * overview, and then look into the box and at the archive marks. A finished filing run is shared
 * for a second, so a test that changes past records or the account moves the engine's timers by
 * 1000 ms to get a new run.
 */
#include "module/write/write_data_manager.h"
#include "words_fixture.h"

#include <gtest/gtest.h>

namespace {

class StatisticsTest : public WordsFixture
{
protected:
    void SetUp() override
    {
        WordsFixture::SetUp();
        // A Wednesday.
        clock.setLocal(today, QTime(20, 0));
        // Made after the clock is set, so the manager never sees another date than the fixed
        // Wednesday.
        manager = std::make_unique<WriteDataManager>(*engine);
    }
    void TearDown() override
    {
        // The manager holds on to the engine, so it has to go before the base class destroys that.
        manager.reset();
        WordsFixture::TearDown();
    }

    // The same day key names the record's row, the file's header and the entry in the box.
    static qint64 key(const QDate &date) { return WriteDataManager::dayKey(date); }
    // A day of writing: `words` typed at 9:00 and 30 s later.
    qint64 wrote(const QDate &date, const QString &device, qint32 words, int hour = 9)
    {
        // The words are split over two inputs: 100 becomes 99 at the full hour and 1 more 30
        // seconds later. The first unit holds an absolute time, the second one only 30.
        return engine->addRecord(key(date), device,
            wordsFile(device, key(date),
                {{WriteEvent::input, at(date, hour, 0), words - 1}, {WriteEvent::input, 30, 1}}));
    }
    std::optional<WriteStatDay> boxed(const QDate &date)
    {
        // The box is opened and closed for each look and is always the one of uid 7, whatever
        // account the engine has at that moment.
        const std::shared_ptr<Box> box = Dataset::openBox(QStringLiteral("calendar_7"));
        std::optional<WriteStatDay> day = box->getAs<WriteStatDay>(key(date));
        Dataset::closeBox(box);
        return day;
    }
    static QList<QDate> datesOf(const QList<WriteStatDay> &days)
    {
        QList<QDate> dates;
        for (const WriteStatDay &d : days)
            dates << d.day.date();
        return dates;
    }

    const QDate today {2024, 3, 6};
    std::unique_ptr<WriteDataManager> manager;
};

} // namespace

TEST_F(StatisticsTest, TodaySumsTheDevices)
{
    EXPECT_EQ(waitFor(manager->getTodayRecord()).word, 0);
    EXPECT_EQ(waitFor(manager->getTodayRecord()).deviceCnt(), 0);
    // No timer moves between these requests, yet the new records show up below: today is not held
    // back by the shared run.
    wrote(today, deviceA, 100);
    wrote(today, deviceB, 40, 14);
    const WriteStatToday stat = waitFor(manager->getTodayRecord());
    EXPECT_EQ(stat.word, 140);
    EXPECT_EQ(stat.deviceIds, (QStringList {deviceA, deviceB}));
    EXPECT_EQ(stat.day, QDateTime(today, QTime(0, 0), Qt::UTC));
    // Both inputs of a device fall into the same hour, and that hour still counts 1 and not 2.
    EXPECT_EQ(stat.frequents, (OrderedIntMap {{9, 1}, {14, 1}}));
    // Each first input earns half a second a word, the next one its 30-second gap.
    EXPECT_EQ(stat.time, (50 + 30) + (20 + 30));
}

TEST_F(StatisticsTest, AnUnreadableFileIsLeftOut)
{
    wrote(today, deviceA, 100);
    // These bytes are no valid record file, so the row exists but adds neither words nor a device.
    engine->addRecord(key(today), deviceB, QByteArray("broken"));
    EXPECT_EQ(waitFor(manager->getTodayRecord()).word, 100);
    // With nothing readable today counts as no writing.
    WriterDatabaseUi::db().database().exec(
        QStringLiteral("DELETE FROM `write_record` WHERE `deviceId` = '%1'").arg(deviceA));
    const WriteStatToday none = waitFor(manager->getTodayRecord());
    EXPECT_EQ(none.word, 0);
    EXPECT_TRUE(none.deviceIds.isEmpty());
}

TEST_F(StatisticsTest, PastDaysAreFiledOnceIntoTheBox)
{
    const qint64 monA = wrote(today.addDays(-2), deviceA, 50);
    wrote(today.addDays(-2), deviceB, 30);
    wrote(today.addDays(-1), deviceA, 20);
    const qint64 todays = wrote(today, deviceA, 7);

    const QList<WriteStatDay> week = waitFor(manager->getWeekRecords());
    EXPECT_EQ(datesOf(week), (QList<QDate> {today.addDays(-2), today.addDays(-1), today}));
    EXPECT_EQ(week[0].word, 80);
    EXPECT_EQ(week[2].word, 7);
    EXPECT_EQ(boxed(today.addDays(-2))->word, 80);
    // Today is part of the week's answer but stays out of the box, and its record stays
    // unarchived, since more can still be written.
    EXPECT_FALSE(boxed(today).has_value());
    EXPECT_TRUE(engine->archived(monA));
    EXPECT_FALSE(engine->archived(todays));

    const WriteStatOverview overview = waitFor(manager->getOverview());
    EXPECT_EQ(overview.dayCount, 3);
    // 50 + 30 + 20 from the box and today's 7, which the overview adds although it is not filed.
    EXPECT_EQ(overview.totalWord, 107);
    EXPECT_EQ(overview.maxWord, 80);
    EXPECT_EQ(overview.bookCount, 3);
}

TEST_F(StatisticsTest, WeekStartsOnMonday)
{
    wrote(QDate(2024, 3, 3), deviceA, 9); // Sunday before
    wrote(QDate(2024, 3, 4), deviceA, 10); // Monday
    // The Sunday record is a past day too, but it belongs to the week before and must not appear.
    EXPECT_EQ(datesOf(waitFor(manager->getWeekRecords())), QList<QDate> {QDate(2024, 3, 4)});

    // On a Monday only today can be in the week.
    clock.setLocal(QDate(2024, 3, 11), QTime(8, 0));
    // Lets the run finished under the old date expire, so the next request works with the new one.
    engine->timers.advance(1000);
    EXPECT_TRUE(waitFor(manager->getWeekRecords()).isEmpty());
    wrote(QDate(2024, 3, 11), deviceA, 3, 7);
    EXPECT_EQ(datesOf(waitFor(manager->getWeekRecords())), QList<QDate> {QDate(2024, 3, 11)});
}

TEST_F(StatisticsTest, MonthUpToToday)
{
    wrote(QDate(2024, 2, 29), deviceA, 5);
    wrote(QDate(2024, 3, 1), deviceA, 6);
    wrote(today, deviceA, 7);
    // The argument only chooses the month: the 20th lies after today, and the answer still covers
    // March from its first day.
    EXPECT_EQ(datesOf(waitFor(manager->getMonthRecords(QDate(2024, 3, 20)))),
        (QList<QDate> {QDate(2024, 3, 1), today}));
    EXPECT_EQ(
        datesOf(waitFor(manager->getMonthRecords(QDate(2024, 2, 1)))), QList<QDate> {QDate(2024, 2, 29)});
    EXPECT_TRUE(waitFor(manager->getMonthRecords(QDate(2024, 1, 15))).isEmpty());
}

TEST_F(StatisticsTest, ADayChangedBySyncIsFiledAgainFromAllItsRecords)
{
    wrote(today.addDays(-1), deviceA, 20);
    waitFor(manager->getWeekRecords());
    EXPECT_EQ(boxed(today.addDays(-1))->word, 20);
    // Another device's record of yesterday arrives; the store marks the day unfiled again.
    wrote(today.addDays(-1), deviceB, 5);
    // Adding deviceB's row leaves deviceA's marked as filed. Both need the reset, or the new sum
    // would hold only the 5 words instead of 20 + 5 = 25.
    engine->markUnarchived();
    // Within a second the finished run is shared; after it the next request files again.
    EXPECT_EQ(waitFor(manager->getWeekRecords())[0].word, 20);
    engine->timers.advance(1000);
    EXPECT_EQ(waitFor(manager->getWeekRecords())[0].word, 25);
    EXPECT_EQ(waitFor(manager->getOverview()).dayCount, 1);
}

TEST_F(StatisticsTest, DamagedDaysAreNotFiled)
{
    const QDate yesterday = today.addDays(-1);
    wrote(yesterday, deviceA, 20);
    waitFor(manager->getWeekRecords());
    ASSERT_TRUE(boxed(yesterday).has_value());
    // A file whose working time comes out negative is treated as damaged: the day's entry goes.
    engine->addRecord(key(yesterday), deviceB,
        wordsFile(deviceB, key(yesterday),
            {{WriteEvent::input, at(yesterday, 9, 0), 1}, {WriteEvent::input, 100, 1},
                {WriteEvent::input, 10, 1}}));
    WriterDatabaseUi::db().database().exec(
        QStringLiteral("UPDATE `write_record` SET `archive` = 0 WHERE `deviceId` = '%1'").arg(deviceB));
    engine->timers.advance(1000);
    // deviceA's record is filed already, so only deviceB's was read: the day is gone from the box.
    EXPECT_TRUE(waitFor(manager->getWeekRecords()).isEmpty());
    EXPECT_FALSE(boxed(yesterday).has_value());
}

TEST_F(StatisticsTest, TheBoxFollowsTheAccount)
{
    wrote(today.addDays(-1), deviceA, 20);
    waitFor(manager->getWeekRecords());
    // Only the uid changes. The row was filed for account 7 already, so nothing lands in the box
    // of account 8.
    engine->accountUid = 8;
    engine->timers.advance(1000);
    EXPECT_EQ(waitFor(manager->getOverview()).dayCount, 0);
    engine->accountUid = 7;
    // Switching back finds the first box unchanged; leaving an account does not empty its box.
    EXPECT_EQ(waitFor(manager->getOverview()).dayCount, 1);
    waitFor(manager->clear());
    EXPECT_EQ(waitFor(manager->getOverview()).dayCount, 0);
}

TEST_F(StatisticsTest, TheGuestBoxCanBeDeleted)
{
    const std::shared_ptr<Box> guest = Dataset::openBox(QStringLiteral("calendar_0"));
    guest->put(qint64(1), WriteStatDay::noWrite(QDateTime(today, QTime(0, 0), Qt::UTC)));
    // The test gives up its handle before the deletion and opens a new one after it, so the length
    // comes from a freshly opened box.
    Dataset::closeBox(guest);
    cleanSingleModeWriteWords();
    const std::shared_ptr<Box> again = Dataset::openBox(QStringLiteral("calendar_0"));
    EXPECT_EQ(again->length(), 0);
    Dataset::closeBox(again);
}
