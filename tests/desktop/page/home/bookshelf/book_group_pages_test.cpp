/*
 * Works the dialogs and the page for book groups the way a user does and checks the result in the
 * database. Books and groups are made through the managers, a dialog or page is opened on them,
 * its buttons or tiles are pressed, and the stored group and sort values are read back. Opening a
 * dialog yields a task that completes when the dialog closes, so cases start it, operate the
 * dialog, and only then look at the answer. Changes reach an open page on their own, so the checks
 * on it poll with waitUntil.
 */
#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "desktop/page/home/bookshelf/book_group_info_dialog.h"
#include "desktop/page/home/bookshelf/book_in_group_page.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/shelf_text_btn.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "module/book/book_group_manager.h"
#include "module/book/bookshelf_manager.h"
#include "module/book/chapter_manager.h"
#include "shelf_fixture.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/input/app_input.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BookGroupPagesTest : public ShelfFixture
{
protected:
    qint64 newGroup(const QString &name) { return waitFor(bookGroupManager().create(name)).id; }
    // Reads the column itself rather than asking a manager, so it shows what was stored. 0 stands
    // for the shelf, that is, no group.
    qint64 groupOf(qint64 book)
    {
        return scalar(QStringLiteral("SELECT `groupId` FROM `book` WHERE `id` = %1").arg(book));
    }
    // Position within the book's place; the move dialog hands these out in steps of 100.
    qint64 sortOf(qint64 book)
    {
        return scalar(QStringLiteral("SELECT `sort` FROM `book` WHERE `id` = %1").arg(book));
    }

    // Carries nothing but the id, which is enough for the move dialog to move the right book.
    BookVo vo(qint64 id)
    {
        BookVo book;
        book.id = id;
        return book;
    }

    // The names of the books a display lists.
    static QStringList names(BookshelfDisplayView *display)
    {
        QStringList out;
        const BookshelfItemModel &items = *display->vm()->items();
        for (int row = 0; row < items.rowCount(); ++row) {
            // Null for rows that are not books, such as a group's tile.
            if (const auto *book = items.book(row))
                out << book->name;
        }
        return out;
    }
};

