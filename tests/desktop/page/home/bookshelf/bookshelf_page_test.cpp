/*
 * Tests the bookshelf page end to end: books, groups and chapters go in through the managers, and
 * the checks read the page's item model, menus, dialogs and toasts and the window's navigator.
 * Changes in the store reach the page asynchronously, so a check for a change polls with waitUntil
 * or rowsBecome, while a check that nothing happened, such as the one for a hidden tab, settles
 * first and then reads directly. The model is reached through the page on top, so openShelf() has
 * to come before the rows are read. Several tests pick menu entries by index and so depend on the
 * menu order.
 */
#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "module/book/book_group_manager.h"
#include "module/book/chapter_manager.h"
#include "module/write/write_param.h"
#include "shelf_fixture.h"
#include "tool/event/page_visible_notifier.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/input/app_input.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

using Kind = BookshelfItemModel::Kind;

// Adds readers for the shelf's model to the shared fixture. They look the page and its view up
// again on each call and keep no pointer, because switching between list and grid replaces the
// display view.
class BookshelfPageTest : public ShelfFixture
{
protected:
    // Null when the widget on top is of another type, which is why the first test asserts it
    // before going on.
    BookshelfHomePage *shelf() const { return qobject_cast<BookshelfHomePage *>(top()); }
    // Dereferences shelf() without a check, so the shelf page must be on top. The model belongs to
    // the form shown at the moment of the call; a reference kept across a toggle would point at
    // the old view's model.
    BookshelfItemModel &items() const { return *shelf()->displayView()->vm()->items(); }

    // The shelf's rows as "kind:name", the empty tile last.
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < items().rowCount(); ++row) {
            switch (items().kind(row)) {
            case Kind::book:
                out << QStringLiteral("book:") + items().book(row)->name;
                break;
            case Kind::group:
                // The count in brackets makes a change of membership visible as a changed row: a
                // group 都市 holding one book reads "group:都市(1)".
                out << QStringLiteral("group:%1(%2)")
                           .arg(items().group(row)->name)
                           .arg(items().group(row)->bookCount);
                break;
            case Kind::create:
                out << QStringLiteral("create");
                break;
            case Kind::blank:
                out << QStringLiteral("blank");
                break;
            }
        }
        return out;
    }

    // Polls until the whole list matches, order included, and returns false when the wait gives
    // up. Callers stream rows() into the failure so that the last state seen is printed. If the
    // rows already match it proves nothing about a later change.
    bool rowsBecome(const QStringList &expected)
    {
        return waitUntil([&] { return rows() == expected; });
    }

    // Finds the first book with this name, so names have to be unique within a test. Rows without
    // a book are skipped by the null check, and -1 means that no book matches; a group of the same
    // name does not count.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < items().rowCount(); ++row) {
            if (const auto *book = items().book(row); book && book->name == name)
                return row;
        }
        return -1;
    }

    // Reads the column straight from the database, past the page and its model. The delete test
    // takes 0 as "not in the trash" and any other value as trashed.
    qint64 trashedAt(qint64 book)
    {
        return scalar(QStringLiteral("SELECT `trashedAt` FROM `book` WHERE `id` = %1").arg(book));
    }

    // Used to give a book a chapter, which the last-edit line and the jump to the writing page
    // depend on.
    ChapterManager chapters;
};

TEST_F(BookshelfPageTest, EmptyShelfShowsOnlyTheCreateItemInBothForms)
{
    openShelf();
    ASSERT_NE(shelf(), nullptr);
    EXPECT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();
    // The toggle is awaited and then settled, because the display view is swapped as a consequence
    // of it; casting right away could still see the list.
    waitFor(shelf()->vm()->onToggle(true));
    settle();
    ASSERT_NE(qobject_cast<BookshelfGridView *>(shelf()->displayView()), nullptr);
    EXPECT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
}

