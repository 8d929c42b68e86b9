/*
 * Drives the collector that appends a writing session to the day's words file, and reads back both
 * the raw bytes and the analysed result. A batch given to input or finish is queued, so the tests
 * wait for whenIdle, or poll the engine once they hold no collector, before they look at the file.
 * The engine of the fixture stands for the outside world: it keeps the records and logs commits
 * and word credits. A batch that is not forced parks its change, and flush, a forced batch or
 * finish commits it. The test clock sets both the day a collector belongs to and the time of its
 * leave unit.
 */
#include "module/editor/write_clock.h"
#include "module/write/write_words_collector.h"
#include "words_fixture.h"

#include <gtest/gtest.h>

namespace {

class CollectorTest : public WordsFixture
{
protected:
    void SetUp() override
    {
        WordsFixture::SetUp();
        clock.setLocal(march5, QTime(9, 30));
    }

    std::shared_ptr<WriteWordsCollector> collector()
    {
        // The collector is tied to the day of this moment; moving the clock later changes its
        // leave time, not its day.
        return WriteWordsCollector::create(clock.localNow(), *engine);
    }
    // The second counts from the start of the run, so an absolute input has to come first to give
    // it a base.
    static WriteWordsUnit input(qint64 second, int alter) { return {WriteWordsUnit::Input, second, alter}; }
    static WriteWordsUnit absolute(const QDateTime &local, int alter)
    {
        return {WriteWordsUnit::Input, WriteWordsFile::absoluteSecond(local), alter};
    }
    // The key does not depend on the time of day: noon gives the same key as the 9:30 at which the
    // collector is made.
    qint64 dayOf(const QDate &date) const { return WriteWordsFile::dayKey(QDateTime(date, QTime(12, 0))); }
    WriteWordsInfo analyseRecord(qint64 day, const QString &device = deviceA)
    {
        const std::optional<WriteRecordPo> record = engine->writeRecords().getWriteRecord(day, device);
        // An expectation does not stop the helper, so the missing record is handled again below
        // rather than dereferenced.
        EXPECT_TRUE(record.has_value());
        return WriteWordsAnalyzer().analyse(record ? record->words.path : QString());
    }

    const QDate march5 {2024, 3, 5};
};

} // namespace

TEST_F(CollectorTest, TheFirstBatchOfADayMakesTheFileAndItsRecord)
{
    const auto c = collector();
    const QDateTime now = clock.localNow();
    c->input({{WriteWordsUnit::Enter, WriteWordsFile::absoluteSecond(now)}, absolute(now, 10), input(20, 4)},
        false);
    waitFor(c->whenIdle());

    const qint64 day = dayOf(march5);
    EXPECT_EQ(c->day(), day);
    const QByteArray bytes = readFile(c->recordFile());
    // The header of 37 bytes is followed by an enter unit of 5 and two inputs of 9 each, 60 in
    // all.
    ASSERT_EQ(bytes.size(), 37 + 5 + 9 + 9);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes.mid(1, 32), deviceA.toUtf8());
    // Numbers in the file are big-endian; the day sits behind the version byte and the 32 bytes of
    // the id.
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 33), quint32(day));
    // The cache file holds the header the record was made with.
    EXPECT_EQ(readFile(storage().getCacheFile(QString::number(day) + QStringLiteral(".words"))).size(), 37);
    // Not forced: the change is parked, nothing committed yet.
    EXPECT_TRUE(engine->commits.isEmpty());
    // The parked change is filed under the account, here 7.
    EXPECT_TRUE(kv().containsKey(WriteRecordManager::modifyKey(7)));

    waitFor(c->flush());
    EXPECT_EQ(engine->commits.size(), 1);
    const WriteWordsInfo info = analyseRecord(day);
    EXPECT_EQ(info.words, 14);
    EXPECT_EQ(info.duration, 5 + 20);
}

TEST_F(CollectorTest, ALaterRunOfTheSameDayAppendsAfterTheFirst)
{
    const auto first = collector();
    // Finishing commits by itself, without a flush.
    first->finish({absolute(clock.localNow(), 10)});
    waitFor(first->whenIdle());
    EXPECT_EQ(engine->commits.size(), 1);

    clock.advanceSeconds(3600);
    const auto second = collector();
    second->finish({absolute(clock.localNow(), 6), input(10, 2)});
    waitFor(second->whenIdle());
    // The second collector finds the record of the day and continues its file, so the words are 10
    // + 6 + 2 = 18 and a single record remains. The clock stands at 10:30 while the last input
    // lies 10 seconds into the run, which is why the leave time comes before the finish time.
    const WriteWordsInfo info = analyseRecord(dayOf(march5));
    EXPECT_EQ(info.words, 18);
    EXPECT_EQ(info.beginTime->time(), QTime(9, 30));
    EXPECT_EQ(info.finishTime->time(), QTime(10, 30, 10));
    EXPECT_EQ(info.leaveTime->time(), QTime(10, 30));
    EXPECT_EQ(engine->writeRecords().getWriteRecords(dayOf(march5)).size(), 1);
}

