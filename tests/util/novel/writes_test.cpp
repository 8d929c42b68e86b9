/*
 * Checks the writing helpers: word counts, number and money texts, the next chapter's title, the
 * first of several names, the contents order of chapters, and Chinese numerals in both directions.
 * Most tests walk a table of inputs and expected results. Word counting is also held against a
 * second definition, the exclusion regular expression, so the fast loop and the expression must be
 * changed together.
 */
#include "util/novel/chinese_number.h"
#include "util/novel/writes.h"

#include <QRandomGenerator>

#include <memory>

#include <gtest/gtest.h>

namespace {

struct CountCase
{
    const char *name;
    QString text;
    int words;
};

// What the rule means when written as the regular expression: the length left after removing its
// matches.
int regexCount(const QString &text)
{
    // Works on a copy, since remove edits the string in place.
    QString left = text;
    left.remove(Writes::excludeCharRegex());
    return int(left.size());
}

} // namespace

TEST(WritesTest, WordCountTable)
{
    // Styled openers from « to the next », the end mark ‼ and white space do not count; what is
    // left is counted in UTF-16 units. "«粗»你好‼ ab" leaves 你好ab, which is 4. An opener needs at
    // least one character inside and a closer after it, otherwise its signs count as text: "«»"
    // gives 2.
    const CountCase cases[] = {
        {"styled run", QStringLiteral("«粗»你好‼ ab"), 4},
        {"only spaces and breaks", QStringLiteral("  \n\r\n\t "), 0},
        {"empty opener stays", QStringLiteral("«»"), 2},
        {"empty text", QString(), 0},
        {"ideographic indent", QStringLiteral("　　第一章　风起\n　　天色已晚。"), 10},
        {"byte-order mark is space", QStringLiteral("\uFEFF你好"), 2},
        {"no-break and narrow spaces", QStringLiteral("a\u00A0b\u202Fc\u2003d"), 4},
        {"next line is not space", QStringLiteral("a\u0085b"), 3},
        {"zero-width space counts", QStringLiteral("a\u200Bb"), 3},
        {"line and paragraph separators", QStringLiteral("甲\u2028乙\u2029丙"), 3},
        {"opener without closer", QStringLiteral("«粗你好"), 4},
        {"closer without opener", QStringLiteral("粗»你好"), 4},
        {"opener spans a line break", QStringLiteral("«粗\n绿»字‼"), 1},
        {"opener holds an opener", QStringLiteral("««粗»字"), 1},
        {"end mark alone", QStringLiteral("‼‼字"), 1},
        {"surrogate pair counts two", QStringLiteral("😀字"), 3},
        {"punctuation and digits", QStringLiteral("“你好，”他说：1984！"), 13},
        {"two runs", QStringLiteral("«粗»甲‼«斜 绿»乙丙‼丁"), 4},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Writes::wordCount(c.text), c.words);
        EXPECT_EQ(regexCount(c.text), c.words);
    }
}

// The counting loop and the regular expression agree on texts built from the characters that matter
// (markup, every kind of space, Chinese, ASCII), also with text on the heap rather than literals.
TEST(WritesTest, WordCountMatchesTheRegularExpression)
{
    const QString alphabet = QStringLiteral("«»‼ \t\n\r\u3000\u00A0\uFEFF\u0085\u2009甲乙a1，");
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(20240305);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        // The upper bound is exclusive: lengths run from 0, the empty text, to 39.
        const int length = int(random.bounded(0, 40));
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random.bounded(alphabet.size()))];
        ASSERT_EQ(Writes::wordCount(text), regexCount(text)) << text.toStdString();
    }
}

TEST(WritesTest, WordCountOfManyOpenersIsLinear)
{
    // Every "«" without a "»" after it counts as a word.
    const QString openers(50000, QChar(u'«'));
    EXPECT_EQ(Writes::wordCount(openers), 50000);
    // One closer at the end makes the whole run one opener.
    EXPECT_EQ(Writes::wordCount(openers + QStringLiteral("»")), 0);
    EXPECT_EQ(regexCount(openers + QStringLiteral("»")), 0);
}

