/*
 * Pins the exact strings built by the static WriteWordsText functions: footer counts, money
 * amounts and the day's total. Expected texts are full literals, so the wide spaces between parts
 * count too.
 */
#include "desktop/page/home/write/vm/write_words_text.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

struct FooterCase
{
    const char *name;
    qint64 book;
    qint64 chapter;
    qint64 selected;
    // Price per word in hundred-thousandths of a yuan: 12345 words at 3000 give 12345 × 3000 /
    // 100000 = 370.35. Zero drops the amount from the footer, and a selection leaves it priced on
    // the whole chapter.
    qint64 fee;
    const char *expect;
};

class FooterTable : public ::testing::TestWithParam<FooterCase>
{
};

TEST_P(FooterTable, ShowsTheCounts)
{
    const FooterCase &c = GetParam();
    EXPECT_EQ(WriteWordsText::footer(c.book, c.chapter, c.selected, c.fee), QString::fromUtf8(c.expect));
}

INSTANTIATE_TEST_SUITE_P(Footer, FooterTable,
    ::testing::Values(FooterCase {"no fee", 50000, 3000, 0, 0, "全书：50000字　　本章：3000字"},
        FooterCase {"selection", 50000, 3000, 120, 0, "全书：50000字　　本章：120/3000字"},
        FooterCase {"fee with two decimals cut from three", 50000, 12345, 0, 3000,
            "全书：50000字　　本章：12345字　　¥370.35"},
        FooterCase {
            "fee and selection", 50000, 12345, 10, 3000, "全书：50000字　　本章：10/12345字　　¥370.35"},
        FooterCase {
            "whole amount keeps its decimals", 0, 1000, 0, 100000, "全书：0字　　本章：1000字　　¥1000.00"}),
    testkit::CaseName());

TEST(WriteWordsText, MoneyRoundsAtTheThirdDecimalThenCuts)
{
    // 1.2996 written with three decimals is 1.300, shortened to 1.30.
    EXPECT_EQ(WriteWordsText::money(12996, 10), QStringLiteral("1.30"));
    // No words still give both decimals, not an empty text.
    EXPECT_EQ(WriteWordsText::money(0, 3000), QStringLiteral("0.00"));
}

TEST(WriteWordsText, TodayAddsTheFeeOnASecondLine)
{
    EXPECT_EQ(WriteWordsText::today(2500, 0), QStringLiteral("2500字"));
    // 2500 × 3000 / 100000 = 75.00.
    EXPECT_EQ(WriteWordsText::today(2500, 3000), QStringLiteral("2500字\n¥75.00"));
}

} // namespace
