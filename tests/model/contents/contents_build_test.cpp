/*
 * Checks how volumes and chapters become the flat list of contents rows, and how a drag changes
 * that list. Small objects are built in memory without a store, passed to
 * ContentsChapterModel::build, and the rows are turned into a short string for comparison. Build
 * also writes into the objects it is given, setting parents, word totals and child lists, so the
 * tests look at those as well. The drag test then feeds built rows to contents_drop::apply, which
 * edits rows and volumes together.
 */
#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"
#include "model/contents/contents_chapter_model.h"
#include "model/contents/contents_drop.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Volumes = QList<std::shared_ptr<ContentsVolumeVo>>;
using Chapters = QList<std::shared_ptr<ContentsChapterWithSyncVo>>;

std::shared_ptr<ContentsVolumeVo> volume(std::int64_t id, std::int64_t sort, bool expanded = false)
{
    auto v = std::make_shared<ContentsVolumeVo>();
    v->id = id;
    v->sort = sort;
    v->name = QStringLiteral("卷%1").arg(id);
    v->expanded = expanded;
    return v;
}

// Ten words by default make totals easy to follow: the seven chapters of Book give 70. A volumeId
// of 0 means the chapter stands at the top level.
std::shared_ptr<ContentsChapterWithSyncVo> chapter(
    std::int64_t id, std::int64_t volumeId, std::int64_t sort, std::int64_t words = 10)
{
    auto c = std::make_shared<ContentsChapterWithSyncVo>();
    c->id = id;
    c->volumeId = volumeId;
    c->sort = sort;
    c->wordCount = words;
    c->title = QStringLiteral("章%1").arg(id);
    return c;
}

// The rows as "V1" (volume), "c3" (chapter), "+1" (add row of volume 1), "+0" (the book's add row);
// a chapter being written is marked "*", an expanded volume "v".
QString describe(const QList<ContentsVoPtr> &rows)
{
    // Works on the book's rows and on a volume's child list alike. A row of some other type adds
    // nothing to the string, so a new row type needs a branch here to become visible.
    QStringList parts;
    for (const ContentsVoPtr &row : rows) {
        if (auto *v = dynamic_cast<ContentsVolumeSortVo *>(row.get()))
            parts << (v->expanded ? QStringLiteral("v%1") : QStringLiteral("V%1")).arg(v->id);
        else if (auto *c = dynamic_cast<ContentsChapterVo *>(row.get()))
            parts << QStringLiteral("c%1%2").arg(c->id).arg(c->opened ? QStringLiteral("*") : QString());
        else if (auto *a = dynamic_cast<ContentsChapterAddVo *>(row.get()))
            parts << QStringLiteral("+%1").arg(a->id);
    }
    return parts.join(QLatin1Char(' '));
}

// A book: chapter 1 (top, sort 50), volume 10 (sort 100) holding chapters 2 and 3, a top chapter 4
// sorting like volume 20 (sort 200), volume 20 holding chapter 5, chapter 6 after every volume,
// chapter 7 of a volume that is not live.
struct Book
{
    // Chapter 4 and volume 20 share sort 200, and the expected rows put the chapter first. Chapter
    // 7 has sort 100 but names volume 99, which is not in the list, so it lands after chapter 6
    // with its sort of 900.
    Volumes volumes {volume(10, 100), volume(20, 200)};
    Chapters chapters {chapter(1, 0, 50), chapter(2, 10, 100), chapter(3, 10, 200), chapter(4, 0, 200),
        chapter(5, 20, 100), chapter(6, 0, 900), chapter(7, 99, 100)};
};

struct BuildCase
{
    const char *name;
    bool reverse;
    std::int64_t writingId;
    bool expandWriting;
    QString rows;
    std::int64_t words;
    int writingIndex;
};

TEST(ContentsBuild, ListsRowsInTheTreeOrder)
{
    // The words stay 70 in each case, since chapters in closed volumes count too. The index is a
    // position in the listed rows: in the expanded reverse case c3 follows +0, c7, c6, V20, c4 and
    // v10, which gives 6. It is 0 when nothing is written or when the chapter is hidden in a
    // closed volume.
    const BuildCase cases[] = {
        {"normal order, nothing written", false, 0, true, "c1 V10 c4 V20 c6 c7 +0", 70, 0},
        {"reverse order mirrors everything after the book's add row", true, 0, true, "+0 c7 c6 V20 c4 V10 c1",
            70, 0},
        {"writing chapter expands its volume", false, 3, true, "c1 v10 c2 c3* +10 c4 V20 c6 c7 +0", 70, 3},
        {"reverse: chapters last to first, add row last", true, 3, true, "+0 c7 c6 V20 c4 v10 c3* c2 +10 c1",
            70, 6},
        {"without the expand switch the volume stays shut", false, 3, false, "c1 V10 c4 V20 c6 c7 +0", 70, 0},
        {"a top-level chapter being written", false, 6, true, "c1 V10 c4 V20 c6* c7 +0", 70, 4},
    };
    for (const BuildCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Book for each case keeps the parents, totals and flags set by one build from
        // reaching the next.
        Book book;
        const auto built = ContentsChapterModel::build(
            book.volumes, book.chapters, {}, c.writingId, c.expandWriting, c.reverse);
        EXPECT_EQ(describe(built.rows), c.rows);
        EXPECT_EQ(built.words, c.words);
        EXPECT_EQ(built.writingIndex.value_or(-1), c.writingIndex);
    }
}

