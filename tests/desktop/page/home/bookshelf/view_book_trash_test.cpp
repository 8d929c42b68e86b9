/*
 * Checks what becomes of books in the trash: how many days they have left, how one goes back to
 * its group and how they are deleted for good. Most tests trash a book at a set moment of the test
 * clock, wait for the list to show it, then run a menu action or press the clear button. The
 * outcome is read from the view and, by SQL, from the `book` table. The fixture's view and its
 * `books` manager share that clock, so a book has to be trashed before the view opens on it.
 */
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/view_book_trash.h"
#include "module/book/book_group_manager.h"
#include "shelf_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

class ViewBookTrashTest : public ShelfFixture
{
protected:
    void TearDown() override
    {
        // The view holds a pointer to `books` and is a child of the fixture's window, so it goes
        // before the base class takes its things down. It is null in a test that never calls
        // openTrash(), and deleting null does nothing.
        delete view;
        ShelfFixture::TearDown();
    }

    // The trash over a book manager that reads the test's clock.
    void openTrash()
    {
        view = new ViewBookTrash(&books, window->window);
        view->setGeometry(window->window->rect());
        view->show();
        view->start();
    }

    // Waits for exactly these names in this order. An empty list also matches a view that has not
    // loaded yet, so a test waits for its book to show before it waits for `{}`.
    bool listed(const QStringList &names)
    {
        return waitUntil([&] {
            QStringList shown;
            for (const BookTrashVo &book : view->vm()->books())
                shown << book.name;
            return shown == names;
        });
    }

    // Trashes the book as if `ago` milliseconds before the clock's now.
    void trashAgo(qint64 book, qint64 ago)
    {
        // The clock goes back just for this call and returns once waitFor() has seen the trashing
        // through; an `ago` of 0 leaves it where it is.
        const qint64 now = clock.now;
        clock.now = now - ago;
        waitFor(books.trash({book}));
        clock.now = now;
    }

    ConfirmDialog *openConfirm() { return openDialog<ConfirmDialog>(); }

    // Counts by isOpen() because a closed dialog may still be among the window's children.
    int openConfirmCount() const
    {
        int open = 0;
        for (auto *dialog : window->window->findChildren<ConfirmDialog *>())
            open += dialog->isOpen() ? 1 : 0;
        return open;
    }

    // Gives 1 as long as the row exists, in the trash or not, and 0 once the book is deleted for
    // good.
    qint64 rows(qint64 book)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM `book` WHERE `id` = %1").arg(book));
    }

    BookManager books {&clock};
    ViewBookTrash *view = nullptr;
};

