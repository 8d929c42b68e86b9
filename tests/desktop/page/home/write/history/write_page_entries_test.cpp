/*
 * Opens a real writing page on a stored chapter and follows three ways out of it: the book menu to
 * the trash, a chapter row's menu to its history, and the side panel's tool to the same history.
 * The fixture supplies the book, the route view and the list of failures. Each visit but the last
 * is left again before the next begins, since the test finds a page by looking at the top of the
 * view.
 */
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "history_fixture.h"
#include "module/write/session/article_session.h"
#include "module/write/session/writer_model.h"
#include "widget/editor/edit_controller.h"

#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The writing page reaches the history and the trash: the contents tree's menus and the side panel.
class WritePageEntriesTest : public HistoryFixture
{
protected:
    void TearDown() override
    {
        // Stays null in a test that never opened a page, and then there is nothing to wait for or
        // delete.
        if (page) {
            // The sessions' saves come back before the page goes, as when the program leaves it.
            WriterModel *model = page->vm()->writerModel();
            // A missing model gives an empty list, for which none_of is true, so the wait ends at
            // once.
            waitUntil([model] {
                const QList<ArticleSession *> sessions
                    = model ? model->sessions() : QList<ArticleSession *>();
                return std::none_of(sessions.begin(), sessions.end(),
                    [](const ArticleSession *session) { return session->isSaving(); });
            });
            delete page;
        }
        HistoryFixture::TearDown();
    }

    // Returns void because ASSERT_TRUE needs it. The page counts as open when the session on
    // screen belongs to this chapter and its input exists; typing before that would have no
    // target.
    void openPage(std::int64_t chapterId)
    {
        WriteChapterParam param;
        param.bookId = bookId;
        param.chapterId = chapterId;
        page = new WritePage(param);
        page->resize(1200, 800);
        page->start();
        page->show();
        ASSERT_TRUE(waitUntil([&] {
            const EditSession *session = page->isReady() ? page->editController()->currentSession() : nullptr;
            return session && session->editId() == chapterId && page->editController()->inputOpt();
        }));
    }

    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // The contents tree's row of the chapter, waited for.
    int contentsRow(std::int64_t chapterId)
    {
        // Stays -1 if the chapter never appears, as a function returning int cannot use the ASSERT
        // macros.
        int found = -1;
        waitUntil([&] {
            const ContentsListModel *list = page->contentsView()->listModel();
            for (int i = 0; i < list->rowCount(); ++i) {
                // The list mixes row types, so the cast gives null for rows that are not chapters
                // and the check skips them.
                const auto *row = dynamic_cast<const ContentsChapterSortVo *>(list->row(i));
                if (row && row->id == chapterId)
                    found = i;
            }
            return found >= 0;
        });
        return found;
    }

    WritePage *page = nullptr;
};

TEST_F(WritePageEntriesTest, ContentsMenusAndTheSidePanelOpenTheHistoryAndTheTrash)
{
    const std::int64_t chapterId = chapter(0, QStringLiteral("第一章"), QStringLiteral("开头。"));
    openPage(chapterId);

    QMenu *bookMenu = page->contentsView()->createBookMenu();
    QAction *trash = entry(bookMenu, QStringLiteral("章节回收站"));
    ASSERT_NE(trash, nullptr);
    trash->trigger();
    ChapterTrashPage *trashPage = topPage<ChapterTrashPage>();
    ASSERT_NE(trashPage, nullptr);
    EXPECT_EQ(trashPage->vm()->bookId(), bookId);
    Routes::routeBack();
    // Leaving is awaited, or the next topPage() could still meet the old page. The pointer is
    // compared here and not followed, so it may already be dangling.
    ASSERT_TRUE(waitUntil([&] { return view->topWidget() != trashPage; }));

    QMenu *rowMenu = page->contentsView()->createRowMenu(contentsRow(chapterId));
    QAction *history = entry(rowMenu, QStringLiteral("历史版本"));
    ASSERT_NE(history, nullptr);
    history->trigger();
    ChapterHistoryPage *historyPage = topPage<ChapterHistoryPage>();
    ASSERT_NE(historyPage, nullptr);
    EXPECT_EQ(historyPage->vm()->chapterId(), chapterId);
    Routes::routeBack();
    ASSERT_TRUE(waitUntil([&] { return view->topWidget() != historyPage; }));

    // The side panel's tool waits for the open chapter's save, so the page compares with what was typed.
    page->editController()->setSelection(3, 3);
    // The stored text has three characters, so position 3 is its end and the sentence lands behind
    // it.
    page->editController()->insertContent(QStringLiteral("又添了一句。"));
    auto *tool = page->pluginView()->findChild<QToolButton *>(QStringLiteral("PluginHistory"));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isEnabled());
    tool->click();
    historyPage = topPage<ChapterHistoryPage>();
    ASSERT_NE(historyPage, nullptr);
    EXPECT_EQ(historyPage->vm()->chapterId(), chapterId);
    // The versions load after the page opens; the current content is compared once they are there.
    ASSERT_TRUE(waitUntil([&] { return historyPage->vm()->versions().has_value(); }));
    EXPECT_EQ(historyPage->vm()->currentContent(), QStringLiteral("开头。又添了一句。"));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