TEST_F(BookGroupPagesTest, MoveDialogMovesBooksInListOrderToTheChosenTargetsEnd)
{
    const qint64 a = newBook(QStringLiteral("甲"));
    const qint64 b = newBook(QStringLiteral("乙"));
    const qint64 c = newBook(QStringLiteral("丙"));
    const qint64 group = newGroup(QStringLiteral("都市"));
    // Gives the group a member from the start, so moving to its end differs from filling an empty
    // group.
    const qint64 member = newBook(QStringLiteral("组员"));
    waitFor(bookManager().moveToGroup({member}, group));

    struct Case
    {
        const char *name;
        QList<qint64> books;
        qint64 target;
    };
    // The rounds build on each other and must keep this order: the second needs `c` in the group
    // from the first, and the third takes `a` back out of it. If the group's last sort is L, the
    // first round stores c at L+100 and a at L+200, and the second moves c behind a to L+300.
    const Case cases[] = {
        {"two books into the group, in the order given", {c, a}, group},
        {"into the group they are already in: to its end again", {c}, group},
        {"back onto the shelf after every ungrouped book and group", {a}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Read before the dialog moves anything, because the expected sorts are counted from this
        // value. For target 0 it covers the ungrouped books and the groups together.
        const qint64 last = bookshelfManager().getBookPlaceMaxSort(k.target);
        QList<BookVo> books;
        for (qint64 id : k.books)
            books << vo(id);
        auto *dialog = new BookMoveGroupDialog(books);
        auto completion = dialog->open();
        // The targets are loaded after the dialog opens, so nothing may be chosen before it is
        // ready.
        ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
        // At least the shelf entry and the one group.
        ASSERT_GE(dialog->groupVos().size(), 2);
        EXPECT_EQ(dialog->groupVos().first().name, QStringLiteral("书架"));
        EXPECT_EQ(dialog->chosenGroupId(), 0) << "the shelf is chosen at the start";
        dialog->choose(k.target);
        dialog->confirmButton()->press();
        ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
        EXPECT_EQ(completion.peek()->toBool(), true);
        // The books keep the order of the list that was passed in: {c, a} puts c before a,
        // although a was created first.
        for (qsizetype i = 0; i < k.books.size(); ++i) {
            EXPECT_EQ(groupOf(k.books[i]), k.target);
            EXPECT_EQ(sortOf(k.books[i]), last + 100 * (i + 1)) << "book " << i;
        }
        EXPECT_EQ(toasts.last(), QStringLiteral("操作成功"));
        // Waits out the buttons' guard time before the next round presses again.
        settle(StableBtn::guardMs);
    }
    EXPECT_EQ(groupOf(b), 0) << "untouched";
}

TEST_F(BookGroupPagesTest, MoveDialogMakesAGroupOnTheSpotWithoutChangingTheChoice)
{
    const qint64 book = newBook(QStringLiteral("书"));
    const qint64 chosen = newGroup(QStringLiteral("已选"));
    auto *dialog = new BookMoveGroupDialog({vo(book)});
    auto completion = dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
    dialog->choose(chosen);

    dialog->newGroupInput()->setText(QStringLiteral("新组"));
    dialog->createButton()->press();
    // The shelf entry, the group made above and the new one.
    ASSERT_TRUE(waitUntil([&] { return dialog->groupVos().size() == 3; }));
    EXPECT_EQ(dialog->groupVos().last().name, QStringLiteral("新组"));
    EXPECT_EQ(dialog->newGroupInput()->text(), QString()) << "the field is cleared";
    EXPECT_EQ(dialog->chosenGroupId(), chosen) << "the new group must be tapped to be chosen";
    EXPECT_EQ(dialog->targetList()->count(), 3);

    // An empty name is refused by the store: nothing is made, the field keeps its text.
    settle(StableBtn::guardMs);
    dialog->newGroupInput()->setText(QString());
    // Called directly instead of through the button: waitFor() then returns when the attempt is
    // over, and the unchanged counts can be checked without polling.
    waitFor(dialog->createNewGroup(QString()));
    EXPECT_EQ(dialog->groupVos().size(), 3);
    // One fewer than the dialog lists, because the shelf entry is not a stored group.
    EXPECT_EQ(bookGroupManager().getAllGroup().size(), 2);
    // One character more than the limit, so that the cut can be seen.
    dialog->newGroupInput()->setText(QString(21, QChar(u'长')));
    EXPECT_EQ(dialog->newGroupInput()->text().size(), BookMoveGroupDialog::nameLimit) << "the field holds 20";

    // Closing without confirming still completes the task, with a false answer, and the book stays
    // where it was even though a group was chosen.
    dialog->dismiss();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_FALSE(completion.peek()->toBool()) << "closed without a move";
    EXPECT_EQ(groupOf(book), 0);
}

TEST_F(BookGroupPagesTest, GroupHolderAnswersForEachPreparedDialog)
{
    BookGroupInfoDialog nothing;
    // Either rename() or dissolve() has to be called before show(); without one of them the task
    // fails with this message.
    EXPECT_EQ(failure(nothing.show()), QStringLiteral("非正常调用"));

    const qint64 group = newGroup(QStringLiteral("要散"));
    const qint64 book = newBook(QStringLiteral("组里的书"));
    waitFor(bookManager().moveToGroup({book}, group));
    // This local hides the fixture's vo() for the rest of the body.
    GroupVo vo;
    vo.id = group;
    vo.name = QStringLiteral("要散");

    BookGroupInfoDialog rename;
    rename.rename(vo);
    // The task is kept and not awaited yet: it ends only when the dialog closes, and the dialog is
    // closed by the presses below.
    auto renaming = rename.show();
    BookGroupEditDialog *edit = openDialog<BookGroupEditDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->nameInput()->text(), QString()) << "the rename field starts empty";
    edit->nameInput()->setText(QStringLiteral("改名"));
    edit->confirmButton()->press();
    EXPECT_FALSE(waitFor(std::move(renaming))) << "the name dialog closes without a result";
    // The answer above is false even after a successful rename, so success is read from the stored
    // name.
    EXPECT_TRUE(
        waitUntil([&] { return bookGroupManager().getGroupVo(group)->name == QStringLiteral("改名"); }));

    struct Case
    {
        const char *name;
        bool confirm;
        // What show() is expected to return: true only when the group was dissolved.
        bool answer;
        bool groupLeft;
    };
    // Cancel has to come first, because the confirmed round removes the group that both use.
    const Case cases[] = {
        {"cancel leaves the group and its books", false, false, true},
        {"confirm dissolves, the books go to the shelf", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookGroupInfoDialog dissolve;
        dissolve.dissolve(vo);
        auto asking = dissolve.show();
        ConfirmDialog *confirm = openDialog<ConfirmDialog>();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("解散分组"));
        EXPECT_EQ(confirm->contentLabel()->text(),
            QStringLiteral("分组解散后，分组内的书籍将移动至书架中，不会删除，是否确认解散？"));
        (c.confirm ? static_cast<StableBtn *>(confirm->confirmButton()) : confirm->cancelButton())->press();
        EXPECT_EQ(waitFor(std::move(asking)), c.answer);
        EXPECT_EQ(
            waitUntil([&] { return bookGroupManager().getGroupVo(group).has_value() == c.groupLeft; }), true);
        // After a cancel the book still points to its group; after dissolving it is on the shelf
        // with group 0.
        EXPECT_TRUE(waitUntil([&] { return groupOf(book) == (c.groupLeft ? group : 0); }));
        settle(300);
    }
}

