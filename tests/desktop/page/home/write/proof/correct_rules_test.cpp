/*
 * Checks the pure text and number rules of proof-reading by calling the static functions of
 * CorrectRules directly, with no page or server. Each table pairs a case struct with a
 * parameterised fixture, one shared test body and a list of values, so a new rule case is one more
 * row. The row's name also goes to testkit::CaseName, which labels the generated test.
 */
#include "desktop/page/home/write/proof/vm/correct_rules.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

struct CostCase
{
    const char *name;
    qint64 words;
    qint64 cost;
};

class CorrectCostTable : public ::testing::TestWithParam<CostCase>
{
};

TEST_P(CorrectCostTable, ChargesPerStartedThousandWords)
{
    // The price is fixed at 10 per started thousand: 1001 words start a second thousand and cost
    // 20, 2500 start a third and cost 30. Zero words still cost one thousand.
    EXPECT_EQ(CorrectRules::costLing(10, GetParam().words), GetParam().cost);
}

INSTANTIATE_TEST_SUITE_P(Prices, CorrectCostTable,
    ::testing::Values(CostCase {"one word", 1, 10}, CostCase {"a thousand", 1000, 10},
        CostCase {"one past a thousand", 1001, 20}, CostCase {"two and a half thousand", 2500, 30},
        CostCase {"no words", 0, 10}),
    testkit::CaseName());

struct PercentCase
{
    const char *name;
    double progress;
    int percent;
};

class CorrectPercentTable : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(CorrectPercentTable, MovesInStepsOfFive)
{
    // Progress rounds down to a multiple of five, so 0.99 stays at 95 and only 1 shows 100. Exact
    // steps must survive floating point: 0.7 / 0.05 comes out just under 14, and truncating that
    // quotient would give 65.
    EXPECT_EQ(CorrectRules::percent(GetParam().progress), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Progress, CorrectPercentTable,
    ::testing::Values(PercentCase {"start", 0, 0}, PercentCase {"thirty seven", 0.37, 35},
        PercentCase {"ninety nine", 0.99, 95}, PercentCase {"exactly five", 0.05, 5},
        PercentCase {"seven tenths", 0.7, 70}, PercentCase {"done", 1, 100}),
    testkit::CaseName());

struct MessageCase
{
    const char *name;
    qint64 operation;
    const char *explain; // none when empty
    const char *message;
};

class CorrectMessageTable : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(CorrectMessageTable, NamesTheSuggestion)
{
    const MessageCase &c = GetParam();
    CorrectedDto correct;
    correct.origin = QStringLiteral("他门");
    correct.correct = QStringLiteral("们");
    correct.operation = c.operation;
    // An empty explain leaves the field unset, and the expected message then starts without a
    // leading reason and comma.
    if (*c.explain)
        correct.explain = QString::fromUtf8(c.explain);
    // The second argument is the neighbouring text; the rows use it only for the two adding
    // operations, which have no origin of their own to name.
    EXPECT_EQ(CorrectRules::targetMessage(correct, QStringLiteral("大")), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(Operations, CorrectMessageTable,
    ::testing::Values(MessageCase {"replace", 1, "错别字", "错别字，请考虑将“他门”替换为“们”"},
        MessageCase {"remove", 2, "", "请考虑删除“他门”"},
        MessageCase {"add before", 3, "", "请考虑在“大”前面添加“们”"},
        MessageCase {"add after", 4, "缺少标点", "缺少标点，请考虑在“大”后面添加“们”"},
        MessageCase {"unknown", 7, "", "未知错误7"}),
    testkit::CaseName());

TEST(CorrectRulesTest, ResultMessagesAndMembership)
{
    // With zero errors left, the flag separates "all corrected" from "none found"; with errors
    // left, the count is shown.
    EXPECT_EQ(CorrectRules::resultMessage(0, true), QStringLiteral("恭喜你，错误已全部修改"));
    EXPECT_EQ(CorrectRules::resultMessage(0, false), QStringLiteral("恭喜你，未发现错误"));
    EXPECT_EQ(CorrectRules::resultMessage(3, true), QStringLiteral("纠错完成，当前错误数：3"));
    EXPECT_EQ(CorrectRules::memberLine(3), QStringLiteral("您是专业会员，享有优先纠错权"));
    EXPECT_EQ(CorrectRules::memberLine(2), QStringLiteral("您是高级会员，享有优先纠错权"));
    EXPECT_EQ(CorrectRules::memberLine(1), QStringLiteral("您是普通会员，需排队等待纠错"));
}

struct RangeCase
{
    const char *name;
    qint64 operation;
    const char *origin;
    qint64 position;
    // -1: not inside the text
    int start;
    int end;
};

class CorrectRangeTable : public ::testing::TestWithParam<RangeCase>
{
};

// The ranges of a six-unit clean text ("😀他门说话" counts the emoji as two UTF-16 units).
TEST_P(CorrectRangeTable, MarksWhereTheSuggestionApplies)
{
    const RangeCase &c = GetParam();
    CorrectedDto correct;
    correct.operation = c.operation;
    correct.origin = QString::fromUtf8(c.origin);
    correct.position = c.position;
    // The units are emoji 0-1, 他 2, 门 3, 说 4, 话 5. Adding has no origin to cover, so it marks one
    // neighbour: before 2 gives 2-3, after 6 gives 5-6. A two-unit origin at 5 would end at 7,
    // beyond 6, and gets no range.
    const auto range = CorrectRules::rangeIn(correct, 6);
    if (c.start < 0) {
        EXPECT_FALSE(range);
        return;
    }
    // Stops here on a missing range, because the next lines dereference it.
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, c.start);
    EXPECT_EQ(range->second, c.end);
}

INSTANTIATE_TEST_SUITE_P(Ranges, CorrectRangeTable,
    ::testing::Values(RangeCase {"replace after an emoji", 1, "门", 3, 3, 4},
        RangeCase {"remove two", 2, "说话", 4, 4, 6}, RangeCase {"add before takes the next", 3, "", 2, 2, 3},
        RangeCase {"add after takes the previous", 4, "", 6, 5, 6},
        RangeCase {"add after at the start", 4, "", 0, -1, -1},
        RangeCase {"past the end", 1, "话啊", 5, -1, -1}, RangeCase {"negative", 1, "他", -1, -1, -1}),
    testkit::CaseName());

} // namespace
