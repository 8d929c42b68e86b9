#include "data/database/sqlite/sqlite_database.h"
#include "testkit/temp_home.h"

#include <gtest/gtest.h>

class SqliteTextSearchTest : public TempHomeTest
{
};

// contains_text finds what LIKE finds with every wildcard escaped (ASCII letters in any case) and,
// without the caseless flag, what instr() finds; each case is checked against both.
TEST_F(SqliteTextSearchTest, FindsWhatEscapedLikeAndInstrFind)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    struct Case
    {
        const char *name;
        QString text;
        QString needle;
        bool caseless;
        bool found;
    } cases[] = {
        {"ascii letters in any case", QStringLiteral("Hello World"), QStringLiteral("wORLD"), true, true},
        {"ascii case kept without the flag", QStringLiteral("Hello World"), QStringLiteral("world"), false,
            false},
        {"exact ascii without the flag", QStringLiteral("Hello World"), QStringLiteral("World"), false, true},
        {"other letters keep their case", QStringLiteral("Éclair"), QStringLiteral("éc"), true, false},
        {"full-width letters keep their case", QStringLiteral("ＡＢ"), QStringLiteral("ａｂ"), true, false},
        {"percent is literal", QStringLiteral("1000"), QStringLiteral("0%"), true, false},
        {"underscore is literal", QStringLiteral("axb"), QStringLiteral("a_b"), true, false},
        {"slash is literal", QStringLiteral("a/b"), QStringLiteral("a/b"), true, true},
        {"quote is literal", QStringLiteral("it's"), QStringLiteral("T'S"), true, true},
        {"mixed chinese and ascii", QStringLiteral("第A章"), QStringLiteral("a章"), true, true},
        {"surrogate pair before the word", QStringLiteral("😀夜色"), QStringLiteral("夜色"), false, true},
        {"emoji sharing leading bytes", QStringLiteral("😁"), QStringLiteral("😀"), false, false},
        {"word at the very end", QString(3000, QChar(0x5B57)) + QStringLiteral("夜色"),
            QStringLiteral("夜色"), false, true},
        {"needle longer than the text", QStringLiteral("夜"), QStringLiteral("夜色"), false, false},
        {"empty needle", QStringLiteral("abc"), QString(), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto query = db.prepare(
            QStringLiteral("SELECT contains_text(?1, ?2, ?3), ?1 LIKE ?4 ESCAPE '/', instr(?1, ?2) > 0"));
        QString escaped = c.needle;
        escaped.replace(QLatin1Char('/'), QStringLiteral("//"))
            .replace(QLatin1Char('%'), QStringLiteral("/%"))
            .replace(QLatin1Char('_'), QStringLiteral("/_"));
        query.bind(1, c.text).bind(2, c.needle).bind(3, std::int64_t(c.caseless ? 1 : 0));
        query.bind(4, QLatin1Char('%') + escaped + QLatin1Char('%'));
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.columnInt64(0) == 1, c.found);
        EXPECT_EQ(query.columnInt64(c.caseless ? 1 : 2) == 1, c.found) << "the reference disagrees";
    }
    auto nulls = db.prepare(QStringLiteral("SELECT contains_text(NULL, 'a', 1) IS NULL"));
    ASSERT_TRUE(nulls.step());
    EXPECT_EQ(nulls.columnInt64(0), 1);
}
