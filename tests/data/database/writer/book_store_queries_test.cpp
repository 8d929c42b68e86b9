/*
 * Checks the queries of the book, group, chapter, volume and outline DAOs against a temporary
 * database. Fixture helpers insert raw rows, a DAO is built over the same connection, and the
 * returned ids are compared in order. The larger part covers the paged keyword search, whose rows
 * are sorted by volume sort, chapter sort and chapter id, with chapters lacking a volume row of
 * their book in front. The next page starts from a cursor made of those three values of the last
 * row. Throughout, a trash time of 0 marks a live row and any other value a trashed one.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/book_dao.h"
#include "data/database/writer/book_group_dao.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/outline_dao.h"
#include "data/database/writer/volume_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

// The read side of the book tables over rows written as the sync engine writes them.
class BookStoreQueriesTest : public TempHomeTest
{
protected:
    // The database is opened after the base set-up because it lives under home(), so each test
    // starts with its own tables.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        _db = std::make_unique<WriterDatabaseUi>(home(), 1);
    }

    SqliteDatabase &db() { return _db->database(); }

    // A groupId of 0 puts the book directly on the shelf. writeChapterId names the chapter last
    // written, and nothing checks that it exists or is live.
    void book(std::int64_t id, std::int64_t groupId, std::int64_t sort, std::int64_t trashedAt = 0,
        std::int64_t writeChapterId = 0)
    {
        // The INSERT names no columns, so values go in by table order. A column added or moved in
        // the table has to be followed here and in the other helpers.
        auto s = db().prepare("INSERT INTO `book` VALUES (?1, ?2, ?3, ?4, '', '', '', 0, ?5, ?6, ?7)");
        s.bind(1, id).bind(2, groupId).bind(3, writeChapterId).bind(4, QStringLiteral("书%1").arg(id));
        s.bind(5, sort).bind(6, trashedAt).bind(7, id);
        s.exec();
    }

    void group(std::int64_t id, std::int64_t sort)
    {
        auto s = db().prepare("INSERT INTO `book_group` VALUES (?1, ?2, ?3)");
        s.bind(1, id).bind(2, QStringLiteral("组%1").arg(id)).bind(3, sort);
        s.exec();
    }

    // The name is derived from the id, 卷5 for volume 5, so an expected name also tells which
    // volume a row was joined with.
    void volume(std::int64_t id, std::int64_t bookId, std::int64_t sort, std::int64_t trashedAt = 0)
    {
        auto s = db().prepare("INSERT INTO `book_volume` VALUES (?1, ?2, ?3, '', ?4, ?5)");
        s.bind(1, id)
            .bind(2, bookId)
            .bind(3, QStringLiteral("卷%1").arg(id))
            .bind(4, sort)
            .bind(5, trashedAt);
        s.exec();
    }

    // volumeId may be 0 or point to a volume that has no row or belongs to another book; several
    // tests depend on such chapters. The word count is stored as given and not derived from the
    // content.
    void chapter(std::int64_t id, std::int64_t bookId, std::int64_t volumeId, std::int64_t sort,
        const QString &content = QString(), std::int64_t trashedAt = 0, std::int64_t createdAt = 0,
        std::int64_t words = 10)
    {
        auto s = db().prepare(
            "INSERT INTO `book_chapter` VALUES (?1, ?2, ?3, ?4, ?5, ?6, -1, '', ?7, ?8, ?9, ?9)");
        s.bind(1, id)
            .bind(2, bookId)
            .bind(3, volumeId)
            .bind(4, QStringLiteral("第%1章").arg(id))
            .bind(5, content);
        // A createdAt of 0 is replaced by the id, so by default a higher id means a later chapter.
        // Pass explicit times where creation order must differ from id order.
        s.bind(6, words).bind(7, sort).bind(8, trashedAt).bind(9, createdAt ? createdAt : id);
        s.exec();
    }

    void outline(std::int64_t id, std::int64_t bookId, std::int64_t type, const QString &title,
        const QString &content = QString(), std::int64_t sort = 100)
    {
        // The fixed values are the same for every outline and sort has one default, so sorting by
        // age in the tests comes down to the id.
        auto s = db().prepare("INSERT INTO `book_outline` VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, 0, 1, 1)");
        s.bind(1, id).bind(2, bookId).bind(3, type).bind(4, sort).bind(5, title).bind(6, content);
        s.exec();
    }

    std::unique_ptr<WriterDatabaseUi> _db;
};

namespace {

// Picks the id by the shape of the row: pointer-like rows first, then rows with a chapterId, then
// a plain id. Branches that do not fit are discarded at compile time. The order is kept, so
// comparing the result also checks the query's ORDER BY.
template<typename Row> QList<std::int64_t> idsOf(const QList<Row> &rows)
{
    QList<std::int64_t> ids;
    for (const auto &row : rows) {
        if constexpr (requires { row->id; })
            ids.append(row->id);
        else if constexpr (requires { row.chapterId; })
            ids.append(row.chapterId);
        else
            ids.append(row.id);
    }
    return ids;
}

} // namespace

TEST_F(BookStoreQueriesTest, ContentsListsOrderEqualSortsByCreationAndNeighboursSkipThem)
{
    // Chapters 1 and 3 share sort 200 but were created at 50 and 40, so the list is 2, 3, 1.
    chapter(1, 7, 0, 200, {}, 0, 50);
    chapter(2, 7, 0, 100, {}, 0, 60);
    chapter(3, 7, 0, 200, {}, 0, 40);
    chapter(4, 7, 0, 300, {}, 99);
    ChapterDao dao(db());
    EXPECT_EQ(idsOf(dao.listAllContentsChapterVos(7)), (QList<std::int64_t> {2, 3, 1}));
    EXPECT_EQ(dao.getNextId(7, 0, 200), std::nullopt) << "the trashed chapter is no neighbour";
    // Neighbours are strictly below or above the given sort. From 200 the previous one is chapter
    // 2 at 100, and the equal sort of chapter 1 or 3 is not a neighbour.
    EXPECT_EQ(dao.getPreviousId(7, 0, 200), 2);
    // The trashed chapter at 300 does not count towards the end sort; a volume without chapters
    // answers 0 on the next line.
    EXPECT_EQ(dao.getEndSort(7, 0), 200);
    EXPECT_EQ(dao.getEndSort(7, 5), 0);
    EXPECT_EQ(dao.getChapterTitleSortInEndByBookIdVolumeId(7, 0)->id, 3)
        << "earliest created among equal sorts";
    EXPECT_EQ(dao.getChapterTitleSortInAnchorByBookIdChapterId(8, 1), std::nullopt)
        << "anchor of another book";
}

TEST_F(BookStoreQueriesTest, TrashAndDetailOfAChapterWhoseVolumeIsGone)
{
    volume(5, 7, 100);
    chapter(1, 7, 5, 100, QStringLiteral("a"), 1000);
    // Volume 9 has no row, unlike volume 5. The trash lists the latest deletion first, so 2000
    // comes before 1000.
    chapter(2, 7, 9, 100, QStringLiteral("b"), 2000);
    chapter(3, 7, 9, 200, QStringLiteral("c"));
    ChapterDao dao(db());
    const QList<ChapterTrashVo> trash = dao.listChapterTrashVoByBookId(7);
    ASSERT_EQ(idsOf(trash), (QList<std::int64_t> {2, 1}));
    // The trash answers volume id 0 here, although the chapter row itself still says 9. In Qt a
    // null and an empty string compare equal, so the name check on the next line accepts both.
    EXPECT_EQ(trash[0].volumeId, 0);
    EXPECT_EQ(trash[0].volumeName, QString());
    EXPECT_EQ(trash[1].volumeId, 5);
    EXPECT_EQ(trash[1].volumeName, QStringLiteral("卷5"));
    // The detail view uses a placeholder name for the missing volume, while the trash list leaves
    // the name empty.
    EXPECT_EQ(dao.getChapterDetail(3)->volumeName, QStringLiteral("无名卷"));
    EXPECT_EQ(dao.getChapterDetail(1), std::nullopt) << "trashed";
    EXPECT_TRUE(dao.existByVolumeId(7, 5)) << "a trashed chapter keeps its volume";
    // Bodies are found for trashed chapters too, here chapter 1. One unknown id, such as 44, makes
    // the whole answer empty instead of returning a shorter list.
    EXPECT_EQ(dao.getBodyByChapterIds({1, 3}).value().size(), 2);
    EXPECT_EQ(dao.getBodyByChapterIds({1, 44}), std::nullopt);
}

TEST_F(BookStoreQueriesTest, SearchMatchesKeywordsLiterallyInTheSearchOrder)
{
    volume(5, 7, 200);
    volume(6, 7, 100);
    chapter(1, 7, 5, 100, QStringLiteral("含有 100% 的"));
    chapter(2, 7, 6, 100, QStringLiteral("a_b 与 a/b 和 it's"));
    chapter(3, 7, 9, 100, QStringLiteral("100x 不算"));
    chapter(4, 7, 0, 300, QStringLiteral("ABC 大写"));
    chapter(5, 7, 6, 50, QStringLiteral("abc"), 1);
    ChapterDao dao(db());
    // A keyword is plain text, not a LIKE pattern. If "%" acted as a wildcard, "0%" would also
    // find chapter 3 with its "100x"; the expected result is chapter 1 alone.
    struct Case
    {
        const char *name;
        QString keyword;
        QList<std::int64_t> found;
    } cases[] = {
        {"percent", QStringLiteral("0%"), {1}},
        {"underscore", QStringLiteral("a_b"), {2}},
        {"slash", QStringLiteral("a/b"), {2}},
        {"quote", QStringLiteral("it's"), {2}},
        {"ascii case ignored, trashed left out, missing volume first", QStringLiteral("abc"), {4}},
        {"order: no volume row, then volumes by sort", QStringLiteral("1"), {3, 1}},
    };
    // The first nullopt searches the whole book and the second starts at the beginning. The limit
    // of 51 is far above the number of matches, so paging plays no part here.
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(dao.searchChapterPage(c.keyword, 7, std::nullopt, std::nullopt, 51)), c.found)
            << c.name;
    // With a volume given, "a" in volume 6 finds chapter 2 and leaves out trashed chapter 5.
    // Chapter 4 would match by letter, case aside, but lies outside that volume.
    struct VolumeCase
    {
        const char *name;
        QString keyword;
        std::int64_t volumeId;
        QList<std::int64_t> found;
    } volumeCases[] = {
        {"a volume of the book", QStringLiteral("a"), 6, {2}},
        {"a volume that is not the book's: its chapters without a volume row", QStringLiteral("1"), 9, {3}},
    };
    for (const VolumeCase &c : volumeCases)
        EXPECT_EQ(idsOf(dao.searchChapterPage(c.keyword, 7, c.volumeId, std::nullopt, 51)), c.found)
            << c.name;
}

TEST_F(BookStoreQueriesTest, SearchPagesContinueRightAfterTheirLastRow)
{
    // Two volumes share a sort: their chapters interleave by chapter sort.
    volume(5, 7, 100);
    volume(6, 7, 100);
    volume(8, 7, 50);
    // Five volume values and seven sorts give 35 combinations over 40 chapters, so five of them
    // occur twice. Chapters 1 and 36 both have volume 5 and sort 100, and the id alone separates
    // them, which is why the cursor carries it.
    for (int i = 1; i <= 40; ++i)
        chapter(i, 7, QList<std::int64_t> {0, 5, 6, 8, 9}[i % 5], 100 * (i % 7), QStringLiteral("词"));
    ChapterDao dao(db());
    // The limit of 100 exceeds the 40 chapters, so this single page is the reference that the
    // small pages must add up to.
    QList<std::int64_t> all
        = idsOf(dao.searchChapterPage(QStringLiteral("词"), 7, std::nullopt, std::nullopt, 100));
    ASSERT_EQ(all.size(), 40);
    // Sort 0 belongs to the multiples of 7. Of these, 14 (volume 9) and 35 (volume 0) have no
    // volume row, and the lower id wins.
    EXPECT_EQ(all.first(), 14) << "no volume row (0 and 9) first, smallest sort, then id";
    QList<std::int64_t> paged;
    std::optional<ChapterSearchCursor> after;
    for (;;) {
        const QList<ChapterSearchRow> page
            = dao.searchChapterPage(QStringLiteral("词"), 7, std::nullopt, after, 4);
        paged.append(idsOf(page));
        // The rows of a returned page own their text after the statement is gone.
        for (const ChapterSearchRow &row : page) {
            EXPECT_EQ(QString::fromUtf8(row.content), QStringLiteral("词")) << row.chapterId;
            EXPECT_TRUE(row.content.isDetached()) << "a view of the statement's bytes: " << row.chapterId;
        }
        // Forty rows make ten full pages, so the eleventh is empty. The break must come before
        // page.last(), which may not be called on an empty list.
        if (page.size() < 4)
            break;
        // volumeSort is empty for a chapter without a volume row and has to be passed on as such,
        // or the next page would lose its place within that first group.
        after = ChapterSearchCursor {page.last().volumeSort, page.last().sort, page.last().chapterId};
    }
    EXPECT_EQ(paged, all);
}

// Many books share volume sorts; a book's search reads its own volumes only.
TEST_F(BookStoreQueriesTest, SearchGroupsByTheBooksOwnVolumes)
{
    volume(5, 7, 100);
    // Volume 6 is in the trash but its chapter is live, so it must still supply the name and the
    // sort.
    volume(6, 7, 200, 99);
    volume(15, 8, 100);
    volume(16, 8, 50);
    chapter(1, 7, 5, 100, QStringLiteral("词"));
    chapter(2, 7, 6, 100, QStringLiteral("词"));
    // Chapter 3 of book 7 points to volume 16 of book 8. It has to be treated as having no volume,
    // so neither the name nor the sort of 50 may reach it.
    chapter(3, 7, 16, 100, QStringLiteral("词"));
    chapter(4, 8, 15, 100, QStringLiteral("词"));
    chapter(5, 8, 16, 100, QStringLiteral("词"));
    chapter(6, 7, 0, 200, QStringLiteral("词"));
    const QList<ChapterSearchRow> found
        = ChapterDao(db()).searchChapterPage(QStringLiteral("词"), 7, std::nullopt, std::nullopt, 51);
    // The cases stand in the expected result order: first the chapters without a volume, 3 and 6
    // by their sorts 100 and 200, then volume 5, then volume 6. Chapters 4 and 5 belong to book 8
    // and must not appear.
    struct Case
    {
        const char *name;
        std::int64_t id;
        std::optional<QString> volumeName;
    } cases[] = {
        {"a volume of another book is no volume of this chapter", 3, std::nullopt},
        {"no volume at all", 6, std::nullopt},
        {"a live volume", 1, QStringLiteral("卷5")},
        {"a trashed volume still orders its live chapters", 2, QStringLiteral("卷6")},
    };
    // A fatal check, because the loop below indexes found by the number of cases.
    ASSERT_EQ(found.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(found[qsizetype(i)].chapterId, cases[i].id);
        EXPECT_EQ(found[qsizetype(i)].volumeName, cases[i].volumeName);
    }
    // Within one volume: the book's own is named; another book's is no volume of these chapters.
    struct WithinCase
    {
        const char *name;
        std::int64_t volumeId;
        std::int64_t id;
        std::optional<QString> volumeName;
    } within[] = {
        {"a volume of the book", 5, 1, QStringLiteral("卷5")},
        {"a volume of another book", 16, 3, std::nullopt},
    };
    for (const WithinCase &c : within) {
        SCOPED_TRACE(c.name);
        const QList<ChapterSearchRow> rows
            = ChapterDao(db()).searchChapterPage(QStringLiteral("词"), 7, c.volumeId, std::nullopt, 51);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().chapterId, c.id);
        EXPECT_EQ(rows.first().volumeName, c.volumeName);
    }
}

// A search reads about one text per delivered row, whatever the volumes: a page takes 51 rows,
// delivers 50 and continues after the 50th, as the search stream does. A book with all its chapters
// in one volume, read by filtering and sorting the rest of the volume for every page, read a number
// of texts growing with the square of its chapters.
TEST_F(BookStoreQueriesTest, SearchReadsAboutOneTextPerDeliveredRow)
{
    struct Case
    {
        const char *name;
        int volumes; // 0: no volume rows
        std::optional<std::int64_t> volumeId;
        // How many consecutive volumes get the same sort. With 2, volumes 1 and 2 both get 100;
        // with 1, volume 4 gets 400.
        int volumesPerSort = 1;
    } cases[] = {
        {"one volume, book-wide", 1, std::nullopt},
        {"one volume, volume-wide", 1, 1},
        {"six volumes", 6, std::nullopt},
        {"six volumes, volume-wide", 6, 4},
        {"two volumes sharing a sort, one-volume search", 2, 2, 2},
        {"no volumes", 0, std::nullopt},
    };
    // A hundred chapters a volume of six: a volume-wide search runs more than one page.
    constexpr int chapters = 600;
    constexpr int pageSize = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int expected = 0;
        {
            // The block ends this transaction before the search begins, so the pages below do not
            // run inside it. Grouping the 600 inserts also spares a commit for each row.
            SqliteTransaction write(db());
            db().exec("DELETE FROM `book_chapter`");
            db().exec("DELETE FROM `book_volume`");
            for (int v = 1; v <= c.volumes; ++v)
                volume(v, 7, 100 * (1 + (v - 1) / c.volumesPerSort));
            for (int i = 1; i <= chapters; ++i) {
                // Integer division spreads the chapters evenly in consecutive runs. With six
                // volumes, chapter 100 gives 1 + 594 / 600 = 1 and chapter 101 gives 1 + 600 / 600
                // = 2.
                const std::int64_t volumeId = c.volumes ? 1 + (i - 1) * c.volumes / chapters : 0;
                chapter(i, 7, volumeId, 100 * i, QStringLiteral("夜色 night"));
                // Adds one for a chapter inside the searched volume, or for every chapter when the
                // search is book-wide: 600 book-wide, 100 for volume 4 of six, 300 for volume 2 of
                // two.
                expected += !c.volumeId || *c.volumeId == volumeId;
            }
            write.commit();
        }
        ChapterDao dao(db());
        int reads = 0;
        int delivered = 0;
        int pages = 0;
        std::optional<ChapterSearchCursor> after;
        for (bool more = true; more; ++pages) {
            int taken = 0;
            std::optional<ChapterSearchCursor> last;
            // This form takes two callbacks: the first is called for each text that is read, the
            // second for each row found. Comparing the two counts shows how many texts were read
            // in vain.
            dao.searchChapterPage(
                QStringLiteral("夜色"), 7, c.volumeId, after, pageSize + 1,
                [&reads](std::int64_t, QByteArrayView, qsizetype) { ++reads; },
                [&](const ChapterSearchRow &row) {
                    // The 51st row proves that another page exists. It is neither counted nor
                    // stored in the cursor, so the next page starts with it.
                    if (++taken > pageSize)
                        return;
                    ++delivered;
                    last = ChapterSearchCursor {row.volumeSort, row.sort, row.chapterId};
                });
            more = taken > pageSize;
            // The cursor stays at the 50th row. Moving it to the 51st would skip that row, since a
            // page continues after its cursor.
            after = last;
        }
        EXPECT_EQ(delivered, expected);
        // Makes sure that continuing from a cursor was exercised. The smallest case has 100 rows:
        // the first page takes 51 and delivers 50, the second takes the remaining 50 and ends, so
        // at most 104 reads are allowed.
        EXPECT_GT(pages, 1);
        // Beside the delivered rows, a page reads the row that tells there is more, and the planner
        // may test one row past its limit.
        EXPECT_LE(reads, delivered + 2 * pages) << pages << " pages";
    }
}

// A group of one volume takes its volume's name and sort without reading them per row; the name is
// the one of the book's own volume, also on the pages that continue inside it. Pages of four: the
// second one runs from the first volume into the second.
TEST_F(BookStoreQueriesTest, SearchRowsCarryTheirVolumeOnEveryPage)
{
    volume(5, 7, 100);
    // Trashed, yet its live chapters 6 to 9 must still carry its name and sort.
    volume(6, 7, 200, 99);
    for (int i = 1; i <= 9; ++i)
        chapter(i, 7, i <= 5 ? 5 : 6, 100 * i, QStringLiteral("词"));
    chapter(10, 7, 0, 100, QStringLiteral("词"));
    ChapterDao dao(db());
    QList<ChapterSearchRow> rows;
    std::optional<ChapterSearchCursor> after;
    // The pages are 10, 1, 2, 3, then 4, 5, 6, 7, then 8, 9. Both later pages begin inside a
    // volume, where its name and sort must be carried over from no earlier row.
    for (;;) {
        const QList<ChapterSearchRow> page
            = dao.searchChapterPage(QStringLiteral("词"), 7, std::nullopt, after, 4);
        rows.append(page);
        if (page.size() < 4)
            break;
        after = ChapterSearchCursor {page.last().volumeSort, page.last().sort, page.last().chapterId};
    }
    ASSERT_EQ(rows.size(), 10);
    for (const ChapterSearchRow &row : rows) {
        SCOPED_TRACE(row.chapterId);
        if (row.chapterId == 10) {
            EXPECT_EQ(row.volumeName, std::nullopt);
            EXPECT_EQ(row.volumeSort, std::nullopt);
        } else {
            EXPECT_EQ(row.volumeName, QStringLiteral("卷%1").arg(row.chapterId <= 5 ? 5 : 6));
            EXPECT_EQ(row.volumeSort, row.chapterId <= 5 ? 100 : 200);
        }
        // The id comes from the chapter row, so chapter 10 reports 0, while its volume name and
        // sort are empty.
        EXPECT_EQ(row.volumeId, row.chapterId == 10 ? 0 : row.chapterId <= 5 ? 5 : 6);
        EXPECT_EQ(row.title, QStringLiteral("第%1章").arg(row.chapterId));
    }
}

// A page reads in a transaction of its own, ended however the page ends, or in the one already open.
TEST_F(BookStoreQueriesTest, SearchPageReadsInItsOwnTransactionOrTheOpenOne)
{
    volume(5, 7, 100);
    chapter(1, 7, 5, 100, QStringLiteral("词"));
    ChapterDao dao(db());
    const auto ignore = [](const ChapterSearchRow &) {};
    {
        SCOPED_TRACE("a reader that throws");
        // The exception from the reader has to reach the caller, and the page's transaction must
        // be ended on the way out.
        EXPECT_ANY_THROW(dao.searchChapterPage(
            QStringLiteral("词"), 7, std::nullopt, std::nullopt, 51,
            [](std::int64_t, QByteArrayView, qsizetype) { throw std::runtime_error("reader failed"); },
            ignore));
        EXPECT_FALSE(db().inTransaction());
        // If the page had left its transaction open, this insert would join it and stay
        // uncommitted.
        chapter(2, 7, 5, 200, QStringLiteral("词"));
        EXPECT_FALSE(db().inTransaction());
        // A second connection sees committed rows alone, so a count of 2 proves that the insert
        // reached the database.
        SqliteDatabase other(db().path());
        auto count = other.prepare("SELECT COUNT(*) FROM `book_chapter`");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.columnInt64(0), 2) << "the write after the page is committed";
    }
    {
        SCOPED_TRACE("inside an open transaction");
        SqliteTransaction open(db());
        chapter(3, 7, 5, 300, QStringLiteral("词"));
        // The search runs on the same connection, so it sees chapter 3 before the commit.
        EXPECT_EQ(idsOf(dao.searchChapterPage(QStringLiteral("词"), 7, 5, std::nullopt, 51)),
            (QList<std::int64_t> {1, 2, 3}));
        EXPECT_TRUE(db().inTransaction());
        EXPECT_TRUE(open.isActive());
        // The outer transaction must still be able to undo its insert. Had the page committed it,
        // chapter 3 would remain in the next search.
        open.rollback();
        EXPECT_EQ(idsOf(dao.searchChapterPage(QStringLiteral("词"), 7, 5, std::nullopt, 51)),
            (QList<std::int64_t> {1, 2}))
            << "the page committed the open transaction's row";
    }
}

TEST_F(BookStoreQueriesTest, OutlineListModes)
{
    // The text starts with line breaks, a full-width space and ordinary spaces; the preview has to
    // begin at the first real character.
    outline(1, 7, 2, QStringLiteral("bb"), QStringLiteral("\n\n　  正文开始"));
    outline(2, 7, 1, QStringLiteral("c"));
    outline(3, 7, 2, QStringLiteral("aaa"), QString(200, QLatin1Char('x')));
    outline(4, 8, 2, QStringLiteral("z"));
    OutlineDao dao(db());
    // Titles of 1, 2 and 3 characters belong to outlines 2, 1 and 3, so the order by length
    // differs from the order by id. Outline 4 is in book 8 and must not appear in any result.
    struct Case
    {
        const char *name;
        std::optional<std::int64_t> type;
        int mode;
        QList<std::int64_t> ids;
    } cases[] = {
        {"title length ascending", std::nullopt, 1, {2, 1, 3}},
        {"title length descending", std::nullopt, 2, {3, 1, 2}},
        {"oldest first", std::nullopt, 3, {1, 2, 3}},
        {"newest first of type 2", 2, 4, {3, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(dao.listOutlineVo(7, c.type, c.mode)), c.ids) << c.name;
    // Mode 3 lists ids 1, 2, 3, so index 0 is the outline with leading blanks and index 2 the one
    // with 200 characters, cut to 120.
    const QList<OldOutlineVo> list = dao.listOutlineVo(7, std::nullopt, 3);
    EXPECT_EQ(list[0].preview, QStringLiteral("正文开始"));
    EXPECT_EQ(list[2].preview.size(), 120);
    EXPECT_EQ(list[1].typeStr(), QStringLiteral("书籍概要"));
    // Modes 1 to 4 are accepted above. A number beyond them must raise an error and not fall back
    // to some default order.
    try {
        dao.listOutlineVo(7, std::nullopt, 5);
        ADD_FAILURE() << "mode 5 was accepted";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("不支持的排序模式"));
    }
    EXPECT_EQ(dao.getEndSortByBookId(9), 0);
}

TEST_F(BookStoreQueriesTest, ShelfRowsAndSortsFollowTheLiveBooks)
{
    group(1, 200);
    group(2, 150);
    // Books 10 to 15 get sorts 600 down to 100, so the smallest sort belongs to the highest id,
    // 15.
    for (int i = 0; i < 6; ++i)
        book(10 + i, 1, 600 - 100 * i);
    book(20, 2, 100, 5);
    book(30, 0, 100, 0, 41);
    book(31, 0, 700, 0, 42);
    book(32, 0, 900, 3);
    chapter(41, 30, 0, 100, {}, 0, 0, 7);
    chapter(42, 31, 0, 100, {}, 9, 0, 5);
    BookGroupDao groups(db());
    const QList<BookshelfGroupPvo> rows = groups.listBookshelfGroupVo();
    // Six rows for the books of group 1 and one for group 2, which keeps its row although it has
    // no live book.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].bookId, 15) << "smallest book sort first";
    EXPECT_EQ(rows[6].id, 2);
    EXPECT_EQ(rows[6].bookId, std::nullopt) << "the group's only book is trashed";
    // Book 31 supplies the 700; book 32 has 900 but is trashed.
    EXPECT_EQ(groups.queryMaxSortByBookshelf(), 700);
    EXPECT_EQ(groups.queryMaxSortByBookGroup(1), 600);
    // A group without live books answers with no value, not with 0 as the end sort queries for
    // chapters, volumes and outlines do.
    EXPECT_EQ(groups.queryMaxSortByBookGroup(2), std::nullopt);
    BookDao books(db());
    const auto shelf = books.listBookshelfBookVo(0);
    ASSERT_EQ(idsOf(shelf), (QList<std::int64_t> {30, 31}));
    EXPECT_EQ(shelf[0]->writeChapterId, 41);
    EXPECT_EQ(shelf[0]->lastEdit, QStringLiteral("最新编辑：第41章"));
    // Book 31 still stores chapter 42 as its last one, but that chapter is trashed, so the shelf
    // must offer neither a link nor its title.
    EXPECT_EQ(shelf[1]->writeChapterId, std::nullopt) << "its last chapter is trashed";
    EXPECT_EQ(shelf[1]->lastEdit, QStringLiteral("最新编辑：无"));
    EXPECT_EQ(shelf[1]->lastWrite, QStringLiteral("上一次码字：无"));
    EXPECT_EQ(books.calcAllBookWords().value(30), 7);
    // A book without live chapters has no entry at all. Callers must treat a missing key as zero
    // words.
    EXPECT_FALSE(books.calcAllBookWords().contains(31));
    EXPECT_EQ(books.getBookStatVo(30), (BookStatVo {0, 1, 7}));
    // An unknown book gives zeros and no error, so this result cannot be used to test whether a
    // book exists.
    EXPECT_EQ(books.getBookStatVo(99), (BookStatVo {0, 0, 0}));
    EXPECT_EQ(idsOf(books.listBookTrashVo()), (QList<std::int64_t> {20, 32}));
    // getBook() hides a trashed book, while the lookup of id and name on the next line still finds
    // it. The ids of a group include trashed books as well.
    EXPECT_EQ(books.getBook(32), std::nullopt);
    EXPECT_EQ(books.getBookIdNameByBookId(32)->name, QStringLiteral("书32"));
    EXPECT_EQ(books.listIdByGroupId(2), (QList<std::int64_t> {20}));
}

TEST_F(BookStoreQueriesTest, VolumeQueriesSeeOnlyLiveVolumes)
{
    volume(1, 7, 300);
    volume(2, 7, 100);
    volume(3, 7, 500, 1);
    VolumeDao dao(db());
    // The trashed volume has the highest sort, 500, and must not raise the end sort above 300. A
    // book without volumes gives 0.
    EXPECT_EQ(dao.getEndSortByBookId(7), 300);
    EXPECT_EQ(dao.getEndSortByBookId(8), 0);
    EXPECT_EQ(dao.getCountByBookId(7), 2);
    EXPECT_EQ(idsOf(dao.listAllContentsVolumeVos(7)), (QList<std::int64_t> {2, 1}));
    EXPECT_TRUE(dao.isVolumeInTrash(3));
    EXPECT_FALSE(dao.isVolumeInTrash(1));
    // An unknown id answers false like a live volume, so false does not prove that the volume
    // exists.
    EXPECT_FALSE(dao.isVolumeInTrash(99));
}