TEST(WritesTest, NumberTexts)
{
    // Groups after the first keep their zeros, as in 1,005, and a negative count is shown as 0.
    const std::pair<qint64, const char *> human[] = {{1234567, "1,234,567"}, {1005, "1,005"}, {999, "999"},
        {1000, "1,000"}, {0, "0"}, {-12, "0"}, {1000000000000LL, "1,000,000,000,000"}};
    for (const auto &[n, text] : human)
        EXPECT_EQ(Writes::humanWords(n), QString::fromUtf8(text)) << n;

    // The short form starts above 10000, not at it: 10000 is written out, while 10001 becomes
    // 1.0万字.
    const std::pair<qint64, const char *> simple[]
        = {{10000, "10000字"}, {10001, "1.0万字"}, {123456, "12.3万字"}, {0, "0字"}, {9999, "9999字"}};
    for (const auto &[n, text] : simple)
        EXPECT_EQ(Writes::simpleWords(n), QString::fromUtf8(text)) << n;

    // Amounts are cut to two decimals, not rounded, so 1.239 gives 1.23 and 0.001 gives 0. Whole
    // amounts drop the decimals, and values that are not finite give 0.
    const std::pair<double, const char *> money[] = {{12, "12"}, {12.5, "12.50"}, {1.239, "1.23"},
        {1.5, "1.50"}, {10, "10"}, {0, "0"}, {0.001, "0"}, {100.2, "100.20"}, {0.05, "0.05"},
        {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"}};
    for (const auto &[x, text] : money)
        EXPECT_EQ(Writes::humanMoney(x), QString::fromUtf8(text)) << x;
}

TEST(WritesTest, NextChapterTitle)
{
    // Only the number part carries over; the chapter's own name is dropped. Leading zeros keep the
    // width, so 009 becomes 010 and 099 becomes 100. Chinese numerals stay Chinese. Where no known
    // unit follows the number, as in "12 风起" or "第三卷", a space takes its place. The ten-digit case
    // needs more than 32 bits.
    const std::pair<const char *, const char *> cases[] = {
        {"第12章 开端", "第13章"},
        {"第09章", "第10章"},
        {"第009章", "第010章"},
        {"第99章", "第100章"},
        {"第099章", "第100章"},
        {"第0章", "第1章"},
        {"第十二章 开端", "第十三章"},
        {"第十九回", "第二十回"},
        {"第九十九章", "第一百章"},
        {"第一百零五节", "第一百零六节"},
        {"12 风起", "13 "},
        {"1", "2 "},
        {"9999999999", "10000000000 "},
        {"第三卷", "第四 "},
    };
    for (const auto &[title, next] : cases) {
        SCOPED_TRACE(title);
        const std::optional<QString> result = Writes::chapterTitleOrderly(QString::fromUtf8(title));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QString::fromUtf8(next));
    }
    // The number has to open the title: one further in, as in "楔子 第1章", does not count, and
    // neither does 第章 with no numeral.
    for (const char *title : {"序章", "", "楔子 第1章", "第章"})
        EXPECT_FALSE(Writes::chapterTitleOrderly(QString::fromUtf8(title)).has_value()) << title;
    // A numeral too large to write again gives no title rather than failing the new chapter.
    EXPECT_FALSE(Writes::chapterTitleOrderly(QStringLiteral("第九千千千千千千千千千章")).has_value());
}

// Only the full-width comma separates names; an ASCII comma stays part of the name.
TEST(WritesTest, SingleName)
{
    EXPECT_EQ(Writes::singleName(QStringLiteral("张三，李四")), QStringLiteral("张三"));
    EXPECT_EQ(Writes::singleName(QStringLiteral("张三")), QStringLiteral("张三"));
    EXPECT_EQ(Writes::singleName(QStringLiteral("张三,李四")), QStringLiteral("张三,李四"));
    EXPECT_EQ(Writes::singleName(QString()), QString());
}

namespace {

struct VolumeRow
{
    qint64 sort;
};

// sortChapter accepts this local type, so it is a template that finds the members by name;
// renaming one here can break the build.
struct ChapterRow
{
    qint64 id;
    qint64 volumeId;
    qint64 sort;
    // Null for a chapter outside any volume. The row does not own the volume, which must outlive
    // it.
    const VolumeRow *parent;
};

} // namespace

TEST(WritesTest, SortChapterIntoContentsOrder)
{
    const VolumeRow first {100};
    const VolumeRow second {300};
    QList<ChapterRow> rows {
        {1, 2, 200, &second},
        {2, 1, 200, &first},
        {3, 0, 200, nullptr},
        {4, 2, 100, &second},
        {5, 1, 100, &first},
        {6, 0, 100, nullptr},
    };
    QList<qint64> ids;
    for (const ChapterRow &row : Writes::sortChapter(rows))
        ids << row.id;
    // Chapters without a volume come first, then the volumes by their sort, and within each group
    // the chapters by their own sort.
    EXPECT_EQ(ids, (QList<qint64> {6, 3, 5, 2, 4, 1}));

    // The same through pointers, as lists of shared rows hold them.
    QList<std::shared_ptr<ChapterRow>> shared;
    for (const ChapterRow &row : QList<ChapterRow> {{7, 2, 100, &second}, {8, 0, 500, nullptr}})
        shared << std::make_shared<ChapterRow>(row);
    // The result is ignored because the list itself is sorted in place. Chapter 8 has the larger
    // sort, 500 against 100, yet comes first because it has no volume.
    Writes::sortChapter(shared);
    EXPECT_EQ(shared.first()->id, 8);
}

TEST(ChineseNumberTest, BothWays)
{
    // A gap of zeros is written as a single 零, as in 一千零一. A ten that leads its group of four
    // digits is bare 十, so 10010 is 一万零十, but after a hundred it is 一十, as in 一百一十.
    const std::pair<qint64, const char *> toText[] = {
        {0, "零"},
        {10, "十"},
        {15, "十五"},
        {20, "二十"},
        {105, "一百零五"},
        {110, "一百一十"},
        {1001, "一千零一"},
        {1010, "一千零一十"},
        {10000, "一万"},
        {10001, "一万零一"},
        {100010000, "一亿零一万"},
        {100000005, "一亿零五"},
        {350000000, "三亿五千万"},
        {10010, "一万零十"},
    };
    for (const auto &[n, text] : toText) {
        EXPECT_EQ(chineseNumber().numToChn(n), QString::fromUtf8(text)) << n;
        EXPECT_EQ(chineseNumber().chnToNum(QString::fromUtf8(text)), n) << text;
    }
    // Reading is one-way here: 两 is not a known digit and gives 0, as does an empty text.
    const std::pair<const char *, qint64> toNumber[]
        = {{"二十三", 23}, {"一千零一", 1001}, {"十万", 100000}, {"两", 0}, {"", 0}};
    for (const auto &[text, n] : toNumber)
        EXPECT_EQ(chineseNumber().chnToNum(QString::fromUtf8(text)), n) << text;
    // A step of 7 shares no factor with 10, so the samples go through all last digits.
    for (qint64 n = 0; n < 30000; n += 7)
        ASSERT_EQ(chineseNumber().chnToNum(chineseNumber().numToChn(n)), n) << n;
    EXPECT_THROW(chineseNumber().numToChn(10000000000000000LL), std::exception);
    EXPECT_THROW(chineseNumber().numToChn(-1), std::exception);
}
