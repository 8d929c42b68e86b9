/*
 * Runs decide() over a table of drag and drop moves in a contents list of volumes and chapters,
 * and checks the decision for each. A table row gives the kinds of the lifted and the target row,
 * their positions and two flags about volume membership; one test body passes these on in a single
 * call. No state is carried between rows, so a row can be added or removed on its own. The same
 * pair of kinds can appear with different outcomes, because the direction of the move and the
 * flags count too.
 */
#include "model/contents/contents_drop.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

using namespace contents_drop;

namespace {

// One move and its expected outcome. The name labels the case and takes no part in the check.
struct DropCase
{
    const char *name;
    Lifted lifted;
    Target target;
    // The direction comes from comparing the two: p above q is a move up. A volume on a
    // VolumeAddRow is refused from 5 to 4 but moves from 1 to 4.
    int p;
    int q;
    // A volume's own header and add row count as part of it: a chapter going from 3 up to its
    // ExpandedVolume header at 2 has true here and leaves as OutOfVolumeFirst.
    bool sameVolume;
    // Needed beside sameVolume, which is false for a top chapter and for a chapter of another
    // volume alike. Rows that lift a volume leave both flags false.
    bool liftedInVolume;
    Decision expected;
};

class DropTableTest : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DropTableTest, DecidesAsTheTableSays)
{
    const DropCase &c = GetParam();
    // Compares the names of the decisions, so a mismatch prints as words. Two decisions sharing a
    // name would pass as equal.
    EXPECT_EQ(decisionName(decide(c.lifted, c.target, c.p, c.q, c.sameVolume, c.liftedInVolume)),
        decisionName(c.expected));
}

// p and q: the lifted and the target row's displayed indexes.
INSTANTIATE_TEST_SUITE_P(ContentsDrop, DropTableTest,
    ::testing::Values(DropCase {"volume_onto_chapter_in_volume", Lifted::Volume, Target::ChapterInVolume, 5,
                          4, false, false, Decision::Refused},
        DropCase {"volume_onto_top_chapter", Lifted::Volume, Target::TopChapter, 5, 4, false, false,
            Decision::Moved},
        DropCase {"volume_onto_top_add_row", Lifted::Volume, Target::TopAddRow, 5, 6, false, false,
            Decision::Refused},
        DropCase {"volume_up_onto_volume_add_row", Lifted::Volume, Target::VolumeAddRow, 5, 4, false, false,
            Decision::Refused},
        DropCase {"volume_down_onto_volume_add_row", Lifted::Volume, Target::VolumeAddRow, 1, 4, false, false,
            Decision::Moved},
        DropCase {"volume_down_onto_expanded_volume", Lifted::Volume, Target::ExpandedVolume, 1, 2, false,
            false, Decision::Refused},
        DropCase {"volume_up_onto_expanded_volume", Lifted::Volume, Target::ExpandedVolume, 5, 2, false,
            false, Decision::Moved},
        DropCase {"volume_onto_collapsed_volume", Lifted::Volume, Target::CollapsedVolume, 1, 2, false, false,
            Decision::Moved},
        DropCase {"chapter_onto_top_add_row", Lifted::Chapter, Target::TopAddRow, 5, 6, false, false,
            Decision::Refused},
        DropCase {"chapter_up_into_volume_at_add_row", Lifted::Chapter, Target::VolumeAddRow, 5, 4, false,
            false, Decision::IntoVolumeBeforeAdd},
        DropCase {"chapter_down_out_of_volume_at_add_row", Lifted::Chapter, Target::VolumeAddRow, 3, 4, true,
            true, Decision::OutOfVolumeLast},
        DropCase {"chapter_down_into_expanded_volume", Lifted::Chapter, Target::ExpandedVolume, 1, 2, false,
            false, Decision::IntoVolumeFirst},
        DropCase {"chapter_up_out_of_expanded_volume", Lifted::Chapter, Target::ExpandedVolume, 3, 2, true,
            true, Decision::OutOfVolumeFirst},
        DropCase {"chapter_onto_collapsed_volume", Lifted::Chapter, Target::CollapsedVolume, 1, 2, false,
            false, Decision::Moved},
        DropCase {"chapter_within_its_volume", Lifted::Chapter, Target::ChapterInVolume, 3, 4, true, true,
            Decision::WithinVolume},
        DropCase {"chapter_onto_top_chapter", Lifted::Chapter, Target::TopChapter, 1, 0, false, false,
            Decision::Moved},
        // Steps that skip rows must not change a chapter's volume behind its back.
        DropCase {"chapter_onto_chapter_of_another_volume", Lifted::Chapter, Target::ChapterInVolume, 3, 9,
            false, true, Decision::Refused},
        DropCase {"top_chapter_jumping_into_volume_rows", Lifted::Chapter, Target::ChapterInVolume, 1, 4,
            false, false, Decision::Refused},
        DropCase {"volume_chapter_jumping_onto_top_chapter", Lifted::Chapter, Target::TopChapter, 3, 9, false,
            true, Decision::Refused},
        DropCase {"chapter_of_volume_up_onto_other_volume_add_row", Lifted::Chapter, Target::VolumeAddRow, 9,
            4, false, true, Decision::Refused}),
    testkit::CaseName());

} // namespace
