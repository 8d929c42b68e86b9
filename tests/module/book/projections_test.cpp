/*
 * Checks which view objects count as equal and how their display texts come from raw values.
 * Objects are built in place and filled by hand, so no manager or database is involved and the two
 * tests share no state.
 */
#include "entity/vo/bookshelf_vo.h"
#include "entity/vo/chapter_vo.h"
#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/outline_vo.h"
#include "entity/vo/volume_vo.h"

#include <gtest/gtest.h>

// Each object carries id 3, so class alone decides every case. The casts to a common base select
// the base comparison, which must still tell the real classes apart.
TEST(ProjectionsTest, RecordsAreEqualByExactClassAndId)
{
    ChapterVo chapter;
    chapter.id = 3;
    chapter.title = QStringLiteral("甲");
    ChapterVo sameId;
    sameId.id = 3;
    sameId.title = QStringLiteral("乙");
    ChapterBodyVo body;
    body.id = 3;
    OutlineVo outline;
    outline.id = 3;
    ContentsChapterVo row;
    row.id = 3;
    ContentsChapterSortVo sortRow;
    sortRow.id = 3;
    ContentsVolumeSortVo volumeRow;
    volumeRow.id = 3;
    ContentsVolumeVo volumeTreeRow;
    volumeTreeRow.id = 3;
    struct Case
    {
        const char *name;
        bool equal;
        bool expected;
    } cases[] = {
        {"same class, other fields differ", chapter == sameId, true},
        {"chapter and its subclass", static_cast<const ArticleVo &>(chapter) == body, false},
        {"chapter and outline", static_cast<const ArticleVo &>(chapter) == outline, false},
        {"two contents chapter classes", static_cast<const ContentsVo &>(row) == sortRow, false},
        {"volume row and chapter row", static_cast<const ContentsVo &>(volumeRow) == row, false},
        {"volume row classes", static_cast<const ContentsVo &>(volumeRow) == volumeTreeRow, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.equal, c.expected) << c.name;
    // Equal objects must hash alike, or a QSet could hold both titles of id 3.
    EXPECT_EQ(qHash(static_cast<const ArticleVo &>(chapter)), qHash(static_cast<const ArticleVo &>(sameId)));
    EXPECT_EQ(volumeRow.key(), volumeRow.copyWith({})->key());
    EXPECT_NE(volumeTreeRow.key(), volumeTreeRow.copyWith({})->key()) << "copyWith always makes the sort row";
}

TEST(ProjectionsTest, TextsFilledFromTheirValues)
{
    ContentsVolumeVo volume;
    volume.words = 1234567;
    EXPECT_EQ(volume.humanWords(), QStringLiteral("1,234,567"));
    BookVo book;
    book.setTotalWords(12345);
    EXPECT_EQ(book.words, QStringLiteral("书籍字数：12,345字"));
    ContentsChapterSortVo row;
    // Built from local time, so the expected text does not depend on the machine's time zone.
    row.updatedAt = QDateTime(QDate(2024, 3, 5), QTime(7, 8)).toMSecsSinceEpoch();
    EXPECT_EQ(row.time(), QStringLiteral("2024.03.05 07:08"));
    ChapterInfoVo info;
    // Size counts UTF-8 bytes, not characters: 600 characters of 3 bytes are 1800, and 1800 / 1024
    // rounds to 1.76.
    info.content = QString(600, QChar(0x5B57));
    EXPECT_EQ(info.size(), QStringLiteral("1.76 K"));
    info.content = QStringLiteral("abc");
    EXPECT_EQ(info.size(), QStringLiteral("3 B"));
    EXPECT_EQ(OutlineVo::typeName(9), QStringLiteral("未知大纲"));
}