TEST_F(BookshelfPageTest, ListsBooksAndGroupsInShelfOrderInBothForms)
{
    // This book is made first but ends up inside the group, so it must vanish from the top level
    // and survive only as the group's count of 1.
    const qint64 first = newBook(QStringLiteral("第一本"));
    newBook(QStringLiteral("第二本"));
    // Made between the second and the third book, and expected between them: a group takes its
    // place in the same order as the books.
    const qint64 group = waitFor(bookGroupManager().create(QStringLiteral("都市"))).id;
    waitFor(bookManager().moveToGroup({first}, group));
    newBook(QStringLiteral("第三本"));
    const QStringList expected {QStringLiteral("book:第二本"), QStringLiteral("group:都市(1)"),
        QStringLiteral("book:第三本"), QStringLiteral("blank")};

    openShelf();
    ASSERT_NE(qobject_cast<BookshelfListView *>(shelf()->displayView()), nullptr);
    EXPECT_TRUE(rowsBecome(expected)) << rows().join(u' ').toStdString();

    const MenuData more = shelf()->getMoreOptions();
    // The switch at index 0 is followed by five named entries. Other tests rely on these
    // positions, for example items[2] for 新建分组, so a new entry in between has to be matched there
    // too.
    ASSERT_EQ(more.items.size(), 6);
    EXPECT_TRUE(more.items[0].isCustom()) << "the 简单排列 switch";
    QStringList names;
    // Starts at 1 because the switch is a custom item, built as a widget, and is checked on its
    // own below.
    for (const auto &item : more.items.mid(1))
        names << item.name;
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("新建书籍"), QStringLiteral("新建分组"), QStringLiteral("书籍排序"),
            QStringLiteral("导入书籍"), QStringLiteral("批量编辑")}));

    // The switch as the open menu shows it takes the new state at once: the menu stays open.
    std::unique_ptr<QWidget> shown(more.items[0].builder());
    // The builder's widget is owned by this test, not by an open menu, so the switch can be
    // pressed without showing the menu.
    auto *toggle = qobject_cast<TextSwitch *>(shown.get());
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->value());
    toggle->press();
    EXPECT_TRUE(toggle->value()) << "the switch shows the simple form";
    // The press shows its new state immediately, but the setting is stored later. Waiting for the
    // stored value first keeps the checks of the view from running ahead of the toggle.
    ASSERT_TRUE(waitUntil([] {
        return kv().readString(QStringLiteral("BookDisplay"), QString()) == QStringLiteral("simple");
    }));
    settle();
    EXPECT_TRUE(shelf()->vm()->grid());
    ASSERT_NE(qobject_cast<BookshelfGridView *>(shelf()->displayView()), nullptr)
        << "the grid replaces the list";
    EXPECT_TRUE(rowsBecome(expected)) << rows().join(u' ').toStdString();
    EXPECT_EQ(kv().readString(QStringLiteral("BookDisplay"), QString()), QStringLiteral("simple"));
}

TEST_F(BookshelfPageTest, TilesFillEveryColumnOfTheirForm)
{
    for (int i = 1; i <= 12; ++i)
        newBook(QStringLiteral("第%1本").arg(i));
    openShelf();
    // Twelve books plus the blank tile make 13 rows; the create tile is absent as soon as the
    // shelf has content.
    ASSERT_TRUE(waitUntil([&] { return items().rowCount() == 13; }));
    // The list has to come first: a freshly opened shelf shows it, and the loop only ever toggles
    // towards the grid.
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "list");
        if (grid) {
            waitFor(shelf()->vm()->onToggle(true));
            settle();
            ASSERT_TRUE(waitUntil([&] { return items().rowCount() == 13; }));
        }
        // Fetched inside the loop because the grid has an item view of its own.
        ShelfItemView *view = shelf()->displayView()->itemView();
        settle();
        const int columns = view->tileLayout().crossAxisCount;
        ASSERT_GE(columns, 2) << "the window is wide enough for two columns";
        // With 3 columns, for example, tiles 0 to 2 must share one top edge and tile 3 must lie
        // lower. A layout that left the last column empty would already break at tile 2.
        const int top = view->visualRect(items().index(0)).top();
        EXPECT_EQ(view->visualRect(items().index(columns - 1)).top(), top) << "the first row is full";
        EXPECT_GT(view->visualRect(items().index(columns)).top(), top) << "the next tile starts a row";
        // The step from one tile to the next is at least a tile's width, so neighbours do not
        // overlap; a gap between them may make it larger. The width is cut to whole pixels like
        // the rectangles.
        EXPECT_GE(view->visualRect(items().index(1)).left() - view->visualRect(items().index(0)).left(),
            int(view->tileLayout().tileWidth));
    }
}

