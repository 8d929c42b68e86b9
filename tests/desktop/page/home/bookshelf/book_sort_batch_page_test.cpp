/*
 * Tests the sort page and the batch page from the shelf down to the stored columns. Pages are
 * opened from the shelf's menu or their own route, changed through their view models and buttons,
 * and judged by `sort`, `groupId` and `trashedAt` read directly from the database. Sorting
 * renumbers entries by position in steps of 100, while batch actions work on a selection that
 * keeps the order of choosing. Expected values therefore depend on the order in which the tests
 * create and pick their entries.
 */
#include "desktop/page/home/bookshelf/book_batch_page.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/book_sort_page.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/shelf_text_btn.h"
#include "module/book/book_group_manager.h"
#include "shelf_fixture.h"
#include "tool/tasks/detach_logged.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/grid/sortable_grid_view.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

class BookSortBatchPageTest : public ShelfFixture
{
protected:
    // Runs the given action, then polls until the top widget is a ready P. The cast is repeated on
    // every look because the top widget changes during navigation; the result is null if another
    // page is on top at the end, so callers check it.
    template<typename P> P *openPage(std::function<void()> open)
    {
        open();
        P *page = nullptr;
        waitUntil([&] {
            page = qobject_cast<P *>(top());
            return page && page->isReady();
        });
        return page;
    }

    // Reads one number by row id: ("book", "sort", 7) becomes SELECT `sort` FROM `book` WHERE `id`
    // = 7. Table and column go into the text as they are, so pass plain identifiers.
    qint64 column(const char *table, const char *name, qint64 id)
    {
        return scalar(QStringLiteral("SELECT `%2` FROM `%1` WHERE `id` = %3")
                          .arg(QLatin1String(table), QLatin1String(name))
                          .arg(id));
    }
    // Sets a stored sort directly through the manager.
    void sortBook(qint64 id, qint64 sort) { waitFor(bookManager().modifySort({id}, {sort})); }
};

TEST_F(BookSortBatchPageTest, SortPageWritesOnlyTheEntriesThatMovedBooksBeforeGroups)
{
    // Created sorts: 甲 100, 组 200, 乙 300; 丙 is put at 1000.
    const qint64 a = newBook(QStringLiteral("甲"));
    const qint64 group = waitFor(bookGroupManager().create(QStringLiteral("组"))).id;
    const qint64 b = newBook(QStringLiteral("乙"));
    const qint64 c = newBook(QStringLiteral("丙"));
    sortBook(c, 1000);
    openShelf();

    auto *shelf = qobject_cast<BookshelfHomePage *>(top());
    ASSERT_NE(shelf, nullptr);

    // No drag: only 丙 (1000 at position 4) is rewritten.
    BookSortPage *page = openPage<BookSortPage>([shelf] { shelf->getMoreOptions().items[3].onTap(); });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->vm()->items().size(), 4);
    ASSERT_NE(page->grid(), nullptr);
    // Compared at the very end with the settled counters, to show that they do react to writes;
    // otherwise the check that nothing was written could pass for the wrong reason.
    const QString before = changedCounters();
    page->doneButton()->press();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BookshelfHomePage *>(top()) != nullptr; }));
    // Position times 100: 丙 is fourth and gets 400, while the first entries already hold 100 and
    // 200 and keep them.
    EXPECT_EQ(column("book", "sort", c), 400);
    EXPECT_EQ(column("book", "sort", a), 100);
    EXPECT_EQ(column("book_group", "sort", group), 200);

    // The last entry dragged to the front: everything shifts, groups included.
    page = openPage<BookSortPage>([] { detachLogged(BookSortPage::goTo(0), QStringLiteral("test")); });
    ASSERT_NE(page, nullptr);
    // Turns 甲, 组, 乙, 丙 into 丙, 甲, 组, 乙, so 100 to 400 are dealt out anew and the group's 200
    // becomes 300.
    page->vm()->items().move(3, 0);
    page->doneButton()->press();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BookshelfHomePage *>(top()) != nullptr; }));
    EXPECT_EQ(column("book", "sort", c), 100);
    EXPECT_EQ(column("book", "sort", a), 200);
    EXPECT_EQ(column("book_group", "sort", group), 300);
    EXPECT_EQ(column("book", "sort", b), 400);

    // All already in place: nothing is written.
    const QString settled = changedCounters();
    page = openPage<BookSortPage>([] { detachLogged(BookSortPage::goTo(0), QStringLiteral("test")); });
    ASSERT_NE(page, nullptr);
    page->doneButton()->press();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BookshelfHomePage *>(top()) != nullptr; }));
    // There is no event to wait for when nothing should happen, so a late write gets some time to
    // show up.
    settle(200);
    EXPECT_EQ(changedCounters(), settled);
    EXPECT_NE(before, settled);
}

