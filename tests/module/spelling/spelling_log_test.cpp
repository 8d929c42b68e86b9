/*
 * Writes lines through SpellingLog, closes it with destroy(), then reads the file back as text to
 * check format, appending and rotation by size. The manual clock supplies the log's time, so the
 * tests don't depend on the real one. The last two tests leave the log aside: one checks the
 * defaults offered when a room is created, the other the strict reading of a race record from
 * JSON.
 */
#include "entity/dto/spelling_record_data.h"
#include "module/spelling/spelling_config.h"
#include "module/spelling/spelling_log.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/services/services_test.h"
#include "tool/storage/local_value_storage.h"

#include <QFile>
#include <QFileInfo>

namespace {
// A file that can't be opened gives an empty list, the same as an empty file. Skipping empty parts
// drops the piece after the final newline, so the size equals the number of written lines.
QStringList linesOf(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

using SpellingLogTest = ServicesTest;

TEST_F(SpellingLogTest, RoomsAppendToOneFileMadeWithItsFolders)
{
    ManualScheduler clock;
    clock.advance(1'700'000'000'000);
    const QString file = path(QStringLiteral("data/log/spelling.log"));
    {
        SpellingLog first(file, &clock);
        first.info(QStringLiteral("room one"));
        first.destroy();
        // A line logged after destroy() must be dropped: the two rooms together leave two lines,
        // not three.
        first.info(QStringLiteral("after close"));
    }
    SpellingLog second(file, &clock);
    second.info(QStringLiteral("room two"), QStringLiteral("失败"));
    second.destroy();
    const QStringList lines = linesOf(file);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[I] TIME: ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" room one")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" room two  ERROR: 失败")));
}

TEST_F(SpellingLogTest, AFullLogIsKeptAsOneOlderFile)
{
    ManualScheduler clock;
    const QString file = path(QStringLiteral("spelling.log"));
    // With a limit of 200 bytes, the 30 lines need at least 590 bytes even without their time
    // text, more than the 2 × 264 allowed below for both files. The oldest lines must therefore be
    // discarded, not moved to a ".2" file.
    SpellingLog log(file, &clock, 200);
    for (int i = 0; i < 30; ++i)
        log.info(QStringLiteral("entry %1").arg(i));
    log.destroy();
    EXPECT_LE(QFileInfo(file).size(), 200 + 64);
    EXPECT_LE(QFileInfo(file + QStringLiteral(".1")).size(), 200 + 64);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".2")));
    EXPECT_TRUE(linesOf(file).last().endsWith(QStringLiteral("entry 29")));
    EXPECT_EQ(LogFileOutput::rotateBytes, 5 * 1024 * 1024);
}

TEST_F(SpellingLogTest, AFileLeftFullByAnEarlierRoomIsKeptAsOlderAtTheFirstLine)
{
    ManualScheduler clock;
    const QString file = path(QStringLiteral("spelling.log"));
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // 251 bytes with the newline, already over the limit of 200 before this log writes
        // anything. The size on disk has to count, not just what the new object wrote.
        earlier.write(QByteArray(250, 'x') + '\n');
    }
    SpellingLog log(file, &clock, 200);
    log.info(QStringLiteral("new room"));
    log.destroy();
    EXPECT_EQ(linesOf(file + QStringLiteral(".1")), QStringList {QString(250, QLatin1Char('x'))});
    ASSERT_EQ(linesOf(file).size(), 1);
    EXPECT_TRUE(linesOf(file).first().endsWith(QStringLiteral("new room")));
}

TEST_F(SpellingLogTest, TheCreateDialogDefaults)
{
    EXPECT_EQ(SpellingConfig::getDefaultName(), QString());
    EXPECT_EQ(SpellingConfig::roomIntroTemplates().size(), 14);
    EXPECT_TRUE(SpellingConfig::roomIntroTemplates().contains(SpellingConfig::getDefaultIntro()));
    // A stored intro takes precedence over the built-in default, and need not be one of the
    // templates.
    waitFor(kv().setString(QStringLiteral("cacheDefaultIntro"), QStringLiteral("来拼")));
    EXPECT_EQ(SpellingConfig::getDefaultIntro(), QStringLiteral("来拼"));
}

TEST_F(SpellingLogTest, ARaceRecordReadsItsNineKeysStrictly)
{
    const Json good = Json::parse(R"({"id":1,"roomNo":2,"play":1,"condition":"500","waiver":false,
        "victory":true,"rank":"1","words":503,"startAt":1700000000})");
    const SpellingRecordData data = SpellingRecordData::fromJson(good);
    EXPECT_EQ(data.words, 503);
    EXPECT_EQ(data.toJson().dump(), Json::parse(good.dump()).dump());
    Json missing = good;
    missing.erase("rank");
    EXPECT_ANY_THROW(SpellingRecordData::fromJson(missing));
    Json wrongType = good;
    // A number given as text is refused, not converted, although "condition" and "rank" are text
    // in the accepted record.
    wrongType["words"] = "503";
    EXPECT_ANY_THROW(SpellingRecordData::fromJson(wrongType));
}