TEST_F(BookshelfPageTest, StaysCurrentWhenBooksAreCreatedRenamedAndTrashed)
{
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    // The first book takes the place of the create tile, which belongs to an empty shelf; the
    // blank tile stays last.
    const qint64 book = newBook(QStringLiteral("新书"));
    EXPECT_TRUE(rowsBecome({QStringLiteral("book:新书"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();
    waitFor(bookManager().modifyInfo(book, QStringLiteral("改名"), std::nullopt, std::nullopt));
    EXPECT_TRUE(rowsBecome({QStringLiteral("book:改名"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();
    // A chapter alone does not set the last-edit line here; the book must also be told that this
    // was the last chapter written, which the next call does.
    const qint64 chapter = waitFor(
        chapters.createNewChapter(book, 0, QStringLiteral("第1章"), QStringLiteral("正文"), false, 2))
                               .id;
    waitFor(bookManager().modifyLastWriteChapter(book, chapter));
    EXPECT_TRUE(waitUntil([&] {
        // The row is fetched again in each poll, since a reload may change the model between two
        // polls. The null check covers a moment in which row 0 is not a book.
        const auto *row = items().book(0);
        return row && row->lastEdit == QStringLiteral("最新编辑：第1章");
    }));
    // A chapter's title is a change the shelf follows (its word count and trash mark too).
    waitFor(chapters.modifyTitle(chapter, QStringLiteral("第1章 雨夜")));
    EXPECT_TRUE(waitUntil([&] {
        const auto *row = items().book(0);
        return row && row->lastEdit == QStringLiteral("最新编辑：第1章 雨夜");
    }));
    // Trashing the only book empties the shelf, so the create tile has to return as well as the
    // book disappear.
    waitFor(bookManager().trash({book}));
    EXPECT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();
}

TEST_F(BookshelfPageTest, UnsyncedChangesShowTheUploadWarningOnBothTabs)
{
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    // Gives a wrongly raised warning time to appear before the two checks that there is none.
    settle(300);
    EXPECT_FALSE(shelf()->vm()->uploadPending()) << "an empty shelf has nothing to upload";
    EXPECT_TRUE(shelf()->uploadWarning()->isHidden());
    newBook(QStringLiteral("待上传"));
    ASSERT_TRUE(waitUntil([&] { return shelf()->vm()->uploadPending(); }));
    // isHidden() tells whether the widget itself was hidden, whatever its parents' state, so it
    // works for widgets that are not currently painted.
    EXPECT_FALSE(shelf()->uploadWarning()->isHidden());
    EXPECT_EQ(shelf()->uploadWarning()->text(), QStringLiteral("有内容待上传"));

    shelf()->selectTab(1);
    EXPECT_FALSE(shelf()->uploadWarning()->isHidden());
    // The button's parent is what gets hidden. The button itself would not report isHidden() in
    // that case, so asking it would miss the change.
    EXPECT_TRUE(shelf()->moreButton()->parentWidget()->isHidden())
        << "the trash tab has no more-actions menu";
    EXPECT_FALSE(shelf()->clearButton()->isHidden());
}

TEST_F(BookshelfPageTest, ANewBookIsScrolledIntoViewOnce)
{
    for (int i = 1; i <= 20; ++i)
        newBook(QStringLiteral("第%1本").arg(i));
    openShelf();
    // Twenty books and the blank tile. The list must be complete before the scroll range is read,
    // or the range would still grow.
    ASSERT_TRUE(waitUntil([&] { return items().rowCount() == 21; }));
    QScrollBar *bar = shelf()->displayView()->itemView()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "twenty cards are more than the window";
    EXPECT_EQ(bar->value(), 0);

    // Without a book to edit the dialog creates one. It is opened directly here, not through the
    // menu, and its completion is held so that the test knows when the store has answered.
    auto *dialog = new BookProfileDialog(std::nullopt);
    auto completion = dialog->open();
    settle();
    dialog->nameInput()->setText(QStringLiteral("最后一本"));
    dialog->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    ASSERT_TRUE(waitUntil([&] { return items().rowCount() == 22; }));
    // The test for a value above 0 matters: if the range collapsed, value and maximum would both
    // be 0 and the comparison alone would pass.
    EXPECT_TRUE(waitUntil([&] { return bar->value() > 0 && bar->value() == bar->maximum(); }))
        << "the shelf ends at the new book";

    // Back to the top, so that a second scroll, set off by the reload after the rename, would show
    // as a value above 0.
    bar->setValue(0);
    waitFor(
        bookManager().modifyInfo(items().book(0)->id, QStringLiteral("改了名"), std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return items().book(0)->name == QStringLiteral("改了名"); }));
    // Outlasts the delay before a scroll plus its animation, with 200 ms to spare. A shorter wait
    // could pass before an unwanted scroll had even begun.
    settle(BookshelfDisplayView::scrollDelayMs + BookshelfDisplayView::scrollMs + 200);
    EXPECT_EQ(bar->value(), 0) << "a later reload does not scroll again";
}

TEST_F(BookshelfPageTest, AScrollAskedForAfterTheNewBookIsListedStillComes)
{
    // The store's notice of a new book can reach the shelf before the book dialog has the store's
    // answer and asks for the scroll: the shelf already lists the book when the request comes.
    for (int i = 1; i <= 20; ++i)
        newBook(QStringLiteral("第%1本").arg(i));
    openShelf();
    ASSERT_TRUE(waitUntil([&] { return items().rowCount() == 21; }));
    QScrollBar *bar = shelf()->displayView()->itemView()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    newBook(QStringLiteral("最后一本"));
    // Rows count from 0, so after the twenty earlier books the new one stands at row 20 and the
    // blank tile moves to 21.
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("最后一本")) == 20; }));
    // A book made through the store alone does not scroll the shelf; that takes the explicit
    // request sent below.
    EXPECT_EQ(bar->value(), 0);

    route->vm()->requestScrollToEnd();
    EXPECT_TRUE(waitUntil([&] { return bar->value() > 0 && bar->value() == bar->maximum(); }))
        << "the shelf ends at the new book";
    // Taking a request also clears it. A true here would mean that it was still pending and could
    // scroll the shelf at some later reload.
    EXPECT_FALSE(route->vm()->takeScrollToEnd()) << "the shelf took the request";
}

TEST_F(BookshelfPageTest, ANewGroupIsScrolledIntoView)
{
    for (int i = 1; i <= 20; ++i)
        newBook(QStringLiteral("第%1本").arg(i));
    openShelf();
    ASSERT_TRUE(waitUntil([&] { return items().rowCount() == 21; }));
    QScrollBar *bar = shelf()->displayView()->itemView()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));

    // Entry 2 is 新建分组, after the switch and 新建书籍.
    shelf()->getMoreOptions().items[2].onTap();
    auto *dialog = openDialog<BookGroupEditDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameInput()->setText(QStringLiteral("末尾"));
    dialog->confirmButton()->press();
    // Row 20 exists all along: it is the blank tile until the group is listed after the twenty
    // books, so the kind has to be waited for, not the row.
    ASSERT_TRUE(waitUntil([&] { return items().kind(20) == Kind::group; }));
    EXPECT_TRUE(waitUntil([&] { return bar->value() > 0 && bar->value() == bar->maximum(); }))
        << "the shelf ends at the new group";
}

TEST_F(BookshelfPageTest, HiddenTabHoldsItsReloadUntilShown)
{
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    route->setTabVisible(false);
    newBook(QStringLiteral("后台建的书"));
    // A reload that ignored the hidden tab would have arrived within this time; the tests that
    // expect one simply poll for it.
    settle(1500);
    EXPECT_EQ(rows(), (QStringList {QStringLiteral("create"), QStringLiteral("blank")}))
        << "no reload while hidden";
    // No further store change follows, so the book can appear only because the held reload is made
    // up for when the tab is shown.
    route->setTabVisible(true);
    EXPECT_TRUE(rowsBecome({QStringLiteral("book:后台建的书"), QStringLiteral("blank")}));
}

TEST_F(BookshelfPageTest, OpeningABookAsksForTheWritingPage)
{
    const qint64 plain = newBook(QStringLiteral("没写过"));
    const qint64 written = newBook(QStringLiteral("写过"));
    const qint64 chapter = waitFor(
        chapters.createNewChapter(written, 0, QStringLiteral("第1章"), QStringLiteral("正文"), false, 2))
                               .id;
    // Marks the chapter as the one to return to. The other book gets no such mark and stands for
    // the case without a chapter.
    waitFor(bookManager().modifyLastWriteChapter(written, chapter));
    openShelf();
    ASSERT_TRUE(
        rowsBecome({QStringLiteral("book:没写过"), QStringLiteral("book:写过"), QStringLiteral("blank")}));
    BookshelfDisplayView *display = shelf()->displayView();

    // The first tap happens while the navigator does not know the writing page: the user gets a
    // toast and the route stack keeps its single entry.
    display->tapTile(rowOf(QStringLiteral("没写过")), QPointF(100, 40));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("写作页面暂时无法打开")})
        << "no writing page in this window yet";
    EXPECT_EQ(window->navigator->routes().size(), 1);

    // From here on the navigator accepts the writing page by name, so the same taps lead to a new
    // route.
    window->navigator->setKnownPages(
        [](const QString &name) { return name == QStringLiteral("/write_page"); });
    struct Case
    {
        const char *name;
        QString book;
        qint64 bookId;
        qint64 chapterId;
    };
    // A chapter id of -1 is passed on for a book never written in, and the real id for the other,
    // so the page can tell the two apart.
    const Case cases[] = {
        {"never written lets the page choose", QStringLiteral("没写过"), plain, -1},
        {"last written chapter", QStringLiteral("写过"), written, chapter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        display->tapTile(rowOf(c.book), QPointF(100, 40));
        settle();
        ASSERT_EQ(window->navigator->currentName(), QStringLiteral("/write_page"));
        const auto param = window->navigator->currentArguments().value<WriteChapterParam>();
        EXPECT_EQ(param.bookId, c.bookId);
        EXPECT_EQ(param.chapterId, c.chapterId);
        EXPECT_EQ(param.volumeId, 0);
        EXPECT_EQ(param.displayMode, DisplayMode::tab);
        // Returns to the shelf, so that the next case taps a tile there and the route checked is
        // the one it opened itself.
        window->navigator->pop();
    }
}

