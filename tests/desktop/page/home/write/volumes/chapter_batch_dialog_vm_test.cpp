/*
 * Tests the logic behind the batch dialog without any widgets. The first part works on rows made
 * in memory: the contents tree built from volumes and chapters, the selection that is fed by
 * reloads of that tree, and the joining of chapter texts under a word limit. The second part runs
 * the view model on a stored book: rows are loaded first, then handed back to the merge or trash
 * action, and the outcome is read from toasts, failures and the stored chapters. It also covers
 * chapters deleted elsewhere and reloads held back while the page is hidden.
 */
#include "desktop/page/home/write/volumes/vm/chapter_batch_dialog_vm.h"
#include "desktop/page/home/write/volumes/vm/chapter_batch_selection.h"
#include "module/book/attr_values.h"
#include "module/write/sync/doc_book_chapter.h"
#include "testkit/case_name.h"
#include "tool/event/page_visible_notifier.h"
#include "volume_fixture.h"

#include <array>

#include <gtest/gtest.h>

namespace {

// A volume row in memory only; the name is derived from the id.
std::shared_ptr<ContentsVolumeSortVo> volumeRow(std::int64_t id, std::int64_t sort)
{
    auto volume = std::make_shared<ContentsVolumeSortVo>();
    volume->id = id;
    volume->sort = sort;
    volume->name = QStringLiteral("卷%1").arg(id);
    return volume;
}

// A volumeId of 0 puts the chapter at the root. The word count is given directly and is not
// derived from any text.
ChapterRowPtr chapterRow(std::int64_t id, std::int64_t volumeId, std::int64_t sort, std::int64_t words = 0)
{
    auto chapter = std::make_shared<ContentsChapterSortVo>();
    chapter->id = id;
    chapter->volumeId = volumeId;
    chapter->sort = sort;
    chapter->wordCount = words;
    chapter->title = QStringLiteral("章%1").arg(id);
    return chapter;
}

// The tree as "v<id>(<chapter ids>)" for volumes and "c<id>" for root chapters.
QString shape(const QList<ContentsVoPtr> &tree)
{
    QStringList parts;
    for (const ContentsVoPtr &row : tree) {
        // The tree holds two kinds of rows. Whatever is not a volume is taken for a chapter, which
        // the static_cast below relies on.
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row.get())) {
            QStringList inside;
            for (const ContentsVoPtr &chapter : volume->chapters) {
                auto *vo = static_cast<const ContentsChapterSortVo *>(chapter.get());
                // "!" marks a chapter whose parent is not the volume it is listed under. No
                // expected string contains one, so a wrong parent fails the comparison even when
                // the order is right.
                inside << QString::number(vo->id) + (vo->parent == volume ? QString() : QStringLiteral("!"));
            }
            parts << QStringLiteral("v%1(%2)").arg(volume->id).arg(inside.join(u','));
        } else {
            // At the root it is the other way round: a chapter has no parent, and one that is set
            // earns the mark.
            auto *chapter = static_cast<const ContentsChapterSortVo *>(row.get());
            parts << QStringLiteral("c%1").arg(chapter->id)
                    + (chapter->parent ? QStringLiteral("!") : QString());
        }
    }
    return parts.join(u' ');
}

struct TreeCase
{
    const char *name;
    QList<std::pair<std::int64_t, std::int64_t>> volumes; // id, sort
    QList<std::array<std::int64_t, 3>> chapters; // id, volume, sort (stored order)
    const char *expected;
};

class BatchTreeTest : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(BatchTreeTest, Builds)
{
    QList<std::shared_ptr<ContentsVolumeSortVo>> volumes;
    for (const auto &[id, sort] : GetParam().volumes)
        volumes.append(volumeRow(id, sort));
    QList<ChapterRowPtr> chapters;
    for (const auto &c : GetParam().chapters)
        chapters.append(chapterRow(c[0], c[1], c[2]));
    EXPECT_EQ(
        shape(ChapterBatchDialogVm::buildTree(volumes, chapters)), QString::fromUtf8(GetParam().expected));
}

