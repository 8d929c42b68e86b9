/*
 * Checks how a grid delegate divides a width into equal columns that are no narrower than a
 * minimum. A table of widths feeds one parameterised test of column count, tile width and stride,
 * and a separate test covers the tile height.
 */
#include "testkit/case_name.h"
#include "widget/scaffold/grid_layout_rule.h"

#include <gtest/gtest.h>

namespace {

struct GridCase
{
    const char *name;
    double width;
    int minimum;
    int count;
    double tileWidth;
};

class GridRuleTest : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(GridRuleTest, ColumnsShareTheLeftoverWidth)
{
    const auto &c = GetParam();
    SliverGridDelegateWithMinCrossAxisExtent grid {c.minimum, 20, 20, 364.0 / 216.0, std::nullopt};
    const auto layout = grid.getLayout(c.width);
    EXPECT_EQ(layout.crossAxisCount, c.count);
    EXPECT_DOUBLE_EQ(layout.tileWidth, c.tileWidth);
    EXPECT_DOUBLE_EQ(layout.crossAxisStride, c.tileWidth + 20);
}

// At 1000 wide, two columns need 2 * 364 + 20 = 748 and three would need 1132, so two share (1000
// - 20) / 2 = 490 each. At 740 only one fits and takes the whole width. The count stays at one
// even when the width is below the minimum or zero.
INSTANTIATE_TEST_SUITE_P(Widths, GridRuleTest,
    ::testing::Values(GridCase {"TwoColumns", 1000, 364, 2, 490},
        GridCase {"OneColumnBelowTwo", 740, 364, 1, 740}, GridCase {"TwoColumnsJustFit", 748, 364, 2, 364},
        GridCase {"ExactlyOne", 364, 364, 1, 364}, GridCase {"NarrowerThanItem", 200, 364, 1, 200},
        GridCase {"ZeroWidth", 0, 364, 1, 0}, GridCase {"ThreeColumns", 1200, 292, 3, (1200 - 40) / 3.0},
        GridCase {"FourColumns", 1300, 292, 4, 310}),
    testkit::CaseName());

// The fixed 105 overrides the ratio 1.0, which would have given 320, the tile width; the stride
// adds the spacing of 16.
TEST(GridRuleTest, FixedMainAxisExtentWins)
{
    SliverGridDelegateWithMinCrossAxisExtent grid {292, 16, 20, 1.0, 105};
    const auto layout = grid.getLayout(1000);
    EXPECT_EQ(layout.crossAxisCount, 3);
    EXPECT_DOUBLE_EQ(layout.tileHeight, 105);
    EXPECT_DOUBLE_EQ(layout.mainAxisStride, 121);
    SliverGridDelegateWithMinCrossAxisExtent ratio {364, 20, 20, 364.0 / 216.0, std::nullopt};
    EXPECT_DOUBLE_EQ(ratio.getLayout(1000).tileHeight, 490 / (364.0 / 216.0));
}

} // namespace