TEST_F(BookshelfPageTest, RightClickOpensTheMenuNotTheBook)
{
    newBook(QStringLiteral("右键"));
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("book:右键"), QStringLiteral("blank")}));
    // Every page name is accepted, so a book opened by mistake would really add a route and be
    // caught by the count below.
    window->navigator->setKnownPages([](const QString &) { return true; });
    ShelfItemView *view = shelf()->displayView()->itemView();
    // visualRect() is in viewport coordinates, which is why the event goes to the viewport and not
    // to the view. The offset puts the point inside the tile, away from its edges.
    const QPoint at = view->visualRect(items().index(0)).topLeft() + QPoint(60, 40);
    // For a release, the button that caused it is given separately from the buttons still held,
    // and here none are held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::RightButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
    settle();
    EXPECT_EQ(window->navigator->routes().size(), 1) << "the book did not open";

    // Asked for directly, so the entries can be compared without finding the popup. 删除书籍 at index
    // 5 is the entry the delete test uses.
    const MenuData menu = shelf()->displayView()->getBookOptions(*items().book(0));
    QStringList names;
    for (const auto &item : menu.items)
        names << item.name;
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("书籍设置"), QStringLiteral("书籍预览"), QStringLiteral("导出书籍"),
            QStringLiteral("书籍信息"), QStringLiteral("移至分组"), QStringLiteral("删除书籍")}));
}

