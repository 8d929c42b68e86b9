/*
 * Runs the book fee dialog's two conversions over tables of named cases: parseFee turns typed text
 * into a fee in hundredths, and feeText turns a stored fee into the text for the field. Refused
 * text gives no value, which differs from 0, the result for empty, blank or negative text.
 */
#include "desktop/page/home/write/setting/book_fee_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(BookFeeRuleTest, TheTypedAmountBecomesHundredthsWithinTheRange)
{
    struct Case
    {
        const char *name;
        QString text;
        std::optional<std::int64_t> fee;
    };
    // Amounts are cut to hundredths, so 1.239 gives 123, but a positive amount below one hundredth
    // becomes 1. In binary floating point 0.29 * 100 is slightly under 29, so a bare truncation
    // would give 28.
    const Case cases[] = {
        {"one and a half", QStringLiteral("1.5"), 150},
        {"a thousandth rounds up to one", QStringLiteral("1e-3"), 1},
        {"half a hundredth", QStringLiteral("0.005"), 1},
        {"largest", QStringLiteral("1000"), 100000},
        {"above the largest", QStringLiteral("1000.01"), 100000},
        {"negative clears", QStringLiteral("-3"), 0},
        {"zero", QStringLiteral("0"), 0},
        {"empty clears", QString(), 0},
        {"blank clears", QStringLiteral("  "), 0},
        {"spaces around", QStringLiteral(" 2.5 "), 250},
        {"0.29 is not 28", QStringLiteral("0.29"), 29},
        {"1.15 is not 114", QStringLiteral("1.15"), 115},
        {"third decimal dropped", QStringLiteral("1.239"), 123},
        {"letters", QStringLiteral("abc"), std::nullopt},
        {"not a number", QStringLiteral("nan"), std::nullopt},
        {"two points", QStringLiteral("1..2"), std::nullopt},
        {"full-width digits", QStringLiteral("１.５"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BookFeeDialog::parseFee(c.text), c.fee);
    }
}

TEST(BookFeeRuleTest, TheStoredFeeIsPrefilledInYuan)
{
    struct Case
    {
        const char *name;
        std::int64_t fee;
        QString text;
    };
    // Whole yuan are written without decimals, others with two.
    const Case cases[] = {
        {"none", 0, QString()},
        {"one hundredth", 1, QStringLiteral("0.01")},
        {"one and a half", 150, QStringLiteral("1.50")},
        {"whole", 1000, QStringLiteral("10")},
        {"largest", 100000, QStringLiteral("1000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BookFeeDialog::feeText(c.fee), c.text);
    }
}

} // namespace
