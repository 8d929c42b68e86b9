/*
 * Checks how random names are drawn from the name table and put together for people, places,
 * factions, levels and things. SetUp fills a fresh database in a temporary home with a few rows,
 * chosen so that each result is either fixed or one of a small known set. The draws are random, so
 * names of people are compared as sets, while categories with a single possible result are
 * compared exactly.
 */
#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "module/write/random_name_utils.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QSet>

#include <gtest/gtest.h>

class RandomNameUtilsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        RandomNameDatabase::init(home());
        // As the tests use them, the numbers are the category, the part (1 front, 2 back, 0 a
        // whole name), the country or style, and the gender, with -1 where a row is not tied to
        // one.
        QList<RandomNamePo> rows {
            RandomNamePo::of(1, 1, 1, -1, QStringLiteral("李")),
            RandomNamePo::of(1, 1, 1, -1, QStringLiteral("王")),
            RandomNamePo::of(1, 1, 1, -1, QStringLiteral("欧阳")),
            RandomNamePo::of(1, 1, 1, -1, QStringLiteral("司马")),
            RandomNamePo::of(1, 2, 1, 1, QStringLiteral("长风")),
            RandomNamePo::of(1, 2, 1, 1, QStringLiteral("云起")),
            RandomNamePo::of(1, 2, 1, 2, QStringLiteral("婉清")),
            RandomNamePo::of(1, 2, 1, 2, QStringLiteral("如雪")),
            RandomNamePo::of(1, 1, 3, -1, QStringLiteral("Smith")),
            RandomNamePo::of(1, 2, 3, 1, QStringLiteral("John")),
            RandomNamePo::of(2, 0, 3, -1, QStringLiteral("龙渊之境")),
            RandomNamePo::of(2, 1, 1, -1, QStringLiteral("青")),
            RandomNamePo::of(2, 2, 1, -1, QStringLiteral("州")),
            RandomNamePo::of(4, 2, 1, -1, QStringLiteral("门")),
            RandomNamePo::of(5, 1, 1, -1, QStringLiteral("练气;筑基;金丹")),
            RandomNamePo::of(5, 2, 1, -1, QStringLiteral("期")),
        };
        // Thirty fronts are more than the 21 factions expected from one draw, so the upper limit
        // becomes visible.
        for (int i = 0; i < 30; ++i)
            rows << RandomNamePo::of(4, 1, 1, -1, QStringLiteral("派%1").arg(i));
        // One row for each thing category, with the category number in its text, so the result
        // tells which category a function read.
        for (int type = 6; type <= 11; ++type)
            rows << RandomNamePo::of(type, 0, -1, -1, QStringLiteral("物%1").arg(type));
        RandomNameDatabase::instance().randomNameDao().createOrUpdateList(rows);
    }
    void TearDown() override { RandomNameDatabase::closeDb(); }

    static QSet<QString> set(const QStringList &names) { return {names.cbegin(), names.cend()}; }
};

