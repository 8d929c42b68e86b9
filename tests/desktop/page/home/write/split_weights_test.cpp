/*
 * Checks how the widths of the contents, centre and plug-in columns are worked out from two stored
 * side weights and two visibility flags. A table covers the weights: the centre takes what the
 * sides leave, and sides that would push it below its minimum are scaled down together. A separate
 * test fixes the order of the columns and their minimum sizes.
 */
#include "desktop/page/home/write/vm/split_weights.h"
#include "testkit/case_name.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

struct WeightCase
{
    const char *name;
    double contents;
    double plugin;
    bool contentsVisible;
    bool pluginVisible;
    // Expected weights of the contents, centre and plug-in columns; a negative value: no column.
    double expectContents;
    double expectCentre;
    double expectPlugin;
};

class SplitWeightsTable : public ::testing::TestWithParam<WeightCase>
{
};

double weightOf(const QList<SplitArea> &areas, SplitArea::Kind kind)
{
    // A hidden column is absent from the list rather than present with weight 0. The -1 returned
    // then matches the negative expectation in the table.
    for (const SplitArea &area : areas) {
        if (area.kind == kind)
            return area.weight;
    }
    return -1;
}

TEST_P(SplitWeightsTable, CentreKeepsItsShare)
{
    const WeightCase &c = GetParam();
    const QList<SplitArea> areas
        = SplitWeights::areas(c.contents, c.plugin, c.contentsVisible, c.pluginVisible);
    EXPECT_NEAR(weightOf(areas, SplitArea::contents), c.expectContents, 1e-9);
    EXPECT_NEAR(weightOf(areas, SplitArea::centre), c.expectCentre, 1e-9);
    EXPECT_NEAR(weightOf(areas, SplitArea::plugin), c.expectPlugin, 1e-9);
    // The weights have to add up to 1 whichever columns are left. With the contents hidden, 0.86 +
    // 0.14 does.
    double sum = 0;
    for (const SplitArea &area : areas)
        sum += area.weight;
    EXPECT_NEAR(sum, 1.0, 1e-9);
    // The tolerance is needed because a centre computed as 1 - 0.5 - 0.36 may land a rounding
    // error below 0.14.
    EXPECT_GE(weightOf(areas, SplitArea::centre), SplitWeights::centreMinimum - 1e-9);
}

// With a centre minimum of 0.14 the sides may share at most 0.86. Sides of 0.5 and 0.4 add up to
// 0.9, so each is multiplied by 0.86 / 0.9, giving about 0.478 and 0.382 and keeping their ratio.
// A single side of 1.4 is cut to 0.86.
INSTANTIATE_TEST_SUITE_P(Columns, SplitWeightsTable,
    ::testing::Values(WeightCase {"defaults", 0.21, 0.14, true, true, 0.21, 0.65, 0.14},
        WeightCase {"contents hidden", 0.21, 0.14, false, true, -1, 0.86, 0.14},
        WeightCase {"plugin hidden", 0.21, 0.14, true, false, 0.21, 0.79, -1},
        WeightCase {"both hidden", 0.21, 0.14, false, false, -1, 1.0, -1},
        WeightCase {"centre exactly at its minimum", 0.5, 0.36, true, true, 0.5, 0.14, 0.36},
        // Plain division by (b + c + 0.1) would leave the centre 0.1 here.
        WeightCase {"sides of 0.5 and 0.4 scale down", 0.5, 0.4, true, true, 0.5 * 0.86 / 0.9, 0.14,
            0.4 * 0.86 / 0.9},
        // ... and 0.083 here.
        WeightCase {"sides of 0.6 and 0.5 scale down", 0.6, 0.5, true, true, 0.6 * 0.86 / 1.1, 0.14,
            0.5 * 0.86 / 1.1},
        WeightCase {"one side alone wider than the window", 1.4, 0.14, true, false, 0.86, 0.14, -1},
        WeightCase {"negative stored weight reads as no column", -0.3, 0.14, true, true, -1, 0.86, 0.14},
        WeightCase {"not a number reads as no column", std::numeric_limits<double>::quiet_NaN(), 0.14, true,
            true, -1, 0.86, 0.14}),
    testkit::CaseName());

TEST(SplitWeights, ColumnsComeInOrderWithTheirMinimumSizes)
{
    const QList<SplitArea> areas = SplitWeights::areas(0.21, 0.14, true, true);
    // Stops the test here if a column is missing, since the lines below index three entries.
    ASSERT_EQ(areas.size(), 3);
    EXPECT_EQ(areas[0].kind, SplitArea::contents);
    EXPECT_EQ(areas[0].minSize, 212);
    EXPECT_EQ(areas[1].kind, SplitArea::centre);
    EXPECT_EQ(areas[1].minSize, 0);
    EXPECT_EQ(areas[2].kind, SplitArea::plugin);
    EXPECT_EQ(areas[2].minSize, 140);
}

} // namespace
