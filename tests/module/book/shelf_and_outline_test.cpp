/*
 * Drives the book, group, shelf, chapter and outline managers together against the fixture's
 * database. Books, chapters and outlines are created through their managers, and results are
 * checked through manager queries or by reading rows directly. The fixture's clock is moved by
 * hand, so the trash can expire without waiting. Sort values tie the tests together: books and
 * groups share one sequence on the shelf, in steps of 100, while books inside a group are numbered
 * from 100 again.
 */
#include "module/book/book_group_manager.h"
#include "module/book/book_manager.h"
#include "module/book/bookshelf_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/element_manager.h"
#include "module/book/fixture/book_store_fixture.h"
#include "module/book/outline_manager.h"

#include <gtest/gtest.h>

class ShelfAndOutlineTest : public BookStoreFixture
{
protected:
    std::int64_t newBook(const QString &name)
    {
        return waitFor(books.create(name, FileValue {}, QString())).id;
    }

    // Reads the row itself, so a trashed book is found like any other and its group and sort can
    // still be checked. For an id without a row, the BookPo keeps its default values. Bound
    // parameters count from 1, columns from 0.
    BookPo book(std::int64_t id)
    {
        auto statement = db().prepare(
            QStringLiteral("SELECT `groupId`, `sort`, `trashedAt` FROM `book` WHERE `id` = ?1"));
        statement.bind(1, id);
        BookPo po;
        if (statement.step()) {
            po.id = id;
            po.groupId = statement.columnInt64(0);
            po.sort = statement.columnInt64(1);
            po.trashedAt = statement.columnInt64(2);
        }
        return po;
    }

    // All three take the same clock, so one assignment to clock.now moves time for each of them.
    BookManager books {&clock};
    ChapterManager chapters {&clock};
    OutlineManager outlines {&clock};
};