TEST_F(BookGroupPagesTest, GroupPageFollowsItsGroupAndClosesWhenItIsDissolved)
{
    const qint64 group = newGroup(QStringLiteral("玄幻"));
    const qint64 one = newBook(QStringLiteral("一号"));
    const qint64 two = newBook(QStringLiteral("二号"));
    newBook(QStringLiteral("架上"));
    // One call in this order fixes the order the page is expected to list them in.
    waitFor(bookManager().moveToGroup({one, two}, group));
    ChapterManager chapters;
    openShelf();
    auto *shelf = qobject_cast<BookshelfHomePage *>(top());
    ASSERT_NE(shelf, nullptr);
    BookshelfItemModel &items = *shelf->displayView()->vm()->items();
    ASSERT_TRUE(waitUntil([&] { return items.rowCount() == 3; }));
    // The group's tile may come before or after the ungrouped book, so its row is looked up.
    const int groupRow = items.kind(0) == BookshelfItemModel::Kind::group ? 0 : 1;
    shelf->displayView()->tapTile(groupRow, QPointF(60, 60));

    BookInGroupPage *page = nullptr;
    // The tap opens the page asynchronously. `page` is set inside the condition, and the title is
    // part of it because a page on top may not have loaded its group yet.
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<BookInGroupPage *>(top());
        return page && page->isReady() && page->titleLabel()->text() == QStringLiteral("玄幻");
    }));
    EXPECT_TRUE(waitUntil([&] {
        return names(page->displayView()) == QStringList {QStringLiteral("一号"), QStringLiteral("二号")};
    })) << names(page->displayView()).join(u',').toStdString();

    // Taken now and used again at the end of the case: the tap on entry 3 must still work after
    // the rename and the moves in between. The list compared below also confirms that entry 3 is
    // the one that dissolves the group.
    const MenuData more = page->getMoreOptions(page->vm()->group());
    QStringList entries;
    for (const auto &item : more.items)
        entries << item.name;
    EXPECT_EQ(entries,
        (QStringList {QStringLiteral("组内排序"), QStringLiteral("批量编辑"), QStringLiteral("重命名分组"),
            QStringLiteral("解散分组")}));

    // This change and the ones after it go through the managers, not the page, so the page can
    // only learn of them by itself.
    waitFor(bookGroupManager().modifyInfo(group, QStringLiteral("仙侠")));
    EXPECT_TRUE(waitUntil([&] { return page->titleLabel()->text() == QStringLiteral("仙侠"); }))
        << "a rename shows without leaving the page";

    // A word count change of a chapter in the group refreshes the totals.
    waitFor(chapters.createNewChapter(one, 0, QStringLiteral("第1章"), QStringLiteral("正文"), false, 1234));
    EXPECT_TRUE(waitUntil([&] {
        // The chapter belongs to `one`, the first book of the group, hence row 0. Its 1234 words
        // are shown with a thousands separator as 1,234.
        const auto *row = page->displayView()->vm()->items()->book(0);
        return row && row->words == QStringLiteral("书籍字数：1,234字");
    }));

    // Target 0 takes the book out of the group, which leaves `one` alone in the list.
    waitFor(bookManager().moveToGroup({two}, 0));
    EXPECT_TRUE(waitUntil([&] { return names(page->displayView()) == QStringList {QStringLiteral("一号")}; }))
        << "a book moved out leaves the list";

    more.items[3].onTap();
    ConfirmDialog *confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->confirmButton()->press();
    // The page leaves the route by itself here, so `page` must not be used from this point on.
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<BookshelfHomePage *>(top()) != nullptr; }))
        << "the page closes once the group is gone";
    EXPECT_TRUE(waitUntil([&] { return groupOf(one) == 0; })) << "its book is back on the shelf";
}

// Escape, as the keyboard delivers it to the window, leaves the group's page for the shelf.
TEST_F(BookGroupPagesTest, EscapeLeavesTheGroupPage)
{
    const qint64 group = newGroup(QStringLiteral("都市"));
    waitFor(bookManager().moveToGroup({newBook(QStringLiteral("组里"))}, group));
    // The key is later sent to the window and not to a widget, so Qt chooses the receiver; the
    // window has to be active first.
    window->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->window->isActiveWindow(); }));
    openShelf();
    auto *shelf = qobject_cast<BookshelfHomePage *>(top());
    ASSERT_NE(shelf, nullptr);
    BookshelfItemModel &items = *shelf->displayView()->vm()->items();
    // The only book is inside the group, so no ungrouped book can take row 0 from the group's
    // tile.
    ASSERT_TRUE(waitUntil([&] { return items.rowCount() >= 1; }));
    shelf->displayView()->tapTile(0, QPointF(60, 60));
    BookInGroupPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<BookInGroupPage *>(top());
        return page && page->isReady();
    }));
    // Uses the native window handle, so the key takes the same way through Qt as a real one
    // instead of going straight to the page.
    QTest::keyClick(window->window->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<BookshelfHomePage *>(top()) != nullptr; }));
}

} // namespace
