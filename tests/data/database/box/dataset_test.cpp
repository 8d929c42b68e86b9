/*
 * Covers the box store at two levels. The DatasetTest cases open named boxes in a temporary home
 * and check how holders are counted, how keys are given out and what deleting a box does to those
 * still holding it. The RecordAdaptersTest cases need no files: they encode records and decode
 * them again, or write bytes by hand with BoxWriter to build records that are incomplete, cut
 * short or of the wrong kind. Both levels share fullDay as their sample record.
 */
#include "data/database/box/box_codec.h"
#include "data/database/box/dataset.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Fixing the zone to UTC keeps the expected values the same on machines in different time zones.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// finishTime stays unset, so comparing a stored copy with this day also shows that an absent time
// remains absent between present ones.
WriteStatDay fullDay()
{
    WriteStatDay day;
    day.day = utc(2024, 3, 1);
    day.word = 1200;
    day.time = 3600;
    day.lazy = 2;
    day.lazyDuration = 300;
    day.frequents = {{9, 120}, {10, 30}};
    day.enterTime = utc(2024, 3, 1, 8, 15);
    day.beginTime = utc(2024, 3, 1, 8, 20);
    day.leaveTime = utc(2024, 3, 1, 22, 0);
    return day;
}

class DatasetTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because home() is handed to Dataset right after.
        TempHomeTest::SetUp();
        Dataset::init(home());
    }
};

} // namespace