TEST_F(CollectorTest, CreditsHandedToTheRaceAndTheRoom)
{
    const auto c = collector();
    c->input({absolute(clock.localNow(), 200), input(30, 5), input(120, 7), input(300, -3), input(300, 0),
                 input(301, 1)},
        false);
    waitFor(c->whenIdle());
    // Each pair holds the words and the seconds credited for them. For 200 words half would be
    // 100, but 60 are given. The 5 words earn their gap of 30. The gap from 30 to 120 is too long
    // to count, so 7 words earn half, rounded up to 4. The deletion after another long gap earns
    // 1, the input of 0 words is not handed over, and the last one earns its gap of 1.
    const QList<std::pair<int, qint64>> expected {{200, 60}, {5, 30}, {7, 4}, {-3, 1}, {1, 1}};
    EXPECT_EQ(engine->wordInputs, expected);

    // A relative input at second 0 earns nothing here.
    engine->wordInputs.clear();
    c->input({absolute(clock.localNow(), 2), input(0, 3)}, false);
    waitFor(c->whenIdle());
    // The 3 words are still handed over, with 0 seconds.
    EXPECT_EQ(engine->wordInputs, (QList<std::pair<int, qint64>> {{2, 1}, {3, 0}}));

    // A failing room does not stop the append.
    engine->wordInputFailure = QStringLiteral("已离开小黑屋");
    const qint64 before = QFileInfo(c->recordFile()).size();
    c->input({input(2, 1)}, false);
    waitFor(c->whenIdle());
    // The input was written in full, 9 bytes, although the room raised an error for it.
    EXPECT_EQ(QFileInfo(c->recordFile()).size(), before + 9);
}

TEST_F(CollectorTest, FinishClosesTheCollector)
{
    const auto c = collector();
    c->input({absolute(clock.localNow(), 3)}, false);
    clock.advanceSeconds(42);
    c->finish({input(40, 1)});
    // Comes after finish, so it is dropped even though it is forced; the size below has no room
    // for a third input.
    c->input({input(50, 1)}, true);
    waitFor(c->whenIdle());
    EXPECT_TRUE(c->isClosed());
    const QByteArray bytes = readFile(c->recordFile());
    ASSERT_EQ(bytes.size(), 37 + 9 + 9 + 5);
    // The event code is the last byte of the leave unit, after its 4-byte second. That second is
    // the clock at the time of finish, 42 seconds after the start.
    EXPECT_EQ(bytes[bytes.size() - 1], char(WriteEvent::leave));
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + bytes.size() - 5), at(march5, 9, 30, 42));
    EXPECT_EQ(engine->commits.size(), 1);
}

TEST_F(CollectorTest, PauseUnitsCarryTheFrontFlag)
{
    const auto c = collector();
    const qint64 now = WriteWordsFile::absoluteSecond(clock.localNow());
    c->input({{WriteWordsUnit::Pause, now, 0, true}, {WriteWordsUnit::Resume, now + 5},
                 {WriteWordsUnit::Pause, now + 9, 0, false}},
        true);
    waitFor(c->whenIdle());
    const QByteArray bytes = readFile(c->recordFile());
    // A pause takes 6 bytes, one more than a resume, because the front flag follows its event
    // code.
    ASSERT_EQ(bytes.size(), 37 + 6 + 5 + 6);
    EXPECT_EQ(bytes[37 + 5], 1);
    // The second pause starts at 37 + 6 + 5, and its flag is again at offset 5 within the unit.
    EXPECT_EQ(bytes[37 + 6 + 5 + 5], 0);
    EXPECT_EQ(engine->commits.size(), 1);
}

TEST_F(CollectorTest, BatchesLandInTheOrderTheyCameAndOutliveTheirCollector)
{
    {
        // The handle lives just in this block, so it goes away while batches may still be waiting.
        // The queued work has to keep what it needs alive.
        const auto c = collector();
        c->input({absolute(clock.localNow(), 1)}, false);
        for (int i = 1; i <= 30; ++i)
            c->input({input(i, 1)}, false);
        c->finish({});
    } // the editor lets go at once
    // No collector is left to ask whenIdle, so the commit made by finish signals the end of the
    // work.
    ASSERT_TRUE(waitUntil([this] { return !engine->commits.isEmpty(); }));
    const QByteArray bytes
        = readFile(engine->writeRecords().getWriteRecord(dayOf(march5), deviceA)->words.path);
    ASSERT_EQ(bytes.size(), 37 + 31 * 9 + 5);
    // Unit 0 is the absolute input, so unit i holds second i. A batch written out of turn would
    // show up as a wrong second at its place.
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(qFromBigEndian<quint32>(bytes.constData() + 37 + i * 9), quint32(i));
}

