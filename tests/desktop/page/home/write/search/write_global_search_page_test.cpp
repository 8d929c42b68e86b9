/*
 * Runs the global search page on a navigator, with chapters stored through the real managers. The
 * tests cover searching, replacing and undoing in the panel, opening the page from the writing
 * page's plug-in button, and the colours it takes from the theme. Each one stores its chapters
 * first, opens the page by its route and polls for results, since searches and writes finish later
 * than the call that starts them. top() tells whether the page is showing, and its turning null or
 * changing is the sign that a page has closed.
 */
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "global_search_fixture.h"
#include "module/write/session/article_session.h"
#include "module/write/session/writer_model.h"
#include "testkit/theme_ways.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/replace_text.h"
#include "widget/icon/icon_font.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The search page on the window's navigator, over the real managers and worker.
class GlobalSearchPageTest : public GlobalSearchFixture
{
protected:
    void SetUp() override
    {
        GlobalSearchFixture::SetUp();
        window = std::make_unique<TestWindow>();
        // The window's own view makes way for one on the same navigator whose table holds only the
        // search page, so no other page of the program is built.
        delete window->view;
        view = new NavigatorView(window->navigator,
            PageTable({{WriteGlobalSearchPage::route, [] { return new WriteGlobalSearchPage; },
                PageTransition::None, 0, false}}),
            std::nullopt, window->window);
        view->setGeometry(window->window->rect());
        view->show();
    }

    void TearDown() override
    {
        // The window goes first, together with the page on it, and events already posted are run
        // while the store below is still there.
        window.reset();
        QCoreApplication::processEvents();
        GlobalSearchFixture::TearDown();
    }

    // Null both when the navigator shows nothing and when the widget on top is of another class,
    // as qobject_cast passes null through.
    WriteGlobalSearchPage *top() const { return qobject_cast<WriteGlobalSearchPage *>(view->topWidget()); }

    WriteGlobalSearchPage *open(WriteGlobalSearchData data)
    {
        // The navigation is left running instead of being awaited, because the test needs the page
        // while it is open.
        detachLogged(WriteGlobalSearchPage::goTo(data), QStringLiteral("test"));
        EXPECT_TRUE(waitUntil([&] { return top() && top()->isReady(); }));
        return top();
    }

    // The page's hit rows: "label|count".
    static QString rows(WriteGlobalSearchPage *page)
    {
        // One string holds the labels, counts, order and number of the rows, so a single
        // comparison checks them all. Two rows read like "上卷·第1章|2处 / 下卷·第2章|1处".
        QStringList shown;
        const QAbstractItemModel *model = page->hitList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString() + QLatin1Char('|')
                    + model->index(row, 0).data(GlobalSearchHitModel::TrailingRole).toString();
        return shown.join(QStringLiteral(" / "));
    }

    // isVisibleTo asks whether the list would show if the page did, so the answer doesn't depend
    // on the window being on screen.
    static bool listShown(WriteGlobalSearchPage *page) { return page->hitList()->isVisibleTo(page); }

    std::unique_ptr<TestWindow> window;
    NavigatorView *view = nullptr;
};