TEST_F(BookSortBatchPageTest, SortPageOfAGroupOrdersOnlyItsBooks)
{
    const qint64 group = waitFor(bookGroupManager().create(QStringLiteral("组"))).id;
    const qint64 x = newBook(QStringLiteral("X"));
    const qint64 y = newBook(QStringLiteral("Y"));
    const qint64 outside = newBook(QStringLiteral("外"));
    // Passed as x, y, so the group starts in that order and the move below reverses it.
    waitFor(bookManager().moveToGroup({x, y}, group));
    // Kept from before the page opens, as the value the book outside the group must still have.
    const qint64 outsideSort = column("book", "sort", outside);
    openShelf();
    auto *page = openPage<BookSortPage>(
        [group] { detachLogged(BookSortPage::goTo(group), QStringLiteral("test")); });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->vm()->items().size(), 2);
    page->vm()->items().move(1, 0);
    page->doneButton()->press();
    // With Y moved to the front the two positions give Y 100 and X 200; the wait is on the stored
    // value itself.
    ASSERT_TRUE(waitUntil([&] { return column("book", "sort", x) == 200; }));
    EXPECT_EQ(column("book", "sort", y), 100);
    EXPECT_EQ(column("book", "sort", outside), outsideSort);
}

TEST_F(BookSortBatchPageTest, BatchPageMovesAndTrashesTheSelectionAsOneStepEach)
{
    const qint64 target = waitFor(bookGroupManager().create(QStringLiteral("目标"))).id;
    QList<qint64> ids;
    for (const QString &name :
        {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")})
        ids << newBook(name);
    openShelf();
    auto *shelf = qobject_cast<BookshelfHomePage *>(top());
    ASSERT_NE(shelf, nullptr);
    BookBatchPage *page = openPage<BookBatchPage>([shelf] { shelf->getMoreOptions().items[5].onTap(); });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->vm()->books().size(), 4) << "groups are never listed";
    EXPECT_FALSE(page->moveButton()->hasAction()) << "nothing selected";
    EXPECT_FALSE(page->deleteButton()->hasAction());

    // Rows 2 and 0 are chosen, then row 1 is switched on and off again. That leaves 三 and 一 in
    // this order, which is neither list order nor the order of creation.
    page->vm()->toggle(2);
    page->vm()->toggle(0);
    page->vm()->toggle(1);
    page->vm()->toggle(1);
    ASSERT_EQ(page->vm()->selection().size(), 2);
    EXPECT_EQ(page->vm()->selection()[0]->name, QStringLiteral("三")) << "in selection order";
    EXPECT_TRUE(page->moveButton()->hasAction());

    page->moveButton()->press();
    auto *dialog = openDialog<BookMoveGroupDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
    dialog->choose(target);
    dialog->confirmButton()->press();
    // Books moved into a group leave the page's list, so four become two.
    ASSERT_TRUE(waitUntil([&] { return page->vm()->books().size() == 2; }));
    EXPECT_TRUE(page->vm()->selection().isEmpty());
    // Index 2 is 三 and index 0 is 一, the two chosen above.
    EXPECT_EQ(column("book", "groupId", ids[2]), target);
    EXPECT_EQ(column("book", "groupId", ids[0]), target);
    // 三 was created after 一 but chosen before it, so a lower sort can only come from the selection
    // order.
    EXPECT_LT(column("book", "sort", ids[2]), column("book", "sort", ids[0])) << "moved in selection order";
    EXPECT_FALSE(page->moveButton()->hasAction());

    // "删除": asks with the book menu's text, then trashes in one step.
    page->vm()->toggle(0);
    // The list now holds 二 and 四, so rows 0 and 1 stand for ids[1] and ids[3].
    page->vm()->toggle(1);
    // The buttons' guard time is waited out before the next press.
    settle(StableBtn::guardMs);
    page->deleteButton()->press();
    auto *confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("删除书籍"));
    confirm->confirmButton()->press();
    // Trashed books leave the list too; it is empty once both are gone.
    ASSERT_TRUE(waitUntil([&] { return page->vm()->books().isEmpty(); }));
    EXPECT_GT(column("book", "trashedAt", ids[1]), 0);
    EXPECT_GT(column("book", "trashedAt", ids[3]), 0);
    // Equal times show that both books were trashed together and not one after the other.
    EXPECT_EQ(column("book", "trashedAt", ids[1]), column("book", "trashedAt", ids[3]))
        << "one step, one time";
    EXPECT_FALSE(page->moveButton()->hasAction()) << "the buttons are disabled again";
    EXPECT_FALSE(page->deleteButton()->hasAction());

    page->doneButton()->press();
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<BookshelfHomePage *>(top()) != nullptr; }));
}

} // namespace