TEST_F(RandomNameUtilsTest, PersonsFollowCountrySurnameAndGender)
{
    struct Case
    {
        const char *name;
        int country;
        QString surname;
        int mode;
        int gender;
        QSet<QString> possible;
        // The shorter side sets the count: two surnames against four given names make two names. A
        // typed surname is repeated instead, so there the given names alone decide.
        qsizetype count;
    } cases[] = {
        {"typed surname on every name", 1, QStringLiteral("欧阳"), 0, 1,
            {QStringLiteral("欧阳长风"), QStringLiteral("欧阳云起")}, 2},
        {"two-character surnames only", 1, QString(), 2, 2,
            {QStringLiteral("欧阳婉清"), QStringLiteral("欧阳如雪"), QStringLiteral("司马婉清"),
                QStringLiteral("司马如雪")},
            2},
        {"one-character surnames of either gender", 1, QString(), 1, 0,
            {QStringLiteral("李长风"), QStringLiteral("李云起"), QStringLiteral("李婉清"),
                QStringLiteral("李如雪"), QStringLiteral("王长风"), QStringLiteral("王云起"),
                QStringLiteral("王婉清"), QStringLiteral("王如雪")},
            2},
        {"western order", 3, QString(), 0, 1, {QStringLiteral("John.Smith")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList names
            = waitFor(RandomNameUtils::namedHuman(c.country, c.surname, c.mode, c.gender));
        // The set comparison below would also pass with names missing or repeated, so the number
        // is checked separately.
        EXPECT_EQ(names.size(), c.count);
        EXPECT_TRUE(c.possible.contains(set(names))) << names.join(QLatin1Char(',')).toStdString();
    }
    // All four given names of country 1 appear, two from each gender, each behind the typed 李.
    const QStringList both = waitFor(RandomNameUtils::namedHuman(1, QStringLiteral("李"), 0, 0));
    EXPECT_EQ(set(both).size(), 4) << "a gender other than 1 and 2 draws given names of both";
}

TEST_F(RandomNameUtilsTest, TypedSurnamesHaveLengthLimits)
{
    // Returns the message of the failure, or a marker text when the call succeeds, so that success
    // cannot be mistaken for an empty message.
    const auto failure = [](int country, const QString &surname) {
        try {
            waitFor(RandomNameUtils::namedHuman(country, surname, 0, 1));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    // The limit depends on the country: three characters exceed the 2 of country 1, and eleven
    // letters exceed the 10 of country 3, where exactly ten still pass.
    EXPECT_EQ(failure(1, QStringLiteral("司马相")), QStringLiteral("自定义姓氏的长度最大为2"));
    EXPECT_EQ(failure(3, QStringLiteral("Abcdefghijk")), QStringLiteral("自定义姓氏的长度最大为10"));
    EXPECT_EQ(failure(3, QStringLiteral("Abcdefghij")), QStringLiteral("<no failure>"));
}

TEST_F(RandomNameUtilsTest, PlacesFactionsLevelsAndThings)
{
    EXPECT_EQ(waitFor(RandomNameUtils::namedPlace(3, QStringLiteral("城"))),
        QStringList {QStringLiteral("龙渊之境")})
        << "fantasy places are whole names";
    // Without a typed suffix the stored 州 follows the front 青; in the next check the typed 城 takes
    // its place.
    EXPECT_EQ(waitFor(RandomNameUtils::namedPlace(1, QString())), QStringList {QStringLiteral("青州")});
    EXPECT_EQ(
        waitFor(RandomNameUtils::namedPlace(0, QStringLiteral("城"))), QStringList {QStringLiteral("青城")});

    const QStringList factions = waitFor(RandomNameUtils::namedPower(QStringLiteral("宗")));
    EXPECT_EQ(factions.size(), 21);
    for (const QString &faction : factions)
        EXPECT_TRUE(faction.startsWith(QStringLiteral("派")) && faction.endsWith(QStringLiteral("宗")));
    // Without a typed suffix each name uses up a stored one, and 门 is the only one, so thirty
    // fronts still give a single faction.
    EXPECT_EQ(waitFor(RandomNameUtils::namedPower(QString())).size(), 1) << "pairs stop at the one suffix";

    // One front row holds three levels separated by semicolons; each is split off, keeps its place
    // and receives the suffix 期.
    EXPECT_EQ(waitFor(RandomNameUtils::namedLevel()),
        (QStringList {QStringLiteral("练气期"), QStringLiteral("筑基期"), QStringLiteral("金丹期")}));

    struct Case
    {
        const char *name;
        // Held as a plain function pointer, so the coroutine starts only when the loop calls it,
        // under the trace of its own case.
        QCoro::Task<QStringList> (*draw)();
        QString expected;
    } cases[] = {
        {"beasts", &RandomNameUtils::namedAnimal, QStringLiteral("物6")},
        {"elixirs", &RandomNameUtils::namedMedicine, QStringLiteral("物7")},
        {"monsters", &RandomNameUtils::namedMonster, QStringLiteral("物8")},
        {"secret manuals", &RandomNameUtils::namedCheats, QStringLiteral("物9")},
        {"treasures", &RandomNameUtils::namedTreasure, QStringLiteral("物10")},
        {"weapons", &RandomNameUtils::namedWeapon, QStringLiteral("物11")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waitFor(c.draw()), QStringList {c.expected});
    }
}

TEST_F(RandomNameUtilsTest, AnEmptyTableGivesNoCandidates)
{
    // Removes the rows SetUp wrote, so both parts of a name are missing and the draws must come
    // back empty instead of failing.
    RandomNameDatabase::instance().randomNameDao().deleteAll();
    EXPECT_TRUE(waitFor(RandomNameUtils::namedLevel()).isEmpty());
    EXPECT_TRUE(waitFor(RandomNameUtils::namedHuman(1, QString(), 1, 1)).isEmpty());
}