TEST_F(CollectorTest, AHalfWrittenUnitIsCutBeforeTheNextAppend)
{
    const qint64 day = dayOf(march5);
    QByteArray bytes
        = wordsFile(deviceA, day, {{WriteEvent::input, at(march5, 8, 0), 10}, {WriteEvent::input, 20, 4}});
    // Leaves 6 of the 9 bytes of the second input, as a write broken off midway would.
    bytes.chop(3);
    engine->addRecord(day, deviceA, bytes);
    const auto c = collector();
    c->finish({absolute(clock.localNow(), 6)});
    waitFor(c->whenIdle());
    const WriteWordsInfo info = analyseRecord(day);
    // The damaged input's 4 words are lost: 10 + 6 = 16. Appending behind the 6 stray bytes would
    // shift the following units, so the file is cut back to 37 + 9 before the new input and the
    // leave unit are added.
    EXPECT_EQ(info.words, 16);
    EXPECT_EQ(QFileInfo(c->recordFile()).size(), 37 + 9 + 9 + 5);
}

TEST_F(CollectorTest, ADeviceIdThatDoesNotFitLosesTheBatch)
{
    // One character more than the 32 bytes the header has for the id.
    engine->device = QString(33, QLatin1Char('x'));
    const auto c = collector();
    c->input({absolute(clock.localNow(), 6)}, true);
    waitFor(c->whenIdle());
    // The header cannot be made, so neither a file nor a record is left behind, even for a forced
    // batch. The collector stays open.
    EXPECT_TRUE(c->recordFile().isEmpty());
    EXPECT_TRUE(engine->writeRecords().getWriteRecords(dayOf(march5)).isEmpty());
    // The next batch tries again.
    engine->device = deviceA;
    c->input({absolute(clock.localNow(), 6)}, true);
    waitFor(c->whenIdle());
    EXPECT_FALSE(c->recordFile().isEmpty());
}

// The editor's writing clock hands the units of a run that crosses midnight to two collectors.
TEST_F(CollectorTest, TypingAcrossMidnight)
{
    clock.setLocal(march5, QTime(23, 59, 40));
    WriteClock writing(
        [this](const QDateTime &local) -> std::shared_ptr<WriteWordsSink> {
            return WriteWordsCollector::create(local, *engine);
        },
        false, &clock);
    writing.setListener([](bool) {});
    writing.start();
    writing.onWords(12);
    // Ten ticks of a second each bring the clock to 23:59:50, still on the old day; the 20 ticks
    // further down carry it over midnight.
    for (int i = 0; i < 10; ++i) {
        clock.advanceSeconds(1);
        writing.onTimerTick();
    }
    writing.onWords(8);
    writing.commit();
    for (int i = 0; i < 20; ++i) {
        clock.advanceSeconds(1);
        writing.onTimerTick();
    }
    // Now 00:00:10 of the next day.
    writing.onWords(5);
    writing.commit();
    writing.stop();
    writing.finish();
    // Two commits are needed, one for each day; stopping at the first could read the new day's
    // record too early.
    ASSERT_TRUE(waitUntil([this] { return engine->commits.size() >= 2; }));

    const WriteWordsInfo before = analyseRecord(dayOf(march5));
    EXPECT_EQ(before.words, 20);
    EXPECT_EQ(before.enterTime->time(), QTime(23, 59, 40));
    EXPECT_EQ(before.leaveTime->time(), QTime(0, 0, 10)); // the clock when the old day was finished
    const WriteWordsInfo after = analyseRecord(dayOf(march5.addDays(1)));
    EXPECT_EQ(after.words, 5);
    EXPECT_EQ(after.day, dayOf(march5.addDays(1)));
    EXPECT_EQ(after.beginTime->date(), march5.addDays(1));
    EXPECT_EQ(after.beginTime->time(), QTime(0, 0, 10));
}

// A collector opened under one account writes nothing into the next one's records after a switch.
TEST_F(CollectorTest, AfterAnAccountSwitchTheRecordIsNoLongerWritten)
{
    const auto c = collector();
    c->input({absolute(clock.localNow(), 10)}, false);
    waitFor(c->whenIdle());
    const QString file = c->recordFile();
    const qint64 size = readFile(file).size();
    ASSERT_GT(size, 0);

    // The collector is still open and belongs to the former account. From here on its batches must
    // reach neither the old file nor the new account's parked changes, and finish must not commit.
    engine->accountUid = 8;
    c->input({input(20, 4)}, false);
    c->finish({input(30, 2)});
    waitFor(c->whenIdle());
    EXPECT_EQ(readFile(file).size(), size) << "nothing appended for the old account";
    EXPECT_FALSE(kv().containsKey(WriteRecordManager::modifyKey(8)))
        << "no change parked for the new account";
    EXPECT_TRUE(engine->commits.isEmpty());
}
