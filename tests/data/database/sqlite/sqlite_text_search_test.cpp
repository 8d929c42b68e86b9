/*
 * Checks the contains_text() SQL function against LIKE and instr(), and the byte search findText()
 * against QByteArray::indexOf(). The SQL function takes the text, the needle and a caseless flag,
 * and may also take a row id and a reader bound as a pointer; it then filters rows and hands the
 * matching texts over in the same pass. NULL text, empty needles and a reader that throws are
 * covered as well.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/sqlite/sqlite_text_search.h"
#include "testkit/temp_home.h"

#include <algorithm>

#include <gtest/gtest.h>

class SqliteTextSearchTest : public TempHomeTest
{
};

// contains_text finds what LIKE finds with every wildcard escaped (ASCII letters in any case) and,
// without the caseless flag, what instr() finds; each case is checked against both.
TEST_F(SqliteTextSearchTest, FindsWhatEscapedLikeAndInstrFind)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    // The two emoji share their first three bytes and differ in the last, F0 9F 98 81 against F0
    // 9F 98 80. The word at the very end has 3000 characters of 3 bytes, 9000 bytes, before it.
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
        // The slash goes first, or it would double the slashes added for the wildcards: 0% would
        // turn into 0/% and then 0//%, where the percent is a wildcard again.
        QString escaped = c.needle;
        escaped.replace(QLatin1Char('/'), QStringLiteral("//"))
            .replace(QLatin1Char('%'), QStringLiteral("/%"))
            .replace(QLatin1Char('_'), QStringLiteral("/_"));
        query.bind(1, c.text).bind(2, c.needle).bind(3, std::int64_t(c.caseless ? 1 : 0));
        query.bind(4, QLatin1Char('%') + escaped + QLatin1Char('%'));
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.columnInt64(0) == 1, c.found);
        // Column 1 is LIKE, which ignores case for ASCII letters, and column 2 is instr(), which
        // does not; the flag picks the one with the same rule. A wrong expectation in the table
        // would show up here.
        EXPECT_EQ(query.columnInt64(c.caseless ? 1 : 2) == 1, c.found) << "the reference disagrees";
    }
    auto nulls = db.prepare(QStringLiteral("SELECT contains_text(NULL, 'a', 1) IS NULL"));
    ASSERT_TRUE(nulls.step());
    EXPECT_EQ(nulls.columnInt64(0), 1);
}

// The byte search looks at sixteen places at a time: it must find what a plain search finds
// wherever the needle stands against those blocks and the text's end, and whatever stands near it.
TEST(FindText, FindsWhatAPlainSearchFinds)
{
    const QByteArray prose = QStringLiteral("长街尽头的灯火一盏接一盏熄灭，她收起伞。").toUtf8();
    struct Case
    {
        const char *name;
        QByteArray needle;
        // Put before the needle in the text: decoys with its first and last bytes.
        QByteArray decoy;
    } cases[] = {
        {"a Chinese word", QStringLiteral("夜色").toUtf8(), QStringLiteral("夜X色夜").toUtf8()},
        {"one byte", QByteArray("x"), QByteArray("yz")},
        {"two bytes", QByteArray("ab"), QByteArray("a_bba")},
        {"a four-byte character", QStringLiteral("😀").toUtf8(), QStringLiteral("😁😀").toUtf8().left(6)},
        {"first and last bytes equal", QByteArray("abca"), QByteArray("abba aca")},
        {"longer than a block", QStringLiteral("一二三四五六七八九十").toUtf8(),
            QStringLiteral("一二三四五六七八九一十").toUtf8()},
    };
    for (const Case &c : cases) {
        // Forty leads shift the needle through each offset within a sixteen-byte block at least
        // twice. left() may cut a Chinese character in half, which does not matter to a search
        // over bytes.
        for (int lead = 0; lead < 40; ++lead) {
            for (int tail = 0; tail < 20; tail += 3) {
                const QByteArray text
                    = prose.left(lead) + c.decoy + c.needle + prose.left(tail) + c.needle + c.decoy;
                SCOPED_TRACE(testing::Message() << c.name << ", lead " << lead << ", tail " << tail);
                for (qsizetype from :
                    {qsizetype(0), qsizetype(lead), text.size() - c.needle.size() - 1, text.size()})
                    ASSERT_EQ(findText(text, c.needle, from), text.indexOf(c.needle, from))
                        << "from " << from;
                ASSERT_EQ(findText(text.left(text.size() - 1), c.needle),
                    text.left(text.size() - 1).indexOf(c.needle));
            }
        }
    }
    // An empty needle is found where the search starts. A start past the end, 4 in a text of 3, or
    // a needle longer than the text gives -1.
    EXPECT_EQ(findText(QByteArrayView("abc"), QByteArrayView(""), 2), 2);
    EXPECT_EQ(findText(QByteArrayView("abc"), QByteArrayView("c"), 4), -1);
    EXPECT_EQ(findText(QByteArrayView("ab"), QByteArrayView("abc")), -1);
}

// With a reader bound, the query hands it each text that holds the needle, once, with the row's id
// and where the needle first stands; a failing reader fails the statement.
TEST_F(SqliteTextSearchTest, HandsEachHitTextToTheReaderOnce)
{
    SqliteDatabase db(path(QStringLiteral("a.db")));
    db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT)"));
    db.exec(
        QStringLiteral("INSERT INTO t VALUES (1, '无关'), (2, '他说Night'), (3, 'night和NIGHT'), (4, NULL)"));
    struct Seen
    {
        std::int64_t id;
        QByteArray text;
        // Counted in bytes of the UTF-8 text, not in characters.
        qsizetype first;
        bool operator==(const Seen &) const = default;
    };
    QList<Seen> seen;
    // The view does not own its bytes, so the text is copied for use after the call.
    const TextReader reader = [&seen](std::int64_t id, QByteArrayView text, qsizetype first) {
        seen.append({id, text.toByteArray(), first});
    };
    auto query = db.prepare(
        QStringLiteral("SELECT id FROM t WHERE contains_text(body, ?1, 1, id, ?2) ORDER BY id DESC"));
    // The type name travels with the pointer, and the function accepts the pointer as a reader by
    // that name. The reader must stay alive while the query steps, since SQLite holds just its
    // address.
    query.bind(1, QStringLiteral("night")).bindPointer(2, const_cast<TextReader *>(&reader), textReaderType);
    QList<std::int64_t> rows;
    while (query.step())
        rows.append(query.columnInt64(0));
    EXPECT_EQ(rows, (QList<std::int64_t> {3, 2}));
    // The descending order applies to the rows returned; the reader runs while rows are being
    // filtered, which may be in another order.
    std::sort(seen.begin(), seen.end(), [](const Seen &a, const Seen &b) { return a.id < b.id; });
    // 他说 takes 6 bytes, so Night starts at 6. Row 3 holds the word twice but is reported once,
    // with its first place, 0.
    EXPECT_EQ(seen,
        (QList<Seen> {
            {2, QStringLiteral("他说Night").toUtf8(), 6}, {3, QStringLiteral("night和NIGHT").toUtf8(), 0}}));

    // Without a reader (or with a pointer of another kind) it only filters.
    int other = 0;
    auto unread
        = db.prepare(QStringLiteral("SELECT count(*) FROM t WHERE contains_text(body, 'N', 0, id, ?1)"));
    unread.bindPointer(1, &other, "another.kind");
    ASSERT_TRUE(unread.step());
    // The flag is 0, and a capital N stands in rows 2 and 3.
    EXPECT_EQ(unread.columnInt64(0), 2);
    EXPECT_EQ(seen.size(), 2);

    const TextReader failing
        = [](std::int64_t, QByteArrayView, qsizetype) { throw std::runtime_error("读取失败"); };
    // 说 stands in row 2 alone, which is enough to call the failing reader. Its exception comes out
    // of step() as a SqliteException with the same text.
    auto failed = db.prepare(QStringLiteral("SELECT id FROM t WHERE contains_text(body, '说', 0, id, ?1)"));
    failed.bindPointer(1, const_cast<TextReader *>(&failing), textReaderType);
    try {
        failed.step();
        ADD_FAILURE() << "the reader's failure was lost";
    } catch (const SqliteException &error) {
        EXPECT_EQ(error.sqliteMessage(), QStringLiteral("读取失败"));
    }
}