TEST_F(BookshelfPageTest, GroupsAreMadeRenamedAndDissolvedFromTheShelf)
{
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    // Fills in the group dialog that is open now and confirms it. The dialog must close on the
    // press itself, before the store's answer is known. An ASSERT inside a lambda leaves only the
    // lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
    auto name = [&](const QString &text) {
        BookGroupEditDialog *dialog = openDialog<BookGroupEditDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->nameInput()->setText(text);
        dialog->confirmButton()->press();
        EXPECT_FALSE(dialog->isOpen());
    };

    // Each step opens its menu on the group row the step before waited for: a wait that gives up
    // ends the test instead of reaching for a row that is not there.
    shelf()->getMoreOptions().items[2].onTap();
    ASSERT_NO_FATAL_FAILURE(name(QStringLiteral("都市")));
    ASSERT_TRUE(rowsBecome({QStringLiteral("group:都市(0)"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();

    // In a group's menu, entry 0 renames and entry 1 dissolves.
    shelf()->displayView()->getGroupBookOptions(*items().group(0)).items[0].onTap();
    ASSERT_NO_FATAL_FAILURE(name(QStringLiteral("言情")));
    ASSERT_TRUE(rowsBecome({QStringLiteral("group:言情(0)"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();

    shelf()->displayView()->getGroupBookOptions(*items().group(0)).items[0].onTap();
    // 21 characters, one more than the store accepts. The dialog still closes, and the refusal
    // arrives afterwards as a toast.
    ASSERT_NO_FATAL_FAILURE(name(QString(21, QChar(u'名'))));
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("文档11的属性\"name\"长度不正确[1,20]")})
        << "the store's refusal";
    // The toast marks the end of the attempt, so the rows can be read directly: the old name must
    // still stand.
    ASSERT_EQ(rows(), (QStringList {QStringLiteral("group:言情(0)"), QStringLiteral("blank")}));

    shelf()->displayView()->getGroupBookOptions(*items().group(0)).items[1].onTap();
    ConfirmDialog *confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("解散分组"));
    confirm->confirmButton()->press();
    // The group was empty, so dissolving it leaves nothing on the shelf and the create tile
    // returns.
    EXPECT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}))
        << rows().join(u' ').toStdString();
}

TEST_F(BookshelfPageTest, DeletingFromTheMenuAsksThenTrashes)
{
    const qint64 book = newBook(QStringLiteral("要删的书"));
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("book:要删的书"), QStringLiteral("blank")}));
    // Searches for an open dialog instead of taking the first child, because the cancelled one may
    // still exist under the window when the second is shown.
    auto confirmShown = [this]() -> ConfirmDialog * {
        const auto dialogs = window->window->findChildren<ConfirmDialog *>();
        for (ConfirmDialog *dialog : dialogs) {
            if (dialog->isOpen())
                return dialog;
        }
        return nullptr;
    };

    shelf()->displayView()->getBookOptions(*items().book(0)).items[5].onTap();
    ASSERT_TRUE(waitUntil([&] { return confirmShown() != nullptr; }));
    EXPECT_EQ(confirmShown()->titleLabel()->text(), QStringLiteral("删除书籍"));
    confirmShown()->cancelButton()->press();
    // A trashing that ran in spite of the cancel would need a moment to reach the database, so the
    // column is read only after a pause.
    settle(300);
    EXPECT_EQ(trashedAt(book), 0) << "cancel changes nothing";

    shelf()->displayView()->getBookOptions(*items().book(0)).items[5].onTap();
    ASSERT_TRUE(waitUntil([&] { return confirmShown() != nullptr; }));
    confirmShown()->confirmButton()->press();
    EXPECT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    EXPECT_NE(trashedAt(book), 0);
}