TEST_F(GlobalSearchPageTest, SearchReplaceAndUndoInThePanel)
{
    // 夜色 occurs twice here and once in the chapter of the other volume. While the search is
    // limited to the first volume, that second chapter must not appear.
    const QString text = QStringLiteral("夜色很深。夜色里有人。");
    const std::int64_t id = chapter(first, QStringLiteral("第1章"), text);
    chapter(second, QStringLiteral("第2章"), QStringLiteral("夜色"));
    WriteGlobalSearchPage *page = open({bookId, first});
    ASSERT_NE(page, nullptr);

    // Opening: nothing searched, "本卷" chosen, the keyword field has the keyboard.
    EXPECT_EQ(page->keywordField()->text(), "");
    EXPECT_TRUE(page->volumeButton()->isChecked());
    EXPECT_FALSE(page->bookButton()->isChecked());
    EXPECT_FALSE(listShown(page));
    EXPECT_EQ(page->emptyLabel()->text(), "立刻开始搜索之旅吧~");
    EXPECT_TRUE(page->idleLabel()->isVisibleTo(page));
    EXPECT_EQ(page->idleLabel()->text(), "(●´∀｀●)ﾉ");
    EXPECT_TRUE(waitUntil([&] { return page->keywordField()->hasFocus(); }));

    // 晨光 is in neither chapter, so this reaches the text for no results, which differs from the
    // prompt shown before a search.
    page->keywordField()->setText(QStringLiteral("晨光"));
    ASSERT_TRUE(waitUntil([&] { return page->emptyLabel()->text() == QStringLiteral("没有搜索结果"); }));
    EXPECT_FALSE(listShown(page));

    page->keywordField()->setText(QStringLiteral("夜色"));
    // No row has been clicked: the first hit opens by itself, with the first of its two
    // occurrences focused, so the counter is waited for along with the list.
    ASSERT_TRUE(
        waitUntil([&] { return listShown(page) && page->counter()->text() == QStringLiteral("1/2"); }));
    EXPECT_EQ(rows(page), "第1章|2处");
    EXPECT_EQ(page->heading()->text(), "第1章");
    EXPECT_TRUE(page->replaceText()->isVisibleTo(page));
    EXPECT_EQ(page->replaceText()->state()->getContent(), text);
    EXPECT_TRUE(page->replaceButton()->isEnabled());
    EXPECT_TRUE(page->replaceAllButton()->isEnabled());
    EXPECT_FALSE(page->undoButton()->isEnabled());

    // Replace the focused occurrence: the chapter and the list follow.
    page->replacementField()->setText(QStringLiteral("晨光"));
    page->replaceButton()->click();
    const QString replaced = QStringLiteral("晨光很深。夜色里有人。");
    // The row is marked 已失效 instead of being counted again, since its count belongs to the search
    // made before the text changed.
    ASSERT_TRUE(waitUntil([&] { return stored(id).content == replaced && rows(page) == "第1章|已失效"; }));
    EXPECT_EQ(page->replaceText()->state()->getContent(), replaced);
    // The replaced occurrence moves from the search blocks to the replace blocks, 1 and 1, but
    // still counts towards the total. The focus goes on to the one that is left, hence 2/2.
    EXPECT_EQ(page->replaceText()->state()->searchBlocks().size(), 1);
    EXPECT_EQ(page->replaceText()->state()->replaceBlocks().size(), 1);
    EXPECT_EQ(page->counter()->text(), "2/2");
    EXPECT_TRUE(page->undoButton()->isEnabled());

    // Undo: the chapter has its text back; the row stays outdated.
    page->undoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return stored(id).content == text; }));
    EXPECT_EQ(page->replaceText()->state()->getContent(), text);
    // Both occurrences are search blocks again and no replace block remains, which leaves nothing
    // to undo.
    EXPECT_EQ(page->replaceText()->state()->searchBlocks().size(), 2);
    EXPECT_TRUE(page->replaceText()->state()->replaceBlocks().isEmpty());
    EXPECT_FALSE(page->undoButton()->isEnabled());
    EXPECT_EQ(rows(page), "第1章|已失效");

    // The whole book: the list is cleared and filled again, labels with the volume.
    page->bookButton()->click();
    EXPECT_TRUE(page->bookButton()->isChecked());
    // The counts come from a new search over the stored text: 已失效 is gone, and the undone chapter
    // has its two occurrences again.
    ASSERT_TRUE(waitUntil([&] { return rows(page) == QStringLiteral("上卷·第1章|2处 / 下卷·第2章|1处"); }));
    // Emits the view's signal directly in place of a mouse click on the second row.
    page->hitList()->clicked(page->hitList()->model()->index(1, 0));
    EXPECT_EQ(page->heading()->text(), "下卷·第2章");

    // Clearing the keyword clears the list and the opened hit.
    page->keywordField()->clear();
    ASSERT_TRUE(waitUntil([&] { return !listShown(page) && page->idleLabel()->isVisibleTo(page); }));
    EXPECT_EQ(page->emptyLabel()->text(), "立刻开始搜索之旅吧~");

    page->closeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return top() == nullptr; }));
}