TEST(ContentsBuild, VolumeTotalsAndChildListsHoldTheirChapters)
{
    Book book;
    const auto built = ContentsChapterModel::build(book.volumes, book.chapters, {}, 0, true, false);
    EXPECT_EQ(book.volumes[0]->words, 20);
    // The child list is filled although volume 10 is closed, and it ends with the volume's own add
    // row.
    EXPECT_EQ(describe(book.volumes[0]->chapters), "c2 c3 +10");
    EXPECT_EQ(describe(book.volumes[1]->chapters), "c5 +20");
    EXPECT_EQ(book.chapters[1]->parent, book.volumes[0].get());
    EXPECT_EQ(book.chapters[0]->parent, nullptr);
}

TEST(ContentsBuild, ExpandedFlagsCarryOverAndTheWritingVolumeOpensOnlyOnce)
{
    Book first;
    auto built = ContentsChapterModel::build(first.volumes, first.chapters, {}, 5, true, false);
    ASSERT_EQ(describe(built.rows), "c1 V10 c4 v20 c5* +20 c6 c7 +0");
    ASSERT_TRUE(built.expandWritingUsed);
    // The author collapses volume 20 and opens volume 10.
    first.volumes[1]->expanded = false;
    first.volumes[0]->expanded = true;
    Book second;
    // The second Book's volumes are new and closed, so the open state of volume 10 can come only
    // from the previous rows. With the expand switch off, volume 20 stays shut although chapter 5
    // is still being written.
    built = ContentsChapterModel::build(second.volumes, second.chapters, built.rows, 5, false, false);
    EXPECT_EQ(describe(built.rows), "c1 v10 c2 c3 +10 c4 V20 c6 c7 +0");
}

TEST(ContentsBuild, EmptyVolumeHoldsOnlyItsAddRow)
{
    const auto built
        = ContentsChapterModel::build({volume(10, 100, true)}, {chapter(1, 0, 300)}, {}, 0, true, false);
    EXPECT_EQ(describe(built.rows), "v10 +10 c1 +0");
}

// Drags over a built list: each step as the list reports it, then the rows handed to the store.
TEST(ContentsDragSteps, MoveChaptersAcrossVolumeBordersAndKeepTheTreeConsistent)
{
    Book book;
    book.volumes[0]->expanded = true;
    auto built = ContentsChapterModel::build(book.volumes, book.chapters, {}, 0, false, false);
    QList<ContentsVoPtr> rows = built.rows;
    ASSERT_EQ(describe(rows), "c1 v10 c2 c3 +10 c4 V20 c6 c7 +0");
    struct Step
    {
        const char *name;
        int from;
        int to;
        bool moved;
        QString rows;
        QString volume10;
    } steps[] = {
        {"top chapter down into the expanded volume", 0, 1, true, "v10 c1 c2 c3 +10 c4 V20 c6 c7 +0",
            "c1 c2 c3 +10"},
        {"within the volume", 1, 2, true, "v10 c2 c1 c3 +10 c4 V20 c6 c7 +0", "c2 c1 c3 +10"},
        {"first chapter up out of the volume", 1, 0, true, "c2 v10 c1 c3 +10 c4 V20 c6 c7 +0", "c1 c3 +10"},
        {"last chapter down past the add row", 3, 4, true, "c2 v10 c1 +10 c3 c4 V20 c6 c7 +0", "c1 +10"},
        {"chapter up into the volume at its add row", 4, 3, true, "c2 v10 c1 c3 +10 c4 V20 c6 c7 +0",
            "c1 c3 +10"},
        {"onto the book's add row", 8, 9, false, "c2 v10 c1 c3 +10 c4 V20 c6 c7 +0", "c1 c3 +10"},
        {"an expanded volume cannot be lifted", 1, 0, false, "c2 v10 c1 c3 +10 c4 V20 c6 c7 +0", "c1 c3 +10"},
        {"collapsed volume up past a top chapter", 6, 5, true, "c2 v10 c1 c3 +10 V20 c4 c6 c7 +0",
            "c1 c3 +10"},
        {"collapsed volume refused inside an expanded one", 5, 3, false, "c2 v10 c1 c3 +10 V20 c4 c6 c7 +0",
            "c1 c3 +10"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(contents_drop::apply(rows, s.from, s.to), s.moved);
        EXPECT_EQ(describe(rows), s.rows);
        EXPECT_EQ(describe(book.volumes[0]->chapters), s.volume10);
    }
    // Every chapter listed in volume 10 points back at it; the others are at the top level.
    for (const auto &c : book.chapters) {
        const bool inVolume = book.volumes[0]->chapters.contains(c);
        EXPECT_EQ(c->parent == book.volumes[0].get(), inVolume) << c->id;
    }
}

} // namespace