// The window test drives the shelf as a user would, finding controls by the text they show: the
// painted buttons, tiles and menu entries carry that text as their accessible name.
QAccessibleInterface *namedControl(
    QAccessibleInterface *node, const QString &name, std::optional<QAccessible::Role> role = {})
{
    // An invisible node ends the search for its whole subtree, so controls of hidden pages are not
    // found even if their text matches. Null children are caught here as well.
    if (!node || node->state().invisible)
        return nullptr;
    // The node is tested before its children. A menu entry that takes its name from a label inside
    // it is therefore returned itself, and the label is not reached.
    if (node->text(QAccessible::Name) == name && (!role || node->role() == *role))
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (auto *found = namedControl(node->child(i), name, role))
            return found;
    }
    return nullptr;
}

TEST_F(BookshelfPageTest, TheCreateRoadIsFoundByItsVisibleTexts)
{
    openShelf();
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    auto find = [this](const QString &name, std::optional<QAccessible::Role> role = {}) {
        // Starts at the window on each call, so menus and dialogs opened since the last search are
        // included.
        return namedControl(QAccessible::queryAccessibleInterface(window->window), name, role);
    };
    // Some controls are painted parts of a view without a widget of their own; for those, and for
    // a failed search, this gives null instead of a bad cast.
    auto widgetOf = [](QAccessibleInterface *control) -> QWidget * {
        if (!control || !control->object() || !control->object()->isWidgetType())
            return nullptr;
        return static_cast<QWidget *>(control->object());
    };

    struct Control
    {
        const char *name;
        QString text;
    };
    const Control listControls[] {
        {"header more-actions button", QStringLiteral("更多操作")},
        {"list create card", QStringLiteral("创建书籍")},
    };
    for (const Control &control : listControls) {
        SCOPED_TRACE(control.name);
        EXPECT_NE(find(control.text), nullptr);
    }
    waitFor(shelf()->vm()->onToggle(true));
    settle();
    ASSERT_NE(qobject_cast<BookshelfGridView *>(shelf()->displayView()), nullptr);
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));
    EXPECT_NE(find(QStringLiteral("点此创建书籍")), nullptr) << "grid create tile";
    // Back to the list form, so the rest of the walk runs in the form a fresh shelf opens with.
    waitFor(shelf()->vm()->onToggle(false));
    settle();
    ASSERT_TRUE(rowsBecome({QStringLiteral("create"), QStringLiteral("blank")}));

    auto *more = qobject_cast<StableBtn *>(widgetOf(find(QStringLiteral("更多操作"))));
    ASSERT_NE(more, nullptr);
    more->press();
    QWidget *create = nullptr;
    // The assignment inside the condition keeps the widget found by the successful poll, ready for
    // the click below.
    ASSERT_TRUE(waitUntil([&] { return (create = widgetOf(find(QStringLiteral("新建书籍")))) != nullptr; }))
        << "the more-actions menu entry";
    EXPECT_EQ(qobject_cast<QLabel *>(create), nullptr) << "the entry itself, not the label inside it";
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());

    BookProfileDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *open : window->window->findChildren<BookProfileDialog *>()) {
            if (open->isOpen())
                dialog = open;
        }
        return dialog != nullptr;
    })) << "the menu entry opens the create form";
    // The role is needed because a caption with the same text may also carry this name; the
    // editable field is the one meant.
    QWidget *name = widgetOf(find(QStringLiteral("书籍名称"), QAccessible::EditableText));
    ASSERT_NE(name, nullptr) << "the name field";
    EXPECT_EQ(name, dialog->nameInput()->field());
    dialog->nameInput()->setText(QStringLiteral("第一本"));
    auto *confirm = qobject_cast<StableBtn *>(widgetOf(find(QStringLiteral("确定"))));
    ASSERT_NE(confirm, nullptr);
    confirm->press();
    ASSERT_TRUE(rowsBecome({QStringLiteral("book:第一本"), QStringLiteral("blank")}));
    // Without an active assistive tool (offscreen) the view keeps the cells it built before the
    // reload, so the new card's name is read where its cell reads it.
    EXPECT_EQ(items().data(items().index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("第一本"))
        << "the new book's card";
}

} // namespace