// Root chapters and volumes are ordered together by sort. In the third case chapter 2 and volume
// 10 both have 200 and the chapter goes first, giving c1 c2 v10 c4 v20 c6. A chapter whose volume
// 99 is not in the list goes behind everything, although its own sort is 100, and it counts as a
// root chapter without a parent.
INSTANTIATE_TEST_SUITE_P(Trees, BatchTreeTest,
    ::testing::Values(TreeCase {"empty_book", {}, {}, ""},
        TreeCase {"root_chapters_only", {}, {{1, 0, 100}, {2, 0, 200}}, "c1 c2"},
        TreeCase {"root_chapters_around_volumes", {{10, 200}, {20, 400}},
            {{1, 0, 100}, {2, 0, 200}, {3, 10, 100}, {4, 0, 300}, {5, 20, 100}, {6, 0, 500}},
            "c1 c2 v10(3) c4 v20(5) c6"},
        TreeCase {
            "chapter_of_a_volume_not_live_goes_last", {{10, 100}}, {{1, 99, 100}, {2, 10, 100}}, "v10(2) c1"},
        TreeCase {"empty_volume_kept", {{10, 100}, {20, 200}}, {{1, 20, 100}}, "v10() v20(1)"}),
    testkit::CaseName());

// The ids come from the menu the dialog was opened from. A volume's id stands for its chapters, so
// 10 chooses 2 and 3, while an id found nowhere chooses nothing.
TEST(ChapterBatchSelectionTest, InitialIdsChooseAVolumesChaptersOrOneChapter)
{
    auto v10 = volumeRow(10, 200);
    auto v20 = volumeRow(20, 400);
    const QList<ChapterRowPtr> chapters {
        chapterRow(1, 0, 100), chapterRow(2, 10, 100), chapterRow(3, 10, 200), chapterRow(4, 20, 100)};
    const QList<ContentsVoPtr> tree = ChapterBatchDialogVm::buildTree({v10, v20}, chapters);
    struct Case
    {
        const char *name;
        QList<std::int64_t> initial;
        QList<std::int64_t> chosen;
    };
    const Case cases[] = {
        {"book menu", {}, {}},
        {"volume menu", {10}, {2, 3}},
        {"chapter menu inside a volume", {3}, {3}},
        {"chapter menu at the root", {1}, {1}},
        {"an id that is gone", {99}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChapterBatchSelection selection;
        selection.setInitialIds(c.initial);
        // If this empty reload used up the ids, the choice would be lost before the rows arrive.
        selection.onReload({}, {}); // the first reload without rows keeps the ids
        selection.onReload(tree, chapters);
        QList<std::int64_t> chosen;
        for (const ChapterRowPtr &row : selection.getSelectList())
            chosen << row->id;
        EXPECT_EQ(chosen, c.chosen);
        // Applied once: a later reload chooses nothing again.
        for (const std::int64_t id : chosen)
            selection.toggleChapter(id);
        // The loop above has switched every chosen chapter off again, so a count above 0 here
        // would mean that the initial ids were applied a second time.
        selection.onReload(tree, chapters);
        EXPECT_EQ(selection.count(), 0);
    }
}

// One selection is carried through the whole test, so each step starts from the choice the
// previous one left; moving a step changes the counts after it.
TEST(ChapterBatchSelectionTest, MarksCountsAndTheOrderOfTheActions)
{
    auto v10 = volumeRow(10, 200);
    auto v20 = volumeRow(20, 400);
    auto v30 = volumeRow(30, 500);
    const QList<ChapterRowPtr> chapters {chapterRow(1, 0, 100, 1000), chapterRow(2, 10, 100, 2000),
        chapterRow(3, 10, 200, 300), chapterRow(4, 20, 100, 4), chapterRow(5, 0, 450, 5)};
    const QList<ContentsVoPtr> tree = ChapterBatchDialogVm::buildTree({v10, v20, v30}, chapters);
    ChapterBatchSelection selection;
    selection.onReload(tree, chapters);
    EXPECT_EQ(selection.countText(), QStringLiteral("共5章"));
    EXPECT_EQ(selection.wordsText(), QString());
    EXPECT_EQ(selection.allMark(), ChapterBatchSelection::Mark::none);
    EXPECT_EQ(selection.volumeMark(*v30), ChapterBatchSelection::Mark::emptyVolume);
    // Returns false because there is nothing to choose, which lets a caller tell this case from a
    // real change.
    EXPECT_FALSE(selection.toggleVolume(*v30)) << "an empty volume chooses nothing";

    // Chosen in the order 4, 3, 5, 1: acted on in contents order (root first, then by volume).
    for (const std::int64_t id : {4, 3, 5, 1})
        selection.toggleChapter(id);
    QList<std::int64_t> order;
    for (const ChapterRowPtr &row : selection.getSelectList())
        order << row->id;
    // This differs from the tree, where chapter 5 (sort 450) stands behind volume 20 (sort 400).
    // Here the root chapters 1 and 5 come first, then volume 10's chapter 3 and volume 20's
    // chapter 4.
    EXPECT_EQ(order, (QList<std::int64_t> {1, 5, 3, 4}));
    EXPECT_EQ(selection.volumeMark(*v10), ChapterBatchSelection::Mark::partial);
    EXPECT_EQ(selection.volumeMark(*v20), ChapterBatchSelection::Mark::full);
    EXPECT_EQ(selection.countText(), QStringLiteral("已选4/5章"));
    // 1000 + 5 + 300 + 4 words of the chosen chapters; the 2000 of chapter 2 are not in it.
    EXPECT_EQ(selection.wordsText(), QStringLiteral("共1,309字"));
    EXPECT_EQ(selection.allMark(), ChapterBatchSelection::Mark::partial);

    // Adds chapter 2, the only one still missing, so the mark for all changes from partial to
    // full.
    EXPECT_TRUE(selection.toggleVolume(*v10)) << "partly chosen: all of it";
    EXPECT_EQ(selection.allMark(), ChapterBatchSelection::Mark::full);
    selection.toggleAll();
    EXPECT_EQ(selection.count(), 0) << "everything chosen: the switch clears";
    selection.toggleAll();
    EXPECT_EQ(selection.count(), 5);
    // Volume 10 is fully chosen at this point, so the toggle clears chapters 2 and 3 and leaves 1,
    // 4 and 5.
    EXPECT_TRUE(selection.toggleVolume(*v10));
    EXPECT_EQ(selection.volumeMark(*v10), ChapterBatchSelection::Mark::none);

    // Chapter 3 deleted elsewhere: the next reload drops it from the choice.
    const QList<ChapterRowPtr> left {chapters[0], chapters[1], chapters[3], chapters[4]};
    // Brings the choice to 1, 3, 4 and 5. The reload without chapter 3 then leaves three chosen
    // out of four.
    selection.toggleChapter(3);
    selection.onReload(ChapterBatchDialogVm::buildTree({v10, v20, v30}, left), left);
    EXPECT_EQ(selection.count(), 3);
    EXPECT_EQ(selection.countText(), QStringLiteral("已选3/4章"));
}

TEST(ChapterBatchMergeTextTest, JoinsTitlesAndTextsUpToTheWordLimit)
{
    const auto body = [](const QString &title, const QString &content, std::int64_t words) {
        ChapterBodyVo vo;
        vo.title = title;
        vo.content = content;
        vo.wordCount = words;
        return vo;
    };
    // Each chapter gives its title, a line break and its text, with a blank line between chapters.
    // The line break stays when the title or the text is missing, hence three breaks in a row
    // before 乙 and one at the very end.
    EXPECT_EQ(ChapterBatchDialogVm::mergedText({body(QStringLiteral("第1章"), QStringLiteral("甲"), 1),
                  body(QString(), QStringLiteral("乙"), 1), body(QStringLiteral("第3章"), QString(), 0)}),
        QStringLiteral("第1章\n甲\n\n\n乙\n\n第3章\n"));
    struct Case
    {
        const char *name;
        QList<std::int64_t> words;
        bool fails;
    };
    // The limit is 20000 words in total: 12000 + 8000 passes and 12000 + 8001 does not. The sum
    // comes from the wordCount fields, as each text here is a single character.
    const Case cases[] = {
        {"exactly the limit", {12000, 8000}, false},
        {"one word over", {12000, 8001}, true},
        {"over before the last", {20001, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<ChapterBodyVo> bodies;
        for (const std::int64_t words : c.words)
            bodies << body(QStringLiteral("章"), QStringLiteral("文"), words);
        QString failure;
        // A refusal is reported as an AppException carrying the message for the author. Without
        // one, failure stays as it was created.
        try {
            ChapterBatchDialogVm::mergedText(bodies);
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, c.fails ? QStringLiteral("合并章节的内容字数过多") : QString());
    }
}

// Keeps one view model per test on the fixture's book. Tests that do not call ready() fill it
// themselves with reload(), after creating their chapters.
class ChapterBatchDialogVmTest : public VolumeFixture
{
protected:
    void SetUp() override
    {
        VolumeFixture::SetUp();
        model = std::make_unique<ChapterBatchDialogVm>(bookId);
    }
    void TearDown() override
    {
        // The view model is disposed and destroyed before the base fixture is torn down.
        model->dispose();
        model.reset();
        VolumeFixture::TearDown();
    }
    void reload() { waitFor(model->load()); }
    // Looks only at the rows loaded last, so a chapter created after the last reload() gives
    // nullptr.
    ChapterRowPtr rowOf(std::int64_t id)
    {
        for (const ChapterRowPtr &row : model->chapters()) {
            if (row->id == id)
                return row;
        }
        return nullptr;
    }

    std::unique_ptr<ChapterBatchDialogVm> model;
};

TEST_F(ChapterBatchDialogVmTest, MergeMakesOneChapterAfterTheLastChosenInItsVolume)
{
    const std::int64_t volumeA = newVolume(QStringLiteral("卷一"));
    const std::int64_t volumeB = newVolume(QStringLiteral("卷二"));
    const std::int64_t a1 = newChapter(volumeA, QStringLiteral("第1章"), QStringLiteral("甲甲"));
    const std::int64_t b1 = newChapter(volumeB, QStringLiteral("第2章"), QStringLiteral("乙"));
    newChapter(volumeB, QStringLiteral("第3章"), QStringLiteral("丙"));
    reload();
    // The volume of the new chapter is that of the last chosen one, here 卷二, not that of the
    // first.
    ASSERT_TRUE(waitFor(model->mergeChapter({rowOf(a1), rowOf(b1)}, QStringLiteral("合一"))));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("合并成功")});
    const auto all = chapterManager().getContentsChapterSortVos(bookId);
    // The three chapters from before and the merged one: merging adds a chapter and removes none.
    ASSERT_EQ(all.size(), 4);
    const auto merged = *std::find_if(
        all.begin(), all.end(), [](const auto &row) { return row->title == QStringLiteral("合一"); });
    // b1 has 100 and 第3章 follows at 200, so 101 fits between them without renumbering either.
    EXPECT_EQ(placeOf(merged->id), QStringLiteral("合一@%1:101").arg(volumeB))
        << "right after the last chosen chapter, in its volume";
    EXPECT_EQ(placeOf(a1), QStringLiteral("第1章@%1:100").arg(volumeA)) << "the chosen chapters stay";
    EXPECT_EQ(placeOf(b1), QStringLiteral("第2章@%1:100").arg(volumeB));
    EXPECT_EQ(chapterManager().getChapterContent(merged->id).value_or(QString()),
        QStringLiteral("第1章\n甲甲\n\n第2章\n乙"));
    // Counted on the joined text with its titles, so it is not the sum of the word counts of the
    // two chapters.
    EXPECT_EQ(merged->wordCount, Writes::wordCount(QStringLiteral("第1章\n甲甲\n\n第2章\n乙")));
}

TEST_F(ChapterBatchDialogVmTest, ABatchOverAThousandChaptersIsTrashedInOneGo)
{
    // The imported chapters take the sorts 100 to 100100 in steps of 100, so the one created next
    // gets 100200, as the check on places() expects.
    importChapters(1001);
    const std::int64_t kept = newChapter(0, QStringLiteral("留下"));
    reload();
    ASSERT_EQ(model->chapters().size(), 1002);
    QList<ChapterRowPtr> chosen = model->chapters();
    // Everything but the last chapter is chosen, so the batch has 1001 rows and a survivor shows
    // that the rest of the book is left alone.
    chosen.removeIf([kept](const ChapterRowPtr &row) { return row->id == kept; });
    ASSERT_TRUE(waitFor(model->trashChapter(chosen)));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("删除成功")});
    EXPECT_EQ(places(), QStringList {QStringLiteral("留下@0:100200")});
    // Chapters trashed in several portions, each with a time of its own, would give a count above
    // 1.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(DISTINCT `trashedAt`) FROM `book_chapter` WHERE `trashedAt` > 0")),
        1)
        << "one common trash time";
}

