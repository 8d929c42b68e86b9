/*
 * Opens the book preview page through its own route and checks the contents list, the chapter the
 * reader starts at, turning by key, and how back requests pass through the contents panel. The
 * fixture replaces the shelf's navigator view with one that knows just this page, and open()
 * returns once the reader has something to show or the book proves empty. Chapter changes and
 * closings happen later than the call that asks for them, so the tests wait for them.
 */
#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "module/book/chapter_manager.h"
#include "module/book/reader/novel_reader.h"
#include "module/book/volume_manager.h"
#include "shelf_fixture.h"
#include "tool/tasks/detach_logged.h"
#include "widget/button/stable_btn.h"
#include "widget/list/book_preview_contents_view.h"
#include "widget/reader/novel_reader_page_turn.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

class BookPreviewPageTest : public ShelfFixture
{
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        // The former view goes before a new one is built on the same navigator and window, so two
        // views never serve one navigator.
        delete window->view;
        view = new NavigatorView(window->navigator,
            PageTable({{BookPreviewPage::route, [] { return new BookPreviewPage; }, PageTransition::None, 0,
                false}}),
            std::nullopt, window->window);
        view->setGeometry(window->window->rect());
        view->show();
    }

    // Starts the navigation without awaiting it, then polls the top widget. A book without
    // chapters never gets a current page, so an empty chapter list ends the wait as well. The
    // result is null if the top widget is no preview page at the last look, which callers check
    // before using it.
    BookPreviewPage *open(BookPreviewData data)
    {
        detachLogged(BookPreviewPage::goTo(data), QStringLiteral("test"));
        BookPreviewPage *page = nullptr;
        waitUntil([&] {
            page = qobject_cast<BookPreviewPage *>(view->topWidget());
            return page && page->pageTurn()
                && (page->pageTurn()->currentPage().has_value() || page->reader()->chapters().isEmpty());
        });
        return page;
    }

    // Stores the text's length as its word count and returns the new chapter's id; a volume of 0
    // makes a loose chapter.
    qint64 chapter(qint64 book, qint64 volume, const QString &title, const QString &text)
    {
        return waitFor(chapters.createNewChapter(book, volume, title, text, false, text.size())).id;
    }

    NavigatorView *view = nullptr;
    ChapterManager chapters;
    VolumeManager volumes;
};

TEST_F(BookPreviewPageTest, ContentsPutLooseChaptersFirstAndTheReaderOpensAtTheAskedChapter)
{
    const qint64 book = newBook(QStringLiteral("预览"));
    const qint64 first = waitFor(volumes.createVolume(book, QStringLiteral("第一卷"))).id;
    const qint64 one = chapter(book, first, QStringLiteral("第1章"), QStringLiteral("雨夜。"));
    const qint64 two = chapter(book, first, QStringLiteral("第2章"), QStringLiteral("天明。"));
    // Created last and outside any volume, yet expected first in the contents, so creation order
    // cannot explain the result.
    const qint64 loose = chapter(book, 0, QStringLiteral("序章"), QStringLiteral("很久以前。"));

    struct Case
    {
        const char *name;
        std::optional<qint64> asked;
        qint64 opened;
    };
    // No request and an unknown id both fall back to the first row of the contents, 序章, and not to
    // the first chapter created.
    const Case cases[] = {
        {"the asked chapter", two, two},
        {"no chapter: the first in the contents", std::nullopt, loose},
        {"an unknown chapter: the first", 999999, loose},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookPreviewPage *page = open({book, c.asked});
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->reader()->getCurrentChapter().has_value());
        EXPECT_EQ(page->reader()->getCurrentChapter()->id, c.opened);
        // Each row is flattened to volume/title plus a mark: * for the first chapter of its
        // volume, a space for the others. 第1章 thus ends in * and 第2章 in a space.
        QStringList rows;
        for (const ContentsPreviewVo &row : page->contents()->contents())
            rows << row.chapter.volumeName + u'/' + row.chapter.title + (row.isFirst ? u'*' : u' ');
        EXPECT_EQ(rows,
            (QStringList {QStringLiteral("无名卷/序章*"), QStringLiteral("第一卷/第1章*"),
                QStringLiteral("第一卷/第2章 ")}));
        EXPECT_FALSE(page->contentsButton()->isHidden());
        page->back(QVariant());
        // The old page must leave the top first, or the next open() could take it for the new one.
        ASSERT_TRUE(waitUntil([&] { return view->topWidget() != page; }));
    }

    // The text shows once its chapter is read; pages turn across chapter ends.
    BookPreviewPage *page = open({book, one});
    NovelReader *reader = page->reader();
    QStringList lines;
    const std::optional<TextPage> shown = page->pageTurn()->currentPage();
    ASSERT_TRUE(shown.has_value());
    // The chapter title is laid out as a line of its own ahead of the text.
    for (const TextLine &line : shown->lines)
        lines << line.text;
    EXPECT_EQ(lines, (QStringList {QStringLiteral("第1章"), QStringLiteral("雨夜。")}));
    // The chapter's two lines fit on one page, so a single turn forward already leaves it for 第2章,
    // and a single turn back returns.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(page->pageTurn(), &right);
    EXPECT_TRUE(waitUntil([&] { return reader->getCurrentChapter()->id == two; }));
    QKeyEvent left(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(page->pageTurn(), &left);
    EXPECT_TRUE(waitUntil([&] { return reader->getCurrentChapter()->id == one; }));
}

