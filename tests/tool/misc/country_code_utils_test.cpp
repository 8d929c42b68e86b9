/*
 * Checks how the country list is read from quoted CSV text, how the shipped list loads through a
 * callback, and how an entry is laid out as text. One bad row or a missing file ends the load with
 * an AppException.
 */
#include "testkit/wait.h"
#include "tool/country/country_code_utils.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

TEST(CountryCodeUtilsTest, FixedEntriesComeFirstWhateverTheAssetHolds)
{
    // The header is skipped and 中国 from the file is kept beside the fixed entry, so positions
    // count on from 4. The rows also cover a reversed line end, an empty name and code that become
    // "#" and -1, and doubled quotes that stand for one.
    const QString text = QStringLiteral("\"en\",\"name\",\"code\",\"iso\"\r\n"
                                        "\"China\",\"中国\",86,\"CN\"\r\n"
                                        "\"Japan\",\"日本\",81,\"JP\"\n\r"
                                        "\"?\",\"\",,\"\"\r\n"
                                        "\"Q\",\"\"\"引号\"\"\",1,\"\"\r\n");
    const QList<CountryVo> list = CountryCodeUtils::parse(text);
    const QList<CountryVo> expected {
        {"中国", 86, 0},
        {"中国香港", 852, 1},
        {"中国澳门", 853, 2},
        {"中国台湾", 886, 3},
        {"中国", 86, 4},
        {"日本", 81, 5},
        {"#", -1, 6},
        {"\"引号\"", 1, 7},
    };
    EXPECT_EQ(list, expected);
}

TEST(CountryCodeUtilsTest, MalformedRowFailsTheWholeLoad)
{
    const char *bad[] = {
        "\"h\"\r\n\"x\",\"日本\",abc,\"JP\"\r\n", // code is not a number
        "\"h\"\r\n\"x\",\"日本\",\"81\",\"JP\"\r\n", // code is a text
        "\"h\"\r\n\"x\",\"日本\",81\r\n", // three columns
        "\"h\"\r\n\"x\",\"日本,81,\"JP\"\r\n", // open quote
    };
    for (const char *text : bad)
        EXPECT_THROW(CountryCodeUtils::parse(QString::fromUtf8(text)), AppException) << text;
}

TEST(CountryCodeUtilsTest, ShippedListLoads)
{
    QList<CountryVo> list;
    waitFor(CountryCodeUtils::loadCountryData([&](const QList<CountryVo> &loaded) { list = loaded; }));
    // Asserted, because the next line reads the first entry.
    ASSERT_GT(list.size(), 100);
    EXPECT_EQ(list[0].name, QStringLiteral("中国"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].position, i);
        EXPECT_GT(list[i].code, 0) << list[i].name.toStdString();
        EXPECT_NE(list[i].name, QStringLiteral("#"));
    }
    bool called = false;
    EXPECT_THROW(
        waitFor(CountryCodeUtils::loadCountryData([&](const auto &) { called = true; }, "/no/such.csv")),
        AppException);
    // A failed load must not hand over even an empty list.
    EXPECT_FALSE(called);
}

TEST(CountryVoTest, NamesArePaddedToTenCharacters)
{
    // Each missing character is filled with three spaces: 2 characters leave 8, so 24 spaces; 8
    // leave 2, so 6. A name of eleven is neither cut nor padded.
    EXPECT_EQ((CountryVo {"中国", 86, 0}).toString(), QStringLiteral("中国") + QString(24, ' ') + "+86");
    EXPECT_EQ(
        (CountryVo {"阿拉伯联合酋长国", 971, 9}).toString(), QStringLiteral("阿拉伯联合酋长国      +971"));
    EXPECT_EQ((CountryVo {"ABCDEFGHIJK", 1, 9}).toString(), QStringLiteral("ABCDEFGHIJK+1"));
}