// The writing page opens the search for the chapter in its editor from the plug-in panel.
TEST_F(GlobalSearchPageTest, ThePluginButtonOfTheWritingPageOpensItForTheOpenChapter)
{
    const std::int64_t id = chapter(second, QStringLiteral("第1章"), QStringLiteral("夜色"));
    WriteChapterParam param;
    param.bookId = bookId;
    param.chapterId = id;
    auto *writePage = new WritePage(param);
    writePage->resize(1200, 800);
    writePage->start();
    writePage->show();
    // The search takes its book and volume from the chapter in the editor, so the button may be
    // clicked only once that chapter's session is current.
    ASSERT_TRUE(waitUntil([&] {
        const EditSession *session = writePage->editController()->currentSession();
        return writePage->isReady() && session && session->editId() == id;
    }));
    auto *button = writePage->pluginView()->findChild<QToolButton *>(QStringLiteral("PluginGlobalSearch"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), "全文搜索");
    button->click();
    ASSERT_TRUE(waitUntil([&] { return top() != nullptr; }));
    EXPECT_EQ(top()->vm()->bookId(), bookId);
    // The chapter lies in the second volume, so this shows that the volume comes from the open
    // chapter and isn't simply the book's first.
    EXPECT_EQ(top()->vm()->volumeId(), second);
    top()->closeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return top() == nullptr; }));

    WriterModel *model = writePage->vm()->writerModel();
    // Deleting the page has to wait until none of its sessions is saving.
    waitUntil([model] {
        const QList<ArticleSession *> sessions = model->sessions();
        return std::none_of(sessions.begin(), sessions.end(),
            [](const ArticleSession *session) { return session->isSaving(); });
    });
    delete writePage;

    // Without an open chapter the author is told, and nothing opens.
    toasts.clear();
    detachLogged(WriteGlobalSearchPage::openFor(nullptr), QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList({QStringLiteral("编辑器未打开章节或大纲")}));
    EXPECT_EQ(top(), nullptr);
}

// The scope buttons and the arrows take the colours of the theme the page shows in, whether it opened in
// it or the theme switched while it showed.
TEST_F(GlobalSearchPageTest, ScopesAndArrowsFollowTheThemeStartedInOrSwitchedTo)
{
    struct Piece
    {
        const char *name;
        // Both colours are functions because the table is built once, while the theme changes for
        // each way; they are called only after the page has its final theme.
        std::function<QColor(WriteGlobalSearchPage *)> shown;
        std::function<QColor()> expected;
    };
    auto glyphColour = [](QToolButton *button) {
        // A button without a glyph gives an invalid colour instead of a null access.
        auto *glyph = button->findChild<GlyphIcon *>();
        return glyph ? glyph->shownColor() : QColor();
    };
    const Piece pieces[] = {
        {"chosen scope",
            [](WriteGlobalSearchPage *page) {
                return page->volumeButton()->palette().color(QPalette::ButtonText);
            },
            [] { return themes::colorPrimary(); }},
        {"other scope",
            [](WriteGlobalSearchPage *page) {
                return page->bookButton()->palette().color(QPalette::ButtonText);
            },
            [] { return themes::colorText(); }},
        // Nothing searched yet: neither arrow can move.
        {"previous arrow", [&](WriteGlobalSearchPage *page) { return glyphColour(page->previousButton()); },
            [] { return themes::colorIconInactivate(); }},
        {"next arrow", [&](WriteGlobalSearchPage *page) { return glyphColour(page->nextButton()); },
            [] { return themes::colorIconInactivate(); }},
    };
    chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。"));
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        // The page is built in startIn and then switched to showIn. The colours are checked only
        // after the second change, so a piece that kept the colours it was built with fails when
        // the two themes differ.
        ThemeProvider::instance()->changeTheme(way.startIn);
        WriteGlobalSearchPage *page = open({bookId, first});
        ASSERT_NE(page, nullptr);
        ThemeProvider::instance()->changeTheme(way.showIn);
        for (const Piece &piece : pieces) {
            SCOPED_TRACE(piece.name);
            // Compared as #AARRGGBB strings, so that alpha counts and a failure prints readable
            // values.
            EXPECT_EQ(piece.shown(page).name(QColor::HexArgb), piece.expected().name(QColor::HexArgb));
        }
        page->closeButton()->click();
        // The closed page must have left the navigator before the next round, or open() would find
        // it still ready and return it again.
        ASSERT_TRUE(waitUntil([&] { return top() != page; }));
    }
    // The theme provider is shared by the whole process, so the theme is set to day for the tests
    // that follow.
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

} // namespace