TEST_F(ViewBookTrashTest, DaysLeftFollowTheClockAndExpiredBooksAreDeletedForGood)
{
    struct Case
    {
        const char *name;
        qint64 ago;
        qint64 days; // 0: expired
    };
    // The values agree with the whole days of (30 days - ago), cut toward zero, plus one. At 29.5
    // days that is 0.5, cut to 0, plus 1 = 1; at 30.5 days it is -0.5, also cut to 0, so still 1;
    // at 31 days it is -1 + 1 = 0.
    const Case cases[] = {
        {"a moment ago", 60 * 1000, 30},
        {"29.5 days ago", 29 * day + day / 2, 1},
        {"30.5 days ago rounds toward zero", 30 * day + day / 2, 1},
        {"31 days ago has expired", 31 * day, 0},
    };
    QHash<QString, qint64> ids;
    for (const Case &c : cases) {
        // The id is kept under the full case name while the book gets its first 20 characters; "a
        // moment ago" is shorter than that, so the last check can compare it whole.
        ids[QString::fromUtf8(c.name)] = newBook(QString::fromUtf8(c.name).left(20));
        trashAgo(ids[QString::fromUtf8(c.name)], c.ago);
    }
    openTrash();
    // Three of the four, as the book of 31 days ago must not be listed.
    ASSERT_TRUE(waitUntil([&] { return view->vm()->books().size() == 3; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = ids[QString::fromUtf8(c.name)];
        const BookTrashVo *shown = nullptr;
        for (const BookTrashVo &book : view->vm()->books()) {
            if (book.id == id)
                shown = &book;
        }
        if (c.days == 0) {
            EXPECT_EQ(shown, nullptr);
            // The row may go later than the list appears, so its removal is waited for.
            EXPECT_TRUE(waitUntil([&] { return rows(id) == 0; })) << "deleted for good by the listing";
        } else {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->days, c.days);
            EXPECT_EQ(shown->words, QStringLiteral("书籍字数：0字"));
        }
    }
    EXPECT_EQ(view->vm()->books().first().name, QStringLiteral("a moment ago")) << "newest first";
}

TEST_F(ViewBookTrashTest, RecoverPutsTheBookBackAtTheEndOfItsGroupWithoutAsking)
{
    const qint64 group = waitFor(bookGroupManager().create(QStringLiteral("都市"))).id;
    const qint64 first = newBook(QStringLiteral("先入组"));
    const qint64 back = newBook(QStringLiteral("要恢复"));
    // Both books share the group, so that the recovered one has a neighbour to be sorted after.
    waitFor(books.moveToGroup({back, first}, group));
    trashAgo(back, day);
    openTrash();
    ASSERT_TRUE(listed({QStringLiteral("要恢复")}));

    // Item 0 restores and item 1 deletes for good; the next test checks their names. The action is
    // run directly, without showing the menu.
    view->getBookTrashOptions(view->vm()->books().first()).items[0].onTap();
    EXPECT_TRUE(listed({})) << "the list follows the restore";
    EXPECT_EQ(openConfirmCount(), 0);
    // A `trashedAt` of 0 marks a book that is not in the trash.
    EXPECT_EQ(scalar(QStringLiteral("SELECT `trashedAt` FROM `book` WHERE `id` = %1").arg(back)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT `groupId` FROM `book` WHERE `id` = %1").arg(back)), group);
    EXPECT_GT(scalar(QStringLiteral("SELECT `sort` FROM `book` WHERE `id` = %1").arg(back)),
        scalar(QStringLiteral("SELECT `sort` FROM `book` WHERE `id` = %1").arg(first)))
        << "after the last book of its group";
}

TEST_F(ViewBookTrashTest, DeletingForGoodAsksAndCancelKeepsTheBook)
{
    const qint64 book = newBook(QStringLiteral("删不删"));
    trashAgo(book, 0);
    openTrash();
    ASSERT_TRUE(listed({QStringLiteral("删不删")}));
    const MenuData menu = view->getBookTrashOptions(view->vm()->books().first());
    ASSERT_EQ(menu.items.size(), 2);
    EXPECT_EQ(menu.items[0].name, QStringLiteral("恢复"));
    EXPECT_EQ(menu.items[1].name, QStringLiteral("彻底删除"));

    menu.items[1].onTap();
    ConfirmDialog *confirm = openConfirm();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("彻底删除"));
    EXPECT_EQ(confirm->contentLabel()->text(), QStringLiteral("书籍彻底删除后，将无法恢复，是否确认删除？"));
    confirm->cancelButton()->press();
    // Nothing signals that a deletion did not happen, so a wrong one gets 300 ms to show itself.
    settle(300);
    EXPECT_EQ(rows(book), 1) << "cancelled";

    view->getBookTrashOptions(view->vm()->books().first()).items[1].onTap();
    confirm = openConfirm();
    ASSERT_NE(confirm, nullptr);
    confirm->confirmButton()->press();
    EXPECT_TRUE(listed({})) << "the last book gone leaves an empty grid";
    EXPECT_EQ(rows(book), 0);
}

// Works on the shelf's own trash view, so the fixture's `view` stays null and openTrash() is not
// used.
TEST_F(ViewBookTrashTest, ClearOnTheTrashTabAsksThenDeletesEveryBookInOneStep)
{
    openShelf();
    auto *shelf = qobject_cast<BookshelfHomePage *>(top());
    ASSERT_NE(shelf, nullptr);
    shelf->selectTab(1);
    ViewBookTrash *trash = shelf->trashView();
    ASSERT_NE(trash, nullptr);
    ASSERT_TRUE(waitUntil([&] { return trash->isReady(); }));

    shelf->clearButton()->press();
    // The wait compares the whole list, so a second toast would fail it.
    EXPECT_TRUE(waitUntil([&] { return toasts == QStringList {QStringLiteral("回收站非常干净哦~")}; }));
    EXPECT_EQ(openConfirmCount(), 0) << "an empty trash asks nothing";

    const qint64 one = newBook(QStringLiteral("一"));
    const qint64 two = newBook(QStringLiteral("二"));
    // Goes through bookManager() and not the fixture's `books`, because the view on this tab is
    // not the one built over `books`.
    waitFor(bookManager().trash({one, two}));
    ASSERT_TRUE(waitUntil([&] { return trash->vm()->books().size() == 2; }));
    // The button takes a second press once its guard after the first has run out.
    ASSERT_TRUE(waitUntil([&] { return shelf->clearButton()->isReady(); }));
    shelf->clearButton()->press();
    ConfirmDialog *confirm = openConfirm();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("清空回收站"));
    EXPECT_EQ(confirm->contentLabel()->text(),
        QStringLiteral("书籍彻底删除后，将无法恢复，是否确认清空回收站，删除全部书籍？"));
    confirm->confirmButton()->press();
    EXPECT_TRUE(waitUntil([&] { return rows(one) == 0 && rows(two) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return trash->vm()->books().isEmpty(); }));

    shelf->selectTab(0);
    // `trash` must not be used from here on: the view it pointed to is gone with the tab.
    EXPECT_EQ(shelf->trashView(), nullptr) << "the shelf tab lets the trash view go";
}

} // namespace
