/*
 * Runs the random name queries, the id rules and the CSV reader against known rows, then against
 * the list the program ships. Tests that need the table use a fixture that opens the database in a
 * temporary home before each test and closes it afterwards, so they share one static instance
 * without seeing one another's rows. The CSV test touches no database and stands outside the
 * fixture.
 */
#include "data/database/random_name/random_name_csv.h"
#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "data/database/random_name/random_name_loader.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class RandomNameDatabaseTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        RandomNameDatabase::init(home());
    }
    // The database is reached through a static instance, so leaving it open would carry it into
    // the next test.
    void TearDown() override { RandomNameDatabase::closeDb(); }

    RandomNameDao &dao() { return RandomNameDatabase::instance().randomNameDao(); }
};

QString assetText()
{
    // The list as the program ships it, compiled in with the other assets.
    QFile file(RandomNameLoader::assetPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST_F(RandomNameDatabaseTest, DrawsFilterByEveryGivenValue)
{
    EXPECT_TRUE(dao().listRandom(1, 2, std::nullopt, std::nullopt, std::nullopt, 21).isEmpty());
    // The fourth argument is -1 where a row has no condition. The length is not passed: it comes
    // from the content, so 李 has 1 and 欧阳 has 2.
    dao().createOrUpdateList({RandomNamePo::of(1, 1, 1, -1, "李"), RandomNamePo::of(1, 1, 1, -1, "欧阳"),
        RandomNamePo::of(1, 1, 3, -1, "史密斯"), RandomNamePo::of(1, 2, 1, 1, "伟"),
        RandomNamePo::of(1, 2, 1, 2, "芳"), RandomNamePo::of(1, 2, 1, 1, "建国"),
        RandomNamePo::of(2, 2, 1, -1, "山")});

    struct Case
    {
        qint64 type, location;
        // An empty optional leaves that column out of the filter, which is not the same as asking
        // for the stored -1.
        std::optional<qint64> category, condition, length;
        int limit;
        QSet<QString> expected;
    };
    // In the second case 李 fails the length of 2 and 史密斯 fails the category, leaving 欧阳. Type 2
    // with location 1 is empty because 山 has location 2.
    const Case cases[] = {
        {1, 1, 1, std::nullopt, std::nullopt, 21, {"李", "欧阳"}},
        {1, 1, 1, std::nullopt, 2, 21, {"欧阳"}},
        {1, 1, 1, std::nullopt, 1, 21, {"李"}},
        {1, 1, std::nullopt, std::nullopt, std::nullopt, 21, {"李", "欧阳", "史密斯"}},
        {1, 2, 1, 1, std::nullopt, 21, {"伟", "建国"}},
        {1, 2, 1, std::nullopt, std::nullopt, 21, {"伟", "芳", "建国"}},
        {2, 1, std::nullopt, std::nullopt, std::nullopt, 21, {}},
        // The limit caps the draw.
        {1, 1, std::nullopt, std::nullopt, std::nullopt, 1, {}},
    };
    for (const Case &c : cases) {
        const QStringList got
            = dao().listRandom(c.type, c.location, c.category, c.condition, c.length, c.limit);
        // Which of the three matching rows is drawn is left to chance, so just the count is
        // checked and the expected set stays unused.
        if (c.limit == 1) {
            EXPECT_EQ(got.size(), 1);
            continue;
        }
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()), c.expected) << got.join(',').toStdString();
        // The set hides repeats: a draw of 李, 李, 欧阳 would pass the comparison above, and fails
        // here with 3 against 2.
        EXPECT_EQ(got.size(), c.expected.size());
    }
}

TEST_F(RandomNameDatabaseTest, IdsAreConsecutiveAndNeverGivenOutAgain)
{
    dao().createOrUpdateList({});
    dao().createOrUpdateList(
        {RandomNamePo::of(6, 0, -1, -1, "白泽"), RandomNamePo::of(6, 0, -1, -1, "麒麟")});
    dao().deleteAll();
    dao().createOrUpdateList({RandomNamePo::of(6, 0, -1, -1, "青鸾")});
    SqliteStatement s = RandomNameDatabase::instance().database().prepare(
        QStringLiteral("SELECT `id`, `content`, `length` FROM `random_name`"));
    ASSERT_TRUE(s.step());
    // Ids 1 and 2 went to the deleted pair and are not handed out again, even though the table was
    // empty.
    EXPECT_EQ(s.columnInt64(0), 3);
    EXPECT_EQ(s.columnInt64(2), 2);

    RandomNamePo replacement = RandomNamePo::of(6, 0, -1, -1, "毕方");
    // A row that already carries an id overwrites the stored one, so the draw finds 毕方 alone.
    replacement.id = 3;
    dao().createOrUpdateList({replacement});
    EXPECT_EQ(dao().listRandom(6, 0, std::nullopt, std::nullopt, std::nullopt, 21), QStringList {"毕方"});
}