TEST_F(ShelfAndOutlineTest, GroupsShelfAndDissolve)
{
    const std::int64_t first = newBook(QStringLiteral("第一本"));
    const std::int64_t second = newBook(QStringLiteral("第二本"));
    const std::int64_t third = newBook(QStringLiteral("第三本"));
    EXPECT_EQ(book(first).sort, 100);
    EXPECT_EQ(book(third).sort, 300);
    const std::int64_t group = waitFor(bookGroupManager().create(QStringLiteral("都市"))).id;
    const std::int64_t twin = waitFor(bookGroupManager().create(QStringLiteral("都市"))).id;
    EXPECT_EQ(bookGroupManager().getAllGroup().size(), 2) << "names may repeat";
    EXPECT_EQ(bookGroupManager().getGroupVo(group)->name, QStringLiteral("都市"));
    EXPECT_EQ(failure(bookGroupManager().create(QString())),
        QStringLiteral("文档11的属性\"name\"长度不正确[1,20]"));

    // The order of the list sets the order in the group: the third book gets 100 and the first
    // 200, whatever their places on the shelf were.
    waitFor(books.moveToGroup({third, first}, group));
    EXPECT_EQ(book(third).groupId, group);
    EXPECT_EQ(book(third).sort, 100);
    EXPECT_EQ(book(first).sort, 200);
    waitFor(
        chapters.createNewChapter(first, 0, QStringLiteral("第1章"), QStringLiteral("正文"), false, 12345));
    waitFor(books.trash({third}));

    const QList<BookshelfVoPtr> shelf = bookshelfManager().getBookshelfVos();
    ASSERT_EQ(shelf.size(), 3);
    // The cast gives null if the entry is a book, and the assertion then ends the test before the
    // pointer is used.
    auto *tile = dynamic_cast<BookshelfGroupVo *>(shelf[1].get());
    ASSERT_NE(tile, nullptr) << "the group (sort 400) between the book (200) and the twin group (500)";
    ASSERT_EQ(tile->id, group);
    EXPECT_EQ(tile->bookCount, 1) << "the trashed book is not counted";
    ASSERT_EQ(tile->books.size(), 1);
    EXPECT_EQ(tile->books[0].words, QStringLiteral("书籍字数：12,345字"));
    ASSERT_NE(dynamic_cast<BookshelfBookVo *>(shelf[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<BookshelfBookVo *>(shelf[0].get())->id, second);
    ASSERT_NE(dynamic_cast<BookshelfGroupVo *>(shelf[2].get()), nullptr);
    EXPECT_EQ(dynamic_cast<BookshelfGroupVo *>(shelf[2].get())->id, twin);

    waitFor(bookGroupManager().dissolve(group));
    // Polls instead of reading once, as the books' rows may change only after dissolve() has
    // finished.
    ASSERT_TRUE(waitUntil([&] { return book(first).groupId == 0 && book(third).groupId == 0; }))
        << "books of a dissolved group, trashed ones too, go onto the shelf";
    EXPECT_FALSE(bookGroupManager().getGroupVo(group).has_value());
    // The twin group holds 500, so the freed book goes behind everything already on the shelf.
    EXPECT_GT(book(first).sort, 500);
    waitFor(books.recover(third));
    EXPECT_EQ(book(third).trashedAt, 0);
    EXPECT_EQ(book(third).groupId, 0) << "recovered onto the shelf, not into the deleted group";
}

TEST_F(ShelfAndOutlineTest, BookTrashCountsDownAndExpires)
{
    const std::int64_t old = newBook(QStringLiteral("旧书"));
    const std::int64_t young = newBook(QStringLiteral("新书"));
    waitFor(chapters.createNewChapter(old, 0, QStringLiteral("第1章"), QStringLiteral("正文"), false, 7));
    const std::int64_t start = clock.now;
    waitFor(books.trash({old}));
    clock.now = start + 2 * day;
    waitFor(books.trash({young}));
    // At this moment the old book has been in the trash for 30.5 days and the young one for 28.5.
    // They show 1 and 2 days: the old one is past day 30 but stays listed, with the count held at
    // 1, until day 31.
    clock.now = start + 30 * day + 12 * 60 * 60 * 1000;
    QList<BookTrashVo> trash = waitFor(books.getBookTrashVos());
    ASSERT_EQ(trash.size(), 2);
    // The book trashed last comes first.
    EXPECT_EQ(trash[0].id, young);
    EXPECT_EQ(trash[0].days, 2);
    EXPECT_EQ(trash[1].days, 1);
    EXPECT_EQ(trash[1].words, QStringLiteral("书籍字数：7字"));
    // A full 31 days for the old book and 29 for the young one. No deletion is asked for here: by
    // the time the list is returned, the expired book's row has gone.
    clock.now = start + 31 * day;
    trash = waitFor(books.getBookTrashVos());
    ASSERT_EQ(trash.size(), 1);
    EXPECT_EQ(trash[0].id, young);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book` WHERE `id` = %1").arg(old)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`")), 0)
        << "its chapters went with it";
}

TEST_F(ShelfAndOutlineTest, BookInfoFeeQuickInputAndLastChapter)
{
    const std::int64_t id = newBook(QStringLiteral("书"));
    waitFor(books.modifyInfo(id, QStringLiteral("新名"), std::nullopt, QStringLiteral("新简介")));
    EXPECT_EQ(books.getBookInfo(id)->name, QStringLiteral("新名"));
    EXPECT_EQ(books.getBookInfo(id)->intro, QStringLiteral("新简介"));
    waitFor(books.modifyFee(id, 1500));
    EXPECT_EQ(books.getFee(id), 1500);
    // The empty entry in the middle must survive storing and reading, since dropping it would move
    // "c" from the fourth place to the third.
    waitFor(books.modifyQuickInput(
        id, {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
    EXPECT_EQ(books.getQuickInputs(id), (QStringList {"a", "b", "", "c"}));
    EXPECT_EQ(books.getBookQuickInputFee(id)->second, 1500);
    EXPECT_EQ(BookManager::parseQuickInputs(std::nullopt), QStringList());
    const std::int64_t chapter = waitFor(chapters.createEmptyChapter(id, 0)).id;
    waitFor(books.modifyLastWriteChapter(id, chapter));
    // The snapshot is taken after the first call, so the comparison covers just the repeated one.
    const QString before = changedCounters();
    waitFor(books.modifyLastWriteChapter(id, chapter));
    EXPECT_EQ(changedCounters(), before) << "the same chapter again writes nothing";
    EXPECT_EQ(books.getBook(id)->writeChapterId, chapter);
    waitFor(books.modifyFee(id + 1000, 10));
    EXPECT_EQ(books.getFee(id + 1000), 0) << "a missing book is passed over";
}

TEST_F(ShelfAndOutlineTest, OutlinesFromCreationToDeletion)
{
    const std::int64_t id = newBook(QStringLiteral("书"));
    // An empty title is replaced by a default name, so it does not run into the minimum length of
    // 1 that applies to titles.
    const DocumentSpecialClient first
        = waitFor(outlines.createNewOutline(id, 2, QString(), QStringLiteral("\n\n　情节开始"), 4));
    const std::int64_t second
        = waitFor(outlines.createNewOutline(id, 3, QStringLiteral("人物"), QString(), 0)).id;
    EXPECT_EQ(outlines.getBookOutlinePo(first.id)->title, QStringLiteral("未命名大纲"));
    EXPECT_EQ(outlines.getBookOutlinePo(first.id)->sort, 100);
    EXPECT_EQ(outlines.getBookOutlinePo(second)->sort, 200);
    EXPECT_EQ(outlines.getOutlineDetail(second)->bookName, QStringLiteral("书"));

    OutlineManager::OutlineEdit edit;
    edit.title = QStringLiteral("主线");
    edit.content = QStringLiteral("«角»林夜‼登场");
    // For text from the editor the marks are taken out before saving: "«角»" and "‼" vanish, while
    // the plain characters around them stay.
    edit.fromEditor = true;
    edit.updatedAt = clock.now + 5;
    // The call returns the outline's new state, and first still describes the state before the
    // edit. Using first again therefore fails as out of date, whereas changed passes that check
    // and gets as far as the title length.
    const DocumentSpecialClient changed = waitFor(outlines.modifyOutline(first, false, edit));
    EXPECT_EQ(outlines.getBookOutlinePo(first.id)->content, QStringLiteral("林夜登场"));
    EXPECT_TRUE(
        failure(outlines.modifyOutline(first, true, edit)).startsWith(QStringLiteral("文档数据已过期")));
    OutlineManager::OutlineEdit tooLong;
    // One character above the limit of 20.
    tooLong.title = QString(21, QChar(0x7EB2));
    EXPECT_EQ(failure(outlines.modifyOutline(changed, true, tooLong)),
        QStringLiteral("文档15的属性\"title\"长度不正确[1,20]"));

    // Type 2 matches the first outline alone; std::nullopt further down lets both types through.
    const QList<OldOutlineVo> plots = outlines.listOutlineVo(id, 2, 3);
    ASSERT_EQ(plots.size(), 1);
    EXPECT_EQ(plots[0].title, QStringLiteral("主线"));
    EXPECT_EQ(plots[0].typeStr(), QStringLiteral("情节大纲"));
    EXPECT_EQ(outlines.listOutlineVo(id, std::nullopt, 4).size(), 2);
    waitFor(outlines.deleteOutlines({first.id, second}));
    EXPECT_TRUE(outlines.listOutlineVo(id, std::nullopt, 3).isEmpty());
    EXPECT_TRUE(elementManager().listElement().isEmpty());
}

TEST_F(ShelfAndOutlineTest, SortsAndNamesOfBooksAndGroups)
{
    const std::int64_t first = newBook(QStringLiteral("甲"));
    const std::int64_t second = newBook(QStringLiteral("乙"));
    const std::int64_t group = waitFor(bookGroupManager().create(QStringLiteral("组"))).id;
    // Ids and sorts are paired by position. With the group at 50, the shelf then reads group,
    // second book (800), first book (900).
    waitFor(books.modifySort({first, second}, {900, 800}));
    EXPECT_EQ(book(first).sort, 900);
    EXPECT_EQ(book(second).sort, 800);
    waitFor(bookGroupManager().modifySort({group}, {50}));
    waitFor(bookGroupManager().modifyInfo(group, QStringLiteral("新组名")));
    EXPECT_EQ(bookGroupManager().getAllGroup().first().name, QStringLiteral("新组名"));
    const QList<BookshelfVoPtr> shelf = bookshelfManager().getBookshelfVos();
    ASSERT_EQ(shelf.size(), 3);
    EXPECT_EQ(shelf[0]->shelfSort(), 50);
    EXPECT_EQ(shelf[2]->shelfSort(), 900);
    // The first pair is valid and would set 1 on its own. The sort still being 900 afterwards
    // shows that the change is applied as a whole or not at all, unlike modifyFee(), which passes
    // over a missing book.
    EXPECT_NE(failure(books.modifySort({first, first + 1000}, {1, 2})), QStringLiteral("<no failure>"));
    EXPECT_EQ(book(first).sort, 900) << "a missing book fails the whole change";
    // Group 0 is the shelf itself, whose entries are now at 50, 800 and 900.
    EXPECT_EQ(bookshelfManager().getBookPlaceMaxSort(0), 900);
}
