/*
 * Pins small text, number and list helpers at the lengths and inputs where their result changes.
 * Each expectation calls a static function on its own input, so nothing is shared between the
 * tests and their order is free.
 */
#include "util/lists.h"
#include "util/values.h"

#include <gtest/gtest.h>

TEST(ValuesTest, TextHelpers)
{
    EXPECT_EQ(Values::retrenchString(QStringLiteral("012345678")), QStringLiteral("012345678"));
    // Ten units is where shortening starts: the first four and last four stay around three dots,
    // which makes eleven units, one more than went in.
    EXPECT_EQ(Values::retrenchString(QStringLiteral("0123456789")), QStringLiteral("0123...6789"));
    EXPECT_EQ(Values::retrenchString(QStringLiteral("第一章第二章第三章第四章")),
        QStringLiteral("第一章第...章第四章"));
    EXPECT_EQ(Values::subString(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(Values::subString(QStringLiteral("abc"), 3), QStringLiteral("abc"));

    // Too short a text is filled up with zeros on its right, too long a one loses its end.
    EXPECT_EQ(Values::constraint(QStringLiteral("7"), 3, 5), QStringLiteral("700"));
    EXPECT_EQ(Values::constraint(QStringLiteral("1234567"), 3, 5), QStringLiteral("12345"));
    EXPECT_EQ(Values::constraint(QStringLiteral("1234"), 3, 5), QStringLiteral("1234"));
    const QString long20001(20001, QLatin1Char('x'));
    EXPECT_EQ(Values::constraint(long20001, 0, 20000), long20001.left(20000));

    // The whole text has to be a number that fits qint64; "12a" gives 0 rather than 12, though
    // spaces around the digits are accepted.
    const std::pair<const char *, qint64> ints[] = {
        {"12", 12},
        {"-7", -7},
        {" 42 ", 42},
        {"12a", 0},
        {"", 0},
        {"1.5", 0},
        {"99999999999999999999", 0},
    };
    for (const auto &[text, value] : ints)
        EXPECT_EQ(Values::parseInt(QString::fromLatin1(text)), value) << text;
}

TEST(ValuesTest, FixedTwoDecimals)
{
    const std::pair<double, const char *> cases[] = {
        {1.2349, "1.23"},
        {1.2399, "1.24"},
        {2, "2.00"},
        {0, "0.00"},
        {-3.5, "-3.50"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(ValuesIntExt::toStringAsFixed2(value), QString::fromLatin1(text)) << value;
}

TEST(ValuesTest, CapacitySplits)
{
    const QStringList pieces = Values::splitByCapacity(QString(6001, QLatin1Char('a')));
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 3000);
    EXPECT_EQ(pieces[1].size(), 3000);
    EXPECT_EQ(pieces[2].size(), 1);
    // An empty text still gives one piece, an empty one, so a caller can count on a first piece.
    EXPECT_EQ(Values::splitByCapacity(QString()), QStringList({QString()}));
    EXPECT_EQ(Values::splitByCapacity(QString(3000, QLatin1Char('a'))).size(), 1);

    QList<int> numbers;
    for (int i = 0; i < 2000; ++i)
        numbers.append(i);
    // 2000 numbers split as 999 + 999 + 2, in their old order.
    const auto slices = Lists::splitListByCapacity(numbers);
    ASSERT_EQ(slices.size(), 3);
    EXPECT_EQ(slices[0].size(), 999);
    EXPECT_EQ(slices[1].size(), 999);
    EXPECT_EQ(slices[2], QList<int>({1998, 1999}));
    EXPECT_EQ(slices[1].first(), 999);
    EXPECT_EQ(Lists::splitListByCapacity(QList<int>()), QList<QList<int>>({QList<int>()}));
}