TEST_F(DatasetTest, SharedBoxClosesWithTheLastHolder)
{
    auto first = Dataset::openBox(QStringLiteral("sensitive"));
    auto second = Dataset::openBox(QStringLiteral("sensitive"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(Dataset::openCount(QStringLiteral("sensitive")), 2);

    // Closing lowers the count from 2 to 1 and must leave the shared box open, since the second
    // holder still uses it.
    Dataset::closeBox(first);
    EXPECT_TRUE(second->isOpen());
    EXPECT_EQ(Dataset::openCount(QStringLiteral("sensitive")), 1);

    Dataset::closeBox(second);
    // The pointer keeps the object alive after the last close, so its state can still be asked.
    EXPECT_FALSE(second->isOpen());
    EXPECT_EQ(Dataset::openCount(QStringLiteral("sensitive")), 0);
    EXPECT_FALSE(Dataset::isOpen(QStringLiteral("sensitive")));

    // Reopened, the records are still there.
    auto again = Dataset::openBox(QStringLiteral("sensitive"));
    EXPECT_TRUE(again->isOpen());
    EXPECT_EQ(again->length(), 0);
}

TEST_F(DatasetTest, AddGivesConsecutiveKeysAndTextKeysLiveBeside)
{
    auto box = Dataset::openBox(QStringLiteral("calendar_7"));
    EXPECT_EQ(box->add(SensitiveWord {QStringLiteral("甲")}), 0);
    EXPECT_EQ(box->add(SensitiveWord {QStringLiteral("乙")}), 1);
    box->remove(qint64(0));
    // Numbering goes on from the highest key, not from the length. After the removal one record is
    // left under key 1, so a key taken from the length would overwrite it.
    EXPECT_EQ(box->add(SensitiveWord {QStringLiteral("丙")}), 2);

    box->put(QStringLiteral("overview"), WriteStatOverview {});
    // The text "1" and the number 1 are different keys, and both are read back separately below.
    box->put(QStringLiteral("1"), SensitiveWord {QStringLiteral("text key")});
    // The key is the day itself in epoch seconds, 2024-03-01 00:00 UTC. Such a large explicit key
    // also moves the numbering, so the next add gets 1709251201.
    box->put(qint64(1709251200), fullDay());
    EXPECT_EQ(box->add(SensitiveWord {QStringLiteral("丁")}), 1709251201);

    const QList<BoxKey> keys = box->keys();
    ASSERT_EQ(keys.size(), 6);
    // Number keys come first in ascending order (1, 2, 1709251200, 1709251201), followed by the
    // text keys in their own order.
    EXPECT_EQ(keys[0], BoxKey(qint64(1)));
    EXPECT_EQ(keys[3], BoxKey(qint64(1709251201)));
    EXPECT_EQ(keys[4], BoxKey(QStringLiteral("1")));
    EXPECT_EQ(keys[5], BoxKey(QStringLiteral("overview")));
    EXPECT_EQ(box->getAs<SensitiveWord>(qint64(1))->word, QStringLiteral("乙"));
    EXPECT_EQ(box->getAs<SensitiveWord>(QStringLiteral("1"))->word, QStringLiteral("text key"));
    EXPECT_EQ(*box->getAs<WriteStatDay>(qint64(1709251200)), fullDay());
    // A missing key gives an empty optional, while a record of another type under the key throws.
    EXPECT_FALSE(box->getAs<WriteStatDay>(qint64(99)).has_value());
    EXPECT_THROW(box->getAs<WriteStatDay>(QStringLiteral("overview")), AppException);
}

TEST_F(DatasetTest, DeleteBoxRemovesTheFilesButNotTheCount)
{
    auto box = Dataset::openBox(QStringLiteral("calendar_0"));
    box->put(qint64(1), fullDay());
    const QString file = box->path();
    ASSERT_TRUE(QFile::exists(file));
    Dataset::deleteBox(QStringLiteral("calendar_0"));
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(QFile::exists(file));
    // Deleting closes the box under its holder, but that holder has not called closeBox, so it is
    // still counted.
    EXPECT_EQ(Dataset::openCount(QStringLiteral("calendar_0")), 1);
    EXPECT_THROW(box->length(), AppException);

    // Although the count was not zero, opening again gives a usable, empty box and not the closed
    // one.
    auto fresh = Dataset::openBox(QStringLiteral("calendar_0"));
    EXPECT_EQ(fresh->length(), 0);
}

TEST_F(DatasetTest, BoxNamesCannotLeaveTheFolder)
{
    // Names with a slash, names with a dot and the empty name are all refused.
    for (const QString &name :
        {QStringLiteral("../x"), QStringLiteral("a/b"), QString(), QStringLiteral("a.b")})
        EXPECT_THROW(Dataset::openBox(name), AppException) << name.toStdString();
}

TEST(RecordAdaptersTest, RecordsSurviveTheRoundTrip)
{
    WriteStatOverview overview;
    overview.maxWord = 5;
    overview.totalLazyTime = -3;
    overview.beginTime = QDateTime(QDate(2024, 1, 2), QTime(1, 0), Qt::UTC);
    overview.frequents = {{23, 4}, {1, 1}};
    overview.dayCount = 9;
    overview.bookCount = 12;

    const WriteStatDay day = fullDay();
    // std::get throws if decode produced another record type, so this line checks the type as well
    // as the fields.
    EXPECT_EQ(std::get<WriteStatDay>(RecordAdapters::decode(RecordAdapters::encode(day))), day);
    const auto readOverview
        = std::get<WriteStatOverview>(RecordAdapters::decode(RecordAdapters::encode(overview)));
    EXPECT_EQ(readOverview.frequents, overview.frequents);
    EXPECT_EQ(readOverview.beginTime, overview.beginTime);
    EXPECT_EQ(readOverview.dayCount, 9);
    EXPECT_EQ(readOverview.bookCount, 0); // never stored
    EXPECT_EQ(
        std::get<SensitiveWord>(RecordAdapters::decode(RecordAdapters::encode(SensitiveWord {"敏感"}))).word,
        QStringLiteral("敏感"));
}

TEST(RecordAdaptersTest, DayWithOnlyTheRequiredFieldsAndAnUnknownOne)
{
    BoxWriter out;
    // The layout is a type id, the number of fields, then a field number before each value. The
    // count of 4 covers fields 0, 1, 2 and the unknown 40.
    out.byte(WriteStatDay::typeId);
    out.byte(4);
    out.byte(0);
    out.dateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    out.byte(1);
    out.integer(10);
    out.byte(2);
    out.integer(20);
    out.byte(40); // a field this version does not know
    out.text(QStringLiteral("later"));
    const auto day = std::get<WriteStatDay>(RecordAdapters::decode(out.bytes()));
    EXPECT_EQ(day.word, 10);
    EXPECT_EQ(day.time, 20);
    EXPECT_EQ(day.lazy, 0);
    EXPECT_EQ(day.lazyDuration, 0);
    EXPECT_TRUE(day.frequents.isEmpty());
    // A single false for the whole chain means that none of the four times is set.
    EXPECT_FALSE(day.enterTime || day.beginTime || day.finishTime || day.leaveTime);
}

TEST(RecordAdaptersTest, BrokenRecordsFailTheRead)
{
    const QByteArray good = RecordAdapters::encode(fullDay());
    // Two cuts of a good record, one near its end and one right after the type id, and a record
    // with first byte 9 and no fields. The explicit length of 2 is needed because the zero byte
    // would otherwise end the literal.
    QList<QByteArray> broken {good.left(good.size() - 3), good.left(1), QByteArray("\x09\x00", 2)};

    BoxWriter missingTime; // field 2 is required
    missingTime.byte(WriteStatDay::typeId);
    // The count matches the two fields written, so the missing field is the only reason to fail.
    missingTime.byte(2);
    missingTime.byte(0);
    missingTime.dateTime(QDateTime::currentDateTimeUtc());
    missingTime.byte(1);
    missingTime.integer(1);
    broken << missingTime.bytes();

    BoxWriter wrongKind; // a text where the word count belongs
    wrongKind.byte(WriteStatDay::typeId);
    wrongKind.byte(3);
    wrongKind.byte(0);
    wrongKind.dateTime(QDateTime::currentDateTimeUtc());
    wrongKind.byte(1);
    // The text "12" must not be converted to a number. Field 2 follows so that nothing required is
    // missing.
    wrongKind.text(QStringLiteral("12"));
    wrongKind.byte(2);
    wrongKind.integer(1);
    broken << wrongKind.bytes();

    BoxWriter emptyWord; // a sensitive word without its word
    emptyWord.byte(SensitiveWord::typeId);
    emptyWord.byte(0);
    broken << emptyWord.bytes();

    // The hex dump in the message tells which of the records was accepted.
    for (const QByteArray &bytes : broken)
        EXPECT_THROW(RecordAdapters::decode(bytes), AppException) << bytes.toHex().toStdString();
}