TEST_F(BookPreviewPageTest, BackClosesTheContentsFirstAndAChosenChapterFollowsTheClosing)
{
    const qint64 book = newBook(QStringLiteral("目录"));
    const qint64 a = chapter(book, 0, QStringLiteral("甲"), QStringLiteral("一"));
    const qint64 b = chapter(book, 0, QStringLiteral("乙"), QStringLiteral("二"));
    BookPreviewPage *page = open({book, a});
    ASSERT_NE(page, nullptr);

    page->toggleMenu();
    EXPECT_TRUE(page->contentsOpen());
    EXPECT_EQ(page->contents()->currentChapterId(), a) << "the chapter being read is marked";
    // maybePop() returns false here although the request had an effect: the panel took it and the
    // page stayed.
    EXPECT_FALSE(window->navigator->maybePop()) << "a back request closes only the panel";
    EXPECT_TRUE(waitUntil([&] { return !page->contentsOpen(); }));
    EXPECT_EQ(view->topWidget(), page);

    page->toggleMenu();
    // Lets the opening animation end, so the jump starts from a fully open panel.
    settle(BookPreviewPage::animationMs + 50);
    page->jumpTo(b);
    // Read directly after jumpTo(), before any wait, to show that the chapter change is put off
    // and not done within the call.
    EXPECT_EQ(page->reader()->getCurrentChapter()->id, a) << "the turn waits for the panel to close";
    EXPECT_TRUE(waitUntil([&] { return page->reader()->getCurrentChapter()->id == b; }));
    EXPECT_TRUE(waitUntil([&] { return !page->contentsOpen(); }));

    // The same call as before now returns true, as no panel is left to take the request.
    EXPECT_TRUE(window->navigator->maybePop()) << "with the panel closed the page closes";
    EXPECT_TRUE(waitUntil([&] { return view->topWidget() != page; }));
}

TEST_F(BookPreviewPageTest, ABookWithoutChaptersShowsAnEmptyReaderAndNoContentsButton)
{
    const qint64 book = newBook(QStringLiteral("空书"));
    BookPreviewPage *page = open({book, std::nullopt});
    ASSERT_NE(page, nullptr);
    // An empty book leaves both the chapter and the page without a value, so neither may be
    // dereferenced here.
    EXPECT_FALSE(page->reader()->getCurrentChapter().has_value());
    EXPECT_FALSE(page->pageTurn()->currentPage().has_value());
    EXPECT_TRUE(page->contentsButton()->isHidden());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page->pageTurn(), &escape);
    EXPECT_TRUE(waitUntil([&] { return view->topWidget() != page; })) << "Escape closes the page";
}

} // namespace