TEST_F(ChapterBatchDialogVmTest, AChapterDeletedElsewhereStopsTheBatchAndChangesNothing)
{
    const std::int64_t first = newChapter(0, QStringLiteral("第1章"), QStringLiteral("甲"));
    const std::int64_t second = newChapter(0, QStringLiteral("第2章"), QStringLiteral("乙"));
    reload();
    // Taken before the deletion below, so the choice still holds a row for a chapter that is gone
    // by the time the actions run.
    const QList<ChapterRowPtr> chosen {rowOf(first), rowOf(second)};
    waitFor(chapterManager().trashChapter(second)); // on another device, while the dialog is open
    // Read after the deletion made elsewhere, so that only changes made by the two refused actions
    // would show.
    const QString before = changedCounters();
    // One missing chapter refuses the whole batch: first is still there and could be trashed, but
    // must stay. Merging follows the same rule, and each action reports its own failure.
    EXPECT_FALSE(waitFor(model->trashChapter(chosen)));
    EXPECT_FALSE(waitFor(model->mergeChapter(chosen, QStringLiteral("合"))));
    EXPECT_EQ(failures,
        (QStringList {QStringLiteral("章节不存在或已被删除"), QStringLiteral("章节不存在或已被删除")}));
    EXPECT_EQ(changedCounters(), before);
    // first keeps its place and no merged chapter has been added.
    EXPECT_EQ(places(), QStringList {QStringLiteral("第1章@0:100")});
}

TEST_F(ChapterBatchDialogVmTest, ReloadsAfterAChangeElsewhereButNotWhileHidden)
{
    const std::int64_t volume = newVolume(QStringLiteral("卷一"));
    newChapter(volume, QStringLiteral("第1章"));
    // From here on the view model loads by itself; the test calls neither load() nor reload().
    model->ready();
    ASSERT_TRUE(waitUntil([&] { return model->loaded() && model->chapters().size() == 1; }));
    model->pageVisible().setValue(false);
    newChapter(0, QStringLiteral("第2章"));
    // A fixed wait, because the absence of a reload cannot be waited for. It has to outlast the
    // delay after which a visible page would reload.
    settle(1300);
    EXPECT_EQ(model->chapters().size(), 1) << "held back while hidden";
    // No further change is made after this, so the second chapter can only appear through the
    // reload that was held back.
    model->pageVisible().setValue(true);
    EXPECT_TRUE(waitUntil([&] { return model->chapters().size() == 2; }));
}

} // namespace