TEST(RandomNameCsvTest, ReadsRowsAfterTheHeader)
{
    // Covers both line ends, \r\n and \n\r, a comma inside quotes, a doubled quote standing for
    // one, and empty fields, which become -1.
    const auto rows = RandomNameCsv::parse(QStringLiteral(
        "type,location,category,condition,content\r\n1,2,1,,伟\r\n5,1,1,2,\"练气;筑基,金丹\"\n\r"
        "6,0,,,\"白\"\"泽\"\r\n"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], RandomNamePo::of(1, 2, 1, -1, "伟"));
    EXPECT_EQ(rows[1].content, QStringLiteral("练气;筑基,金丹"));
    // 2 + 1 + 2 + 1 + 2: the semicolon and the comma count as characters, the quotes around the
    // field do not.
    EXPECT_EQ(rows[1].length, 8);
    EXPECT_EQ(rows[2], RandomNamePo::of(6, 0, -1, -1, "白\"泽"));
    EXPECT_THROW(RandomNameCsv::parse(QStringLiteral("h\r\nx,1,1,1,名\r\n")), AppException);
    EXPECT_THROW(RandomNameCsv::parse(QStringLiteral("h\r\n1,1\r\n")), AppException);
}

TEST_F(RandomNameDatabaseTest, ShippedListFillsEveryKindTheGeneratorDraws)
{
    const QList<RandomNamePo> rows = RandomNameCsv::parse(assetText());
    ASSERT_GT(rows.size(), 1000);
    for (qsizetype from = 0; from < rows.size(); from += 2000)
        dao().createOrUpdateList(rows.mid(from, 2000));

    struct Kind
    {
        qint64 type, location;
        std::optional<qint64> category, condition, length;
    };
    const Kind kinds[] = {
        {1, 1, 1, {}, 1},
        {1, 1, 1, {}, 2},
        {1, 2, 1, 1, {}},
        {1, 2, 1, 2, {}},
        {1, 1, 2, {}, {}},
        {1, 2, 2, 1, {}},
        {1, 2, 2, 2, {}},
        {1, 1, 3, {}, {}},
        {1, 2, 3, 1, {}},
        {1, 2, 3, 2, {}},
        {2, 1, 1, {}, {}},
        {2, 2, 1, {}, {}},
        {2, 1, 2, {}, {}},
        {2, 2, 2, {}, {}},
        {2, 0, 3, {}, {}},
        {3, 0, 1, {}, {}},
        {3, 0, 2, {}, {}},
        {3, 0, 3, {}, {}},
        {4, 1, 1, {}, {}},
        {4, 2, 1, {}, {}},
        {5, 1, 1, {}, {}},
        {5, 2, 1, {}, {}},
        {6, 0, {}, {}, {}},
        {7, 0, {}, {}, {}},
        {8, 0, {}, {}, {}},
        {9, 0, {}, {}, {}},
        {10, 0, {}, {}, {}},
        {11, 0, {}, {}, {}},
    };
    for (const Kind &k : kinds) {
        const QStringList names = dao().listRandom(k.type, k.location, k.category, k.condition, k.length, 21);
        EXPECT_FALSE(names.isEmpty()) << k.type << "/" << k.location;
        for (const QString &name : names)
            EXPECT_FALSE(name.trimmed().isEmpty());
    }
    const QStringList levels = dao().listRandom(5, 1, 1, std::nullopt, std::nullopt, 1);
    ASSERT_EQ(levels.size(), 1);
    // One row packs a whole series joined by semicolons. A content such as 练气;筑基,金丹 would give 2
    // parts and fail.
    EXPECT_GE(levels.first().split(QLatin1Char(';')).size(), 5);
}
