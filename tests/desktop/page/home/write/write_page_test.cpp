/*
 * Drives a complete writing page with mouse, keys, input-method commits and view-model calls, and
 * compares what the widgets show with what the stores and settings hold. A typical test seeds a
 * chapter, opens the page with the fixture's openPage, waits with shows until the editor holds
 * that chapter, acts, and then reads both sides. Saves, counts and loads finish later on the event
 * loop or on other threads, so such results are polled with waitUntil or awaited with waitFor.
 * HeldLoadsTest blocks a thread pool or the worker behind a semaphore, which lets the table tests
 * built on it force the order in which loads arrive. Process-wide hooks that a test replaces are
 * put back or cleared before it ends.
 */
#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/write/backup/data_backup_page.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/contents/contents_list_view.h"
#include "desktop/page/home/write/contents/vm/chapter_contents_view_vm.h"
#include "desktop/page/home/write/feature/write_fullscreen.h"
#include "desktop/page/home/write/outline/book_composing_dialog.h"
#include "desktop/page/home/write/outline/outline_home_page.h"
#include "desktop/page/home/write/outline/outline_home_route.h"
#include "desktop/page/home/write/outline/write_chapter_info_dialog.h"
#include "desktop/page/home/write/outline/write_words_info_dialog.h"
#include "desktop/page/home/write/vm/quick_input_rule.h"
#include "desktop/page/home/write/volumes/chapter_batch_dialog.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/volumes/chapter_name_format_dialog.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_footer_bar.h"
#include "desktop/page/home/write/write_guide_tip.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/home/write/write_quick_input_strip.h"
#include "desktop/page/home/write/write_search_view.h"
#include "desktop/page/home/write/write_select_box.h"
#include "desktop/page/home/write/write_sensitive_badge.h"
#include "desktop/page/home/write/write_split_handle.h"
#include "desktop/page/home/write/write_splitter.h"
#include "model/sync_status/sync_island_model.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/outline_manager.h"
#include "module/book/volume_manager.h"
#include "module/editor/editor_editable_text_state.h"
#include "module/write/sensitive/write_sensitive.h"
#include "module/write/session/article_session.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/app/window_close_callbacks.h"
#include "tool/channel/method_channel.h"
#include "tool/resource/app_font_manager.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"
#include "util/novel/writes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/sync_status/save_sync_indicator.h"
#include "widget/window_fixture.h"
#include "write_page_fixture.h"

#include <QAbstractEventDispatcher>
#include <QGridLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QShortcut>
#include <QSplitter>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Widths are compared as shares of their sum, so the check does not depend on the window's size,
// and the 0.02 tolerance absorbs rounding to whole pixels. With 0.21 and 0.14 at the sides, about
// 0.65 is left for the centre.
TEST_F(WritePageTest, ColumnsFollowTheStoredWeights)
{
    auto page = openPage();
    const QList<int> sizes = page->splitter()->sizes();
    // Stops the test here on a wrong count, because the lines below index three entries.
    ASSERT_EQ(sizes.size(), 3);
    const double total = sizes[0] + sizes[1] + sizes[2];
    EXPECT_NEAR(sizes[0] / total, 0.21, 0.02);
    EXPECT_NEAR(sizes[2] / total, 0.14, 0.02);
    EXPECT_TRUE(page->contentsArea()->isVisible());
    EXPECT_TRUE(page->pluginView()->isVisible());
    // A shown column's button rides on its divider, centred, 65 above the bottom.
    WriteSplitHandle *contentsDivider = page->splitter()->divider(1);
    // The button's parent tells where it sits: on a divider while its column is shown, on the
    // centre area while the column is hidden. Divider 1 goes with the contents column and divider
    // 2 with the plug-in panel.
    EXPECT_EQ(page->contentsToggle()->parentWidget(), contentsDivider);
    EXPECT_EQ(page->pluginToggle()->parentWidget(), page->splitter()->divider(2));
    EXPECT_TRUE(page->contentsToggle()->isVisible());
    EXPECT_TRUE(page->pluginToggle()->isVisible());
    // One pixel of slack is needed because QRect::center rounds down: a button 20 wide at x 0 has
    // its centre at 9, while half of a 20 wide divider is 10.
    EXPECT_LE(std::abs(page->contentsToggle()->geometry().center().x() - contentsDivider->width() / 2), 1);
    // QRect::bottom is the last row inside the rectangle, one less than top plus height. Both
    // sides carry that same offset, so their difference is the true gap: in a divider 800 high,
    // bottoms of 799 and 734 give 65.
    EXPECT_EQ(contentsDivider->rect().bottom() - page->contentsToggle()->geometry().bottom(), 65);
    // The arrows are icons pointing where the columns go, not text.
    EXPECT_TRUE(page->contentsToggle()->text().isEmpty());
    EXPECT_TRUE(page->pluginToggle()->text().isEmpty());
    // The icons are asserted first because the comparisons below dereference them.
    ASSERT_TRUE(page->contentsToggle()->findChild<GlyphIcon *>());
    ASSERT_TRUE(page->pluginToggle()->findChild<GlyphIcon *>());
    EXPECT_EQ(page->contentsToggle()->findChild<GlyphIcon *>()->codePoint(), Glyphs::chevronLeft);
    EXPECT_EQ(page->pluginToggle()->findChild<GlyphIcon *>()->codePoint(), Glyphs::chevronRight);
}

// The collapse buttons on the dividers, driven with the mouse: a click hides the shown column and the
// button moves to the centre area's edge, a second click brings the column and the button back.
TEST_F(WritePageTest, DividerButtonsHideAShownColumnAndBringItBack)
{
    // One row per collapsible column, so that both sides go through the same steps and differ only
    // in the divider, the setting and the edge the button moves to.
    struct Column
    {
        const char *name;
        int divider;
        QToolButton *(WritePage::*button)() const;
        // A plain function pointer: a lambda without captures converts to it only if its return
        // type matches exactly. That is why the plug-in row spells out QWidget * instead of
        // letting its own view type be deduced.
        QWidget *(*area)(WritePage &);
        QString setting;
        bool atLeft;
    };
    const Column columns[] = {
        {"contents", 1, &WritePage::contentsToggle, [](WritePage &page) { return page.contentsArea(); },
            WriteSettingKey::EditorShowContents, true},
        {"plugin", 2, &WritePage::pluginToggle,
            [](WritePage &page) -> QWidget * { return page.pluginView(); }, WriteSettingKey::EditorShowPlugin,
            false},
    };
    auto page = openPage();
    for (const Column &column : columns) {
        SCOPED_TRACE(column.name);
        WriteSplitHandle *divider = page->splitter()->divider(column.divider);
        // The page is held by a smart pointer, which has no ->* operator, so it is dereferenced
        // before the member pointer is applied.
        QToolButton *button = ((*page).*column.button)();
        ASSERT_EQ(button->parentWidget(), divider);
        ASSERT_TRUE(button->isVisible());

        // The button is moved to another parent, not built anew: the pointer taken above is used
        // through both clicks.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(column.area(*page)->isVisible());
        // getBool gives an optional, and an empty optional is not equal to false. The check
        // therefore fails if the click hid the column without writing the setting.
        EXPECT_EQ(kv().getBool(column.setting), false);
        EXPECT_EQ(button->parentWidget(), page->centerArea());
        EXPECT_TRUE(button->isVisible());
        // Losing the child widget is not enough; the divider must also stop reporting a button as
        // its own.
        EXPECT_EQ(divider->button(), nullptr);
        // The button's geometry is relative to the centre area once it is parented there, so
        // touching the left edge means x 0 and touching the right edge means equal right() values.
        const QRect centre = page->centerArea()->rect();
        if (column.atLeft)
            EXPECT_EQ(button->geometry().left(), 0);
        else
            EXPECT_EQ(button->geometry().right(), centre.right());

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(column.area(*page)->isVisible());
        EXPECT_EQ(kv().getBool(column.setting), true);
        EXPECT_EQ(button->parentWidget(), divider);
        EXPECT_TRUE(button->isVisible());
    }
    // Both columns have been hidden and shown again by now, so this catches widths that drift over
    // a round trip.
    const QList<int> sizes = page->splitter()->sizes();
    const double total = sizes[0] + sizes[1] + sizes[2];
    EXPECT_NEAR(sizes[0] / total, 0.21, 0.02) << "the columns come back at their weights";
    EXPECT_NEAR(sizes[2] / total, 0.14, 0.02);
}

// The divider's 1 px line runs along its middle and is left open where the button sits; the divider
// is still dragged, and the drag is remembered.
TEST_F(WritePageTest, DividerLineLeavesRoomForTheButtonAndStillDrags)
{
    auto page = openPage();
    WriteSplitHandle *divider = page->splitter()->divider(1);
    // The button is a child of the divider, so its geometry is already in the coordinates of the
    // image drawn below.
    const QRect gap = page->contentsToggle()->geometry();
    // The image starts fully transparent and render is given empty flags, which leaves out the
    // window background and the children. A pixel with alpha above 0 is therefore one that the
    // divider painted itself.
    QImage drawn(divider->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // The divider alone, without the button over it.
    divider->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    const int middle = divider->width() / 2;
    EXPECT_GT(qAlpha(drawn.pixel(middle, 0)), 0);
    // The pixels directly above and below the button must be painted: the gap is exactly as tall
    // as the button, with no margin.
    EXPECT_GT(qAlpha(drawn.pixel(middle, gap.top() - 1)), 0);
    EXPECT_GT(qAlpha(drawn.pixel(middle, gap.bottom() + 1)), 0);
    EXPECT_GT(qAlpha(drawn.pixel(middle, divider->height() - 1)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(middle, gap.center().y())), 0) << "open where the button sits";
    EXPECT_EQ(qAlpha(drawn.pixel(middle + 1, 0)), 0) << "one pixel wide";

    // Opening the quick-input strip lifts the button by 40, from 65 to 105 above the bottom, while
    // it still sits on the divider.
    page->vm()->showPanel(PanelName::quickInput);
    EXPECT_EQ(divider->rect().bottom() - page->contentsToggle()->geometry().bottom(), 105)
        << "the button stays above the strip";

    const int before = page->splitter()->sizes().at(0);
    // The grip is 10 pixels below the top, well away from the button near the bottom, so the drag
    // starts on the bare divider.
    const QPoint grip(middle, 10);
    QTest::mousePress(divider, Qt::LeftButton, {}, grip);
    QTest::mouseMove(divider, grip + QPoint(60, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, grip + QPoint(60, 0));
    const QList<int> sizes = page->splitter()->sizes();
    // The column must follow the mouse pixel for pixel: dragging 60 to the right widens it by
    // exactly 60.
    EXPECT_EQ(sizes.at(0), before + 60);
    const double total = sizes[0] + sizes[1] + sizes[2];
    // What is stored is the column's share of the total, not its width in pixels. A contents
    // column of 312 in a total of 1200 would be kept as 0.26.
    const std::optional<double> stored = kv().getDouble(WriteSettingKey::EditorSplitContents);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NEAR(*stored, sizes[0] / total, 0.001);
}

TEST_F(WritePageTest, CollapseButtonsHideAndBringBackTheColumns)
{
    auto page = openPage();
    // For these two panels showPanel works as a switch: called while the column is shown, it hides
    // it. This covers the view-model route, where the test above uses clicks alone.
    page->vm()->showPanel(PanelName::contents);
    EXPECT_FALSE(page->contentsArea()->isVisible());
    EXPECT_TRUE(page->contentsToggle()->isVisible());
    page->vm()->showPanel(PanelName::plugin);
    EXPECT_FALSE(page->pluginView()->isVisible());
    EXPECT_TRUE(page->pluginToggle()->isVisible());
    // Both buttons sit at the edges of the centre area, 65 above its bottom.
    const QRect centre = page->centerArea()->rect();
    // Positions are now relative to the centre area, since hiding the columns moved both buttons
    // there.
    EXPECT_EQ(page->contentsToggle()->geometry().left(), 0);
    EXPECT_EQ(page->pluginToggle()->geometry().right(), centre.right());
    EXPECT_EQ(centre.bottom() - page->contentsToggle()->geometry().bottom(), 65);

    page->vm()->showPanel(PanelName::quickInput);
    // The rectangle was read before the strip opened, so this also relies on the centre area
    // keeping its own height; just the button moves up.
    EXPECT_EQ(centre.bottom() - page->contentsToggle()->geometry().bottom(), 105);

    // The columns were hidden through the view model and come back by a click, so both routes have
    // to share one state.
    QTest::mouseClick(page->contentsToggle(), Qt::LeftButton);
    EXPECT_TRUE(page->contentsArea()->isVisible());
    EXPECT_EQ(kv().getBool(WriteSettingKey::EditorShowContents), true);
    QTest::mouseClick(page->pluginToggle(), Qt::LeftButton);
    EXPECT_TRUE(page->pluginView()->isVisible());
    EXPECT_EQ(kv().getBool(WriteSettingKey::EditorShowPlugin), true);
    EXPECT_EQ(page->contentsToggle()->parentWidget(), page->splitter()->divider(1)) << "back on the divider";
    EXPECT_EQ(page->pluginToggle()->parentWidget(), page->splitter()->divider(2));
}

TEST_F(WritePageTest, FindBarStartsEmptyAndClosesItself)
{
    auto page = openPage();
    // The bar is built on demand: there is none until the page searches, and the pointer is null
    // rather than a hidden widget.
    EXPECT_EQ(page->searchView(), nullptr);
    // Kept to prove two things: the editor gives up 48 pixels at its top for the bar, and it gets
    // its exact old place back when the bar goes.
    const QRect editorBefore = page->centerArea()->editorGeometry();
    QTest::keyClick(page->editor(), Qt::Key_F, Qt::ControlModifier);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(page->vm()->flags().searchMode);
    EXPECT_EQ(page->centerArea()->editorGeometry().top(), editorBefore.top() + 48)
        << "the editor moves below the bar";
    // A lone slash means that nothing has been searched yet. A search that finds nothing shows "0"
    // instead, as the find bar's search test checks.
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("/"));
    EXPECT_FALSE(bar->replaceButton()->isEnabled());
    EXPECT_FALSE(bar->replaceAllButton()->isEnabled());
    EXPECT_NE(page->editController()->createSearch(), nullptr);

    // A QPointer turns null when its object is deleted, which tells a destroyed bar from one that
    // is only hidden. The raw pointer must not be used after this step.
    QPointer<WriteSearchView> guard(bar);
    waitFor(page->vm()->hidePanel(PanelName::search));
    EXPECT_TRUE(guard.isNull()) << "the bar exists only while the page searches";
    EXPECT_EQ(page->centerArea()->editorGeometry(), editorBefore);
}

TEST_F(WritePageTest, FooterShowsTheSelectionCount)
{
    auto page = openPage();
    // The two counts are separated by two full-width spaces, which have to match exactly.
    EXPECT_EQ(page->footer()->wordsText(), QStringLiteral("全书：0字　　本章：0字"));
    // The count is set on the view model directly, so no text has to be selected. That is how 120
    // selected words can stand beside a chapter of 0.
    page->vm()->setSelectedWords(120);
    EXPECT_EQ(page->footer()->wordsText(), QStringLiteral("全书：0字　　本章：120/0字"));
    // The time moves on while the test runs, so just the length of the text is compared, 19
    // characters.
    EXPECT_EQ(page->footer()->clockText().size(), QStringLiteral("yyyy.MM.dd HH:mm:ss").size());
}

TEST_F(WritePageTest, SensitiveBadgeShowsWhileWordsAreMarked)
{
    auto page = openPage();
    EXPECT_FALSE(page->centerArea()->sensitiveBadge()->isVisible());
    // The number is given to the view model without any detection running, so the test covers just
    // the way from the count to the badge: a count above 0 shows it and 0 hides it.
    page->vm()->setSensitiveCount(2);
    EXPECT_TRUE(page->centerArea()->sensitiveBadge()->isVisible());
    EXPECT_EQ(page->centerArea()->sensitiveBadge()->text(), QStringLiteral("敏感词：2个"));
    page->vm()->setSensitiveCount(0);
    EXPECT_FALSE(page->centerArea()->sensitiveBadge()->isVisible());
}

TEST_F(WritePageTest, PluginTabsSwitchPagesAndWidths)
{
    auto page = openPage();
    WritePluginView *plugin = page->pluginView();
    ASSERT_EQ(plugin->tabButtons().size(), 2);
    // The label is broken by a newline to stand upright on its narrow tab, and the newline is part
    // of the text.
    EXPECT_EQ(plugin->tabButtons()[0]->text(), QStringLiteral("常\n用"));
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginGeneral"));
    QTest::mouseClick(plugin->tabButtons()[1], Qt::LeftButton);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginOutline"));
    // The sizes are read after the tab click. The panel opens at about 0.14 of the width, so 0.26
    // can come from the tab alone.
    const QList<int> sizes = page->splitter()->sizes();
    const double total = sizes[0] + sizes[1] + sizes[2];
    EXPECT_NEAR(sizes[2] / total, 0.26, 0.02) << "the outline tab widens the panel";
    // Live figures start with nothing typed.
    EXPECT_EQ(plugin->liveFiguresText(), QStringLiteral("0字|0 字/分|00 : 00|/|/"));
}

TEST_F(WritePageTest, WordRaceTabShowsAnEmptyPageAndBuildsNoOutline)
{
    auto page = openPage();
    WritePluginView *plugin = page->pluginView();
    // Starting the word race adds a third tab and selects it at once, without a click.
    plugin->vm()->onSpellingLifecycle(true, false);
    ASSERT_EQ(plugin->tabButtons().size(), 3);
    ASSERT_EQ(plugin->vm()->currentTab().id, WritePluginViewVm::spelling);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginEmpty"));
    // Pages are built when their tab is first shown. The outline page reads from the store, so
    // jumping straight to the third tab must not create it.
    EXPECT_EQ(plugin->findChild<OutlineHomeRoute *>(), nullptr) << "the outline tab was never shown";
    // From here the tabs are visited out of order, to check that the page shown follows the chosen
    // tab and not the order in which pages were built.
    QTest::mouseClick(plugin->tabButtons()[1], Qt::LeftButton);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginOutline"));
    QTest::mouseClick(plugin->tabButtons()[2], Qt::LeftButton);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginEmpty"));
    QTest::mouseClick(plugin->tabButtons()[0], Qt::LeftButton);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginGeneral"));
}

TEST_F(WritePageTest, ShowingThePluginPanelAgainStartsAtTheGeneralTab)
{
    auto page = openPage();
    WritePluginView *plugin = page->pluginView();
    QTest::mouseClick(plugin->tabButtons()[1], Qt::LeftButton);
    ASSERT_EQ(plugin->vm()->currentTab().id, WritePluginViewVm::outline);
    // The first call hides the panel and the second shows it. The outline tab chosen above must
    // not survive that round trip.
    page->vm()->showPanel(PanelName::plugin);
    ASSERT_FALSE(plugin->isVisible());
    page->vm()->showPanel(PanelName::plugin);
    ASSERT_TRUE(plugin->isVisible());
    EXPECT_EQ(plugin->vm()->currentTab().id, WritePluginViewVm::general);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginGeneral"));
}

TEST_F(WritePageTest, PluginToolsStandInTheirOrder)
{
    auto page = openPage();
    auto *general = page->pluginView()->currentPage();
    auto *grid = general->findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    QStringList names;
    for (int i = 0; i < grid->count(); ++i) {
        // Tools fill a grid of two columns row by row, so tool i sits at row i / 2, column i % 2.
        // Tool 5, the version history, is at row 2, column 1. A hole in the grid gives a null item
        // and stops the test.
        QLayoutItem *item = grid->itemAtPosition(i / 2, i % 2);
        ASSERT_NE(item, nullptr);
        names << item->widget()->toolTip();
    }
    EXPECT_EQ(names,
        QStringList({"导入文本", "导出章节", "章节预览", "详细信息", "一键排版", "历史版本", "敏感词检测",
            "全文搜索", "数据备份", "小黑屋"}));
}

// The chapter tools of the plug-in panel need an open chapter: with an outline open they fail before
// anything opens.
TEST_F(WritePageTest, PluginChapterToolsFailWithAnOutlineOpen)
{
    // The dialogs would open in this window, so it is also where the end of the test looks for
    // them.
    TestWindow window;
    // Records the kind of each toast next to its text, since the tools have to report a failure
    // and not just some message.
    QList<std::pair<QString, Toasts::Kind>> shown;
    // Ends the connection when it is destroyed. Locals go in reverse order, so it goes before the
    // list that the lambda writes to.
    QObject receiver;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &receiver,
        [&](const QString &text, Toasts::Kind kind, int) {
            shown.append({text, kind});
        });
    auto page = openPage();
    const std::int64_t outlineId
        = waitFor(outlineManager().createNewOutline(bookId, 1, QStringLiteral("主线"), QString(), 0)).id;
    WriteOutlineParam param;
    param.bookId = bookId;
    param.outlineId = outlineId;
    ASSERT_TRUE(waitFor(page->vm()->writerModel()->openOutline(param)));
    // The tools are tried only once the current session is an outline's. Otherwise the loop could
    // pass on a page with nothing open, which is a different case.
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<OutlineSession *>(page->vm()->writerModel()->sessionOpt()) != nullptr; }));
    for (const char *tool :
        {"PluginExportChapter", "PluginPreviewChapter", "PluginChapterInfo", "PluginGlobalSearch"}) {
        // Cleared for each tool, so that the count of one below belongs to this click.
        shown.clear();
        auto *button = page->pluginView()->findChild<QToolButton *>(QString::fromUtf8(tool));
        ASSERT_NE(button, nullptr) << tool;
        button->click();
        // The pause gives a second toast or a late dialog time to appear; without it the check for
        // exactly one toast could pass too early.
        settleEvents(50);
        ASSERT_EQ(shown.size(), 1) << tool;
        EXPECT_EQ(shown.first().first, QStringLiteral("请先打开章节")) << tool;
        EXPECT_EQ(shown.first().second, Toasts::Fail) << tool;
    }
    EXPECT_EQ(window.window->findChild<WriteChapterInfoDialog *>(), nullptr);
    EXPECT_EQ(window.window->findChild<ChapterExportDialog *>(), nullptr);
}

TEST_F(WritePageTest, InformationDialogsAndOutlinesAreReachedFromThePage)
{
    TestWindow window;
    // Eight characters with the space, seven without it, two of them Chinese. The mix keeps the
    // different counts in the dialog apart from each other.
    const QString text = QStringLiteral("Hello 你好");
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章 风起"), text);
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    // The unused pointer argument is there to carry the type: callers pass a null pointer cast to
    // the dialog's class, from which D is deduced.
    auto openDialog = [&]<typename D>(D *) {
        D *found = nullptr;
        waitUntil([&] {
            // A dismissed dialog may still be a child of the window for a while, so only one that
            // is open counts. The result is null if none opens in time, and the callers assert on
            // it.
            for (D *dialog : window.window->findChildren<D *>()) {
                if (dialog->isOpen())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    };

    page->footer()->findChild<QPushButton *>(QStringLiteral("WriteFooterWords"))->click();
    auto *words = openDialog(static_cast<WriteWordsInfoDialog *>(nullptr));
    ASSERT_NE(words, nullptr);
    // The figures are read after the dialog reports that it has started; before that they need not
    // be filled in.
    EXPECT_TRUE(waitUntil([&] { return words->isStarted(); }));
    EXPECT_EQ(words->valueTexts(), QStringList({"7", "8", "1", "2", "1"}));
    words->dismiss();

    page->pluginView()->findChild<QToolButton *>(QStringLiteral("PluginChapterInfo"))->click();
    auto *info = openDialog(static_cast<WriteChapterInfoDialog *>(nullptr));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->values().size(), 5);
    EXPECT_EQ(info->values().at(0)->text(), QStringLiteral("第一章 风起"));
    // The expected count comes from the same counter the program uses, so the dialog has to agree
    // with it and not with a number fixed here.
    EXPECT_EQ(info->values().at(1)->text(), QStringLiteral("%1字").arg(Writes::wordCount(text)));
    info->dismiss();

    // "数据备份" opens the data-backup panel at the right edge.
    page->pluginView()->findChild<QToolButton *>(QStringLiteral("PluginDataBackup"))->click();
    auto *backup = openDialog(static_cast<WriteDataBackupDialog *>(nullptr));
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->options().alignment, Qt::AlignRight | Qt::AlignVCenter);
    ASSERT_NE(backup->page(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return backup->page()->isStarted(); }));
    backup->dismiss();

    // The layout reads the chapters from the store: what the editor still holds is saved first.
    auto *area = page->findChild<EditorEditableText *>();
    ASSERT_NE(area, nullptr);
    // A click in the middle gives the text area the focus and a caret, so that the commits below
    // land in the chapter.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() / 2));
    // The pause follows the first character only. The second is committed right before the menu is
    // used, so finding both in the store shows that the menu entry saved the editor's text first.
    commit(area, QStringLiteral("甲"));
    settleEvents(50);
    commit(area, QStringLiteral("乙"));
    // The menu belongs to the caller, which is why it is deleted further down.
    QMenu *bookMenu = page->contentsView()->createBookMenu();
    const QList<QAction *> entries = bookMenu->actions();
    auto layout = std::find_if(entries.begin(), entries.end(),
        [](const QAction *entry) { return entry->text() == QStringLiteral("全书排版"); });
    ASSERT_NE(layout, entries.end());
    (*layout)->trigger();
    auto *composing = openDialog(static_cast<BookComposingDialog *>(nullptr));
    ASSERT_NE(composing, nullptr);
    EXPECT_EQ(composing->vm()->bookId(), bookId);
    // Read without polling: the save has to be finished by the time the dialog is open, not some
    // time later.
    EXPECT_TRUE(chapters.getChapter(chapterId)->content.contains(QStringLiteral("甲乙")))
        << chapters.getChapter(chapterId)->content.toStdString();
    composing->dismiss();
    delete bookMenu;

    QTest::mouseClick(page->pluginView()->tabButtons()[1], Qt::LeftButton);
    auto *outlines = qobject_cast<OutlineHomeRoute *>(page->pluginView()->currentPage());
    ASSERT_NE(outlines, nullptr);
    // The outline tab is a route of its own whose first page may arrive later than the click, so
    // its top page is polled.
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<OutlineHomePage *>(outlines->topPage()) != nullptr; }));
    EXPECT_EQ(qobject_cast<OutlineHomePage *>(outlines->topPage())->vm()->bookId(), bookId);
}

TEST_F(WritePageTest, HiddenTopBarLeavesOutTheChoosers)
{
    // Stored before the page opens, because what is checked is the header as it is first built.
    waitFor(WriteSetting::isDisplayTopBar(false));
    auto page = openPage();
    EXPECT_EQ(page->header()->choosers(), nullptr);
}

} // namespace

namespace {

TEST_F(WritePageTest, OpeningABookShowsItsChapterInTheEditor)
{
    const QString text = QStringLiteral("　　夜色如墨，长街尽头的灯火一盏接一盏熄灭。");
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章 风起"), text);
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    EXPECT_EQ(page->editController()->getContent(), text);
    EXPECT_EQ(page->editController()->getTitle(), QStringLiteral("第一章 风起"));
    // The bars show the book's and the chapter's words.
    const int words = Writes::wordCount(text);
    // The book has this one chapter, so both counts are equal. QString::arg replaces every
    // occurrence of the lowest marker, so one call fills both places.
    EXPECT_TRUE(waitUntil([&] {
        return page->footer()->wordsText() == QStringLiteral("全书：%1字　　本章：%1字").arg(words);
    })) << page->footer()->wordsText().toStdString();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

// While the author composes Chinese in the editor, the rectangle of the composition goes to the caret
// plug-in, which keeps the input method's windows there.
TEST_F(WritePageTest, TheComposedTextsPlaceReachesTheCaretPlugin)
{
    // Stands in for the native side of the channel: it records each call and answers true, so the
    // test can read which method was called and with which rectangle.
    struct Channel : MethodChannel
    {
        QString name() const override { return QStringLiteral("caretmend"); }
        // The arguments are taken by value, so they live in the coroutine's own frame and do not
        // depend on the caller's variables.
        QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override
        {
            calls << qMakePair(method, arguments.toMap());
            co_return true;
        }
        QList<QPair<QString, QVariantMap>> calls;
    } channel;
    AppServices::instance().caretChannel = &channel;
    // The services hold a bare pointer to a local object, so it is cleared on every way out of the
    // test. The page is declared later and is therefore destroyed before the guard runs.
    const auto unset = qScopeGuard([] { AppServices::instance().caretChannel = nullptr; });

    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    auto *area = page->findChild<EditorEditableText *>();
    ASSERT_NE(area, nullptr);
    page->activateWindow();
    area->setFocus();
    // The composition is sent once the text area has the focus, the state in which an author would
    // be composing.
    ASSERT_TRUE(waitUntil([&] { return area->hasFocus(); }));
    // Carries composing text and no commit, so the composition is still running when the rectangle
    // is reported.
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(area, &compose);
    ASSERT_TRUE(waitUntil([&] { return !channel.calls.isEmpty(); }));
    // Several calls may have come in; the last one is the rectangle in force.
    const auto &[method, rect] = channel.calls.last();
    EXPECT_EQ(method, QStringLiteral("setCompositionWindow"));
    // Exact coordinates depend on fonts and layout, so the test asks for a rectangle that is not
    // empty in either direction.
    EXPECT_LT(rect.value(QStringLiteral("left")).toInt(), rect.value(QStringLiteral("right")).toInt());
    EXPECT_LT(rect.value(QStringLiteral("top")).toInt(), rect.value(QStringLiteral("bottom")).toInt());
}

// Escape, as the keyboard delivers it with the editor holding the keys, leaves full screen; the
// window comes back maximised when it was. Locked in the write room, it stays.
TEST_F(WritePageTest, EscapeLeavesFullScreen)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    auto *area = page->findChild<EditorEditableText *>();
    ASSERT_NE(area, nullptr);
    page->activateWindow();
    area->setFocus();
    ASSERT_TRUE(waitUntil([&] { return area->hasFocus(); }));
    // Set before entering full screen, since that is the state the window has to remember and
    // return to.
    page->setWindowState(Qt::WindowMaximized);
    WriteFullscreen::enter(page.get());
    ASSERT_TRUE(page->isFullScreen());
    // Sent to the window's handle rather than to the editor, so Qt itself routes the key to
    // whatever holds the focus, as with a real keyboard.
    QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_TRUE(page->isMaximized());
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("开头。")) << "the key typed nothing";

    WriteFullscreen::enter(page.get());
    AppServices &services = AppServices::instance();
    // The hook belongs to the whole process, so the old one is copied and the guard puts it back
    // even if a check fails.
    const auto before = services.inRooming;
    services.inRooming = [] { return true; };
    const auto unlock = qScopeGuard([&] { services.inRooming = before; });
    QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(page->isFullScreen()) << "the write room holds the window";
}

TEST_F(WritePageTest, TypingSavesThroughTheSession)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    // Puts the caret behind the three characters already there, so the new text is appended.
    page->editController()->setSelection(3, 3);
    page->editController()->insertContent(QStringLiteral("他说：“走吧。”😀"));
    EXPECT_TRUE(waitUntil([&] {
        // The text mixes quotation marks, full-width punctuation and an emoji that takes two
        // UTF-16 units, and it has to come back from the store unchanged.
        return chapters.getChapterContent(chapterId) == QStringLiteral("开头。他说：“走吧。”😀");
    })) << chapters.getChapterContent(chapterId).value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return page->footer()->wordsText().contains(
            QStringLiteral("本章：%1字").arg(Writes::wordCount(QStringLiteral("开头。他说：“走吧。”😀"))));
    })) << page->footer()->wordsText().toStdString();
    EXPECT_TRUE(page->saveIndicator()->isVisibleTo(page.get())) << "the save state shows after typing";
}

// What a window paints from now to the end of its next frame (its next update request): a mark posted
// as that frame starts comes once it is out, before any frame asked for after it.
class NextFramePaints : public QObject
{
public:
    // Installed on the application object, the filter sees the events of every widget in this
    // thread before they are delivered, wherever in the page a widget sits.
    explicit NextFramePaints(QWidget *window)
        : _window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~NextFramePaints() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool drawn() const { return _drawn; }
    // Weak pointers, because a painted widget may be deleted before the list is read.
    const QList<QPointer<QWidget>> &painted() const { return _painted; }

protected:
    // Watches without swallowing: it returns false on every path, so painting goes on as usual.
    // Once the frame is out, or for objects that are not widgets, it does nothing; that test also
    // makes the cast below valid.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (_drawn || !watched->isWidgetType())
            return false;
        // The filter runs before the window handles the request, so the paints of this frame
        // follow and are still recorded. The framing flag lets the first request alone post the
        // mark.
        if (event->type() == QEvent::UpdateRequest && watched == _window && !_framing) {
            _framing = true;
            QMetaObject::invokeMethod(
                this, [this] { _drawn = true; }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Paint) {
            // Paints are recorded from construction on, not just inside the frame, so a repaint
            // made ahead of the frame is caught too.
            _painted << static_cast<QWidget *>(watched);
        }
        return false;
    }

private:
    QWidget *_window;
    bool _framing = false;
    bool _drawn = false;
    QList<QPointer<QWidget>> _painted;
};

// The frame a key is drawn in holds the editor alone (and what lies behind it); the footer's counts,
// the save state and the panel's figures follow in a frame of their own, at once.
TEST_F(WritePageTest, AKeysFrameRepaintsTheEditorAlone)
{
    const QString text = QStringLiteral("开头。");
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), text);
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    auto *field = page->findChild<EditorEditableText *>();
    ASSERT_NE(field, nullptr);
    page->activateWindow();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    page->editController()->setSelection(int(text.size()), int(text.size()));
    const auto counted = [&page](const QString &typed) {
        return page->footer()->wordsText().contains(
            QStringLiteral("本章：%1字").arg(Writes::wordCount(typed)));
    };
    const auto type = [field] {
        // A key press with no key code and just a text, which is enough for the editor to insert
        // the character.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("字"));
        QCoreApplication::sendEvent(field, &key);
    };
    // The first key of a chapter also wakes its undo buttons; the key after it is looked at, once the
    // first has been counted and stored.
    type();
    ASSERT_TRUE(waitUntil([&] { return counted(text + QStringLiteral("字")); }))
        << page->footer()->wordsText().toStdString();
    // Equal text in the store is not enough: a session may still be finishing its save, and the
    // change of the save state would then fall into the measured frame.
    ASSERT_TRUE(waitUntil([&] {
        const QList<ArticleSession *> sessions = page->vm()->writerModel()->sessions();
        return chapters.getChapterContent(chapterId) == text + QStringLiteral("字")
            && std::none_of(
                sessions.begin(), sessions.end(), [](auto *session) { return session->isSaving(); });
    }));
    // What is queued and what the page had left to draw go out first. From here to the key's frame only
    // posted events are delivered, no timer: a clock's tick cannot fall into the frame.
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::sendPostedEvents();
    // Paints at once and uses up the areas still marked for drawing. What the next frame paints is
    // then due to the key alone.
    page->repaint();

    // Created after the repaint above, whose paints would otherwise count as part of the key's
    // frame.
    NextFramePaints frame(page.get());
    type();
    // Ends as soon as the frame is out. The bound keeps a frame that never comes from hanging the
    // test; the assertion below then reports it.
    for (int pass = 0; pass < 10 && !frame.drawn(); ++pass)
        QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(frame.drawn());

    auto *editor = page->findChild<Editor *>();
    ASSERT_NE(editor, nullptr);
    QStringList others;
    // Guards against an empty result: with no paint recorded at all, the list of other widgets
    // would be empty too and the test would pass for nothing.
    bool fieldPainted = false;
    for (const QPointer<QWidget> &widget : frame.painted()) {
        if (!widget)
            continue;
        fieldPainted |= widget == field;
        // The editor and what it holds, and the widgets behind it.
        if (editor->isAncestorOf(widget) || widget == editor || widget->isAncestorOf(field))
            continue;
        // The class and object name go into the failure message, so it says which widget was drawn
        // too early.
        others << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#')
                + widget->objectName();
    }
    EXPECT_TRUE(fieldPainted) << "the key's frame drew the text";
    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char(' ')).toStdString();
    // The other half of the rule: the count leaves the key's frame but still has to arrive.
    EXPECT_TRUE(waitUntil([&] { return counted(text + QStringLiteral("字字")); }))
        << page->footer()->wordsText().toStdString();
}

// The last keystroke waits for the end of the save window; leaving the chapter inside that window
// still stores it.
TEST_F(WritePageTest, TheLastKeystrokeIsStoredWhenTheChapterCloses)
{
    // The ways out of a chapter that must not lose text. The last one differs in that the page is
    // already gone when the window asks for the remaining saves.
    enum class Leave { otherChapter, closeWindow, closePage, closePageThenWindow };
    const struct
    {
        const char *name;
        Leave leave;
    } cases[] = {
        {"switching to another chapter", Leave::otherChapter},
        {"closing the window", Leave::closeWindow},
        {"closing the page", Leave::closePage},
        {"closing the page, then the window at once", Leave::closePageThenWindow},
    };
    // Each case makes its own chapters and page, so nothing saved by one case can satisfy another.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
        const std::int64_t otherId = createChapter(QStringLiteral("别章"), QStringLiteral("别处。"));
        auto page = openPage(chapterId);
        ASSERT_TRUE(shows(*page, chapterId));
        page->editController()->setSelection(3, 3);
        page->editController()->insertContent(QStringLiteral("风"));
        // Waiting for the first character to be stored places the second one right after a save,
        // inside the save window, where it has to wait.
        ASSERT_TRUE(
            waitUntil([&] { return chapters.getChapterContent(chapterId) == QStringLiteral("开头。风"); }));
        page->editController()->insertContent(QStringLiteral("起"));
        // Taken before the page goes, because the open book may outlive its page while saves are
        // running. It is used at the end to see that the book is freed.
        QPointer<WriterModel> book(page->vm()->writerModel());
        switch (c.leave) {
        case Leave::otherChapter:
            ASSERT_TRUE(waitFor(page->vm()->openChapter(0, otherId)));
            break;
        case Leave::closePage:
            page.reset();
            break;
        case Leave::closeWindow:
        case Leave::closePageThenWindow:
            // The window waits for the page's saves, and for those of a page just closed.
            if (c.leave == Leave::closePageThenWindow)
                page.reset();
            // Runs what a closing window runs. The store is read right after it without polling:
            // the window may close at that point, so the text has to be there already.
            waitFor(WindowCloseCallbacks::runAll());
            EXPECT_EQ(chapters.getChapterContent(chapterId).value_or(QString()).toStdString(), "开头。风起");
            break;
        }
        EXPECT_TRUE(waitUntil([&] {
            return chapters.getChapterContent(chapterId) == QStringLiteral("开头。风起");
        })) << chapters.getChapterContent(chapterId).value_or(QStringLiteral("<none>")).toStdString();
        // Closes the page in the cases that left it open and does nothing where it was already
        // reset.
        page.reset();
        EXPECT_TRUE(waitUntil([&] { return book.isNull(); })) << "the open book goes once its saves end";
    }
}

// Committed text is added to what the field holds, so the two commits make 风起. That occurs twice
// in the chapter, because 风又起了 does not match. Searching the first character alone would give 4,
// so a count of 2 proves that the full text was searched.
TEST_F(WritePageTest, FindBarSearchesTheLastTypedTextAtTheEndOfItsWindow)
{
    const std::int64_t chapterId
        = createChapter(QStringLiteral("第一章"), QStringLiteral("风起了，风停了，风又起了，风起了"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    page->vm()->showPanel(PanelName::search);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    // Two edits inside one window: only the last is searched, when the window ends.
    commit(bar->findField(), QStringLiteral("风"));
    commit(bar->findField(), QStringLiteral("起"));
    EXPECT_TRUE(waitUntil([&] { return bar->vm()->count() == 2; }))
        << "count " << bar->vm()->count() << ": the last text was not searched";
    // Which match is focused first is left open; the label just has to agree with the view model
    // and show the total of 2.
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("%1/2").arg(bar->vm()->current()));
    EXPECT_TRUE(bar->replaceAllButton()->isEnabled());

    // The field now holds 风起云, which the chapter does not contain.
    commit(bar->findField(), QStringLiteral("云"));
    EXPECT_TRUE(waitUntil([&] { return bar->vm()->count() == 0; }));
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("0"));
    EXPECT_FALSE(bar->replaceButton()->isEnabled());
    EXPECT_FALSE(bar->replaceAllButton()->isEnabled());
}

TEST_F(WritePageTest, FindBarWithMatchesButNoneFocusedOffersOnlyReplaceAll)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("风起了，风停了"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    page->vm()->showPanel(PanelName::search);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    // The result is handed to the view model directly: position 0 of 2, a state with matches but
    // none focused. Replacing one match needs a focused one, while replacing them all does not.
    bar->vm()->onSearchInfo(false, true, 0, 2);
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("0/2"));
    EXPECT_FALSE(bar->replaceButton()->isEnabled());
    EXPECT_TRUE(bar->replaceAllButton()->isEnabled());
}

TEST_F(WritePageTest, ReplaceAllChangesTheChapter)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("风起了，风停了"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    page->vm()->showPanel(PanelName::search);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    commit(bar->findField(), QStringLiteral("风"));
    // The button is disabled until matches are known, so a click before the search has ended would
    // do nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->vm()->count() == 2; }));
    bar->replaceField()->setText(QStringLiteral("雨"));
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    // The editor changes at once, so it is read directly; the store follows with the next save and
    // is polled.
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("雨起了，雨停了"));
    EXPECT_TRUE(
        waitUntil([&] { return chapters.getChapterContent(chapterId) == QStringLiteral("雨起了，雨停了"); }));
}

TEST_F(WritePageTest, AChapterThatFailsToLoadLeavesThePageUsable)
{
    // No chapter has this id, as the test has not created one yet. The load fails after the page
    // has opened, so the page must survive it.
    auto page = openPage(987654);
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("章节不存在")); }))
        << toasts.join(QLatin1Char('|')).toStdString();
    // The page still opens the book's chapters.
    const std::int64_t chapterId = createChapter(QStringLiteral("第二章"), QStringLiteral("正文"));
    // A failed load must not leave the page stuck: the next chapter opens by the normal route, in
    // the same page.
    EXPECT_TRUE(waitFor(page->vm()->openChapter(0, chapterId)));
    EXPECT_TRUE(shows(*page, chapterId));
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("正文"));
}

TEST_F(WritePageTest, AThousandCharacterTitleIsCutAndSaved)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("正文"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    // Characters outside the basic plane, so that a cut could split a pair.
    QString title;
    // Each round adds 3 UTF-16 units, one for the character and two for the emoji, so the loop
    // stops after 334 rounds at 1002 units.
    while (title.size() < 1000)
        title += QStringLiteral("字😀");
    page->editController()->setTitle(title);
    const QString shown = page->editController()->getTitle();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.size(), 40);
    // The title must be shortened at its end and not otherwise altered: what is left is a prefix
    // of what was set.
    EXPECT_TRUE(title.startsWith(shown));
    EXPECT_FALSE(shown.back().isHighSurrogate()) << "a pair is never cut in half";
    // The store has to hold the same shortened title that the editor shows, not the long one that
    // was passed in.
    EXPECT_TRUE(waitUntil([&] { return chapters.getChapter(chapterId)->title == shown; }))
        << chapters.getChapter(chapterId)->title.toStdString();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("正文"));
}

TEST_F(WritePageTest, ANewChapterFromTheContentsTreeOpensInTheEditor)
{
    const std::int64_t first = createChapter(QStringLiteral("第1章 开端"), QStringLiteral("正文"));
    auto page = openPage(first);
    ASSERT_TRUE(shows(*page, first));
    ASSERT_NE(page->contentsView(), nullptr);
    waitFor(page->contentsView()->vm()->createChapterHere());
    // The session may be missing for a moment while the editor switches, hence the null check. The
    // id must be positive and differ from the first chapter's, so a session that merely stayed
    // open does not count.
    EXPECT_TRUE(waitUntil([&] {
        const EditSession *session = page->editController()->currentSession();
        return session && session->editId() != first && session->editId() > 0;
    }));
    const std::int64_t created = page->editController()->currentSession()->editId();
    // The title is chosen by the program, so the test compares the stored one with the shown one
    // and fixes no text of its own.
    EXPECT_EQ(chapters.getChapter(created)->title, page->editController()->getTitle());
    EXPECT_TRUE(page->editController()->getContent().isEmpty());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

// The contents tree's menus and its "新建卷" lead to the volume and chapter dialogs.
TEST_F(WritePageTest, ContentsMenusOpenTheVolumeAndChapterDialogs)
{
    TestWindow window; // where the dialogs open
    const std::int64_t chapterId = createChapter(QStringLiteral("第1章 开端"), QStringLiteral("正文"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    ChapterContentsView *contents = page->contentsView();
    // The tree's rows are loaded after the page opens, and the row searched for below exists only
    // then.
    ASSERT_TRUE(waitUntil([&] { return contents->listModel()->rowCount() > 0; }));
    // Takes over the menu, triggers the entry with the given text and deletes the menu on return.
    // It gives false when there is no such entry, so a renamed or missing entry fails the
    // assertion that wraps the call.
    const auto trigger = [](QMenu *menu, const QString &entry) {
        std::unique_ptr<QMenu> owned(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    // The list mixes row types, and the cast picks out the chapter rows. With one chapter in the
    // book, the row kept is that chapter's.
    int chapterRow = -1;
    for (int i = 0; i < contents->listModel()->rowCount(); ++i) {
        if (dynamic_cast<const ContentsChapterSortVo *>(contents->listModel()->row(i)))
            chapterRow = i;
    }
    ASSERT_GE(chapterRow, 0);

    // The page offers every screen of the chapter menu.
    std::unique_ptr<QMenu> rowMenu(contents->createRowMenu(chapterRow));
    // Separators have no text of their own to compare, so they are written as a dash; that way the
    // grouping is checked along with the order.
    QStringList rowEntries;
    for (QAction *action : rowMenu->actions())
        rowEntries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    ASSERT_EQ(rowEntries.size(), 11);
    // The first of the 11 entries is left out, and the 10 after it are compared with their
    // separators.
    EXPECT_EQ(rowEntries.mid(1),
        QStringList({"-", "本章后新建", "-", "重命名", "导出本章", "章节预览", "历史版本", "批量编辑", "-",
            "删除本章"}));
    rowMenu.reset();

    // "章节预览" opens the book's preview at this chapter.
    ASSERT_TRUE(trigger(contents->createRowMenu(chapterRow), QStringLiteral("章节预览")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator->currentName() == BookPreviewPage::route; }));
    // The route's arguments travel as a variant and are turned back into the typed data, to check
    // that both the book and the chapter were passed on.
    const auto preview = window.navigator->currentArguments().value<BookPreviewData>();
    EXPECT_EQ(preview.bookId, page->vm()->param().bookId);
    EXPECT_EQ(preview.chapterId, std::optional<std::int64_t>(chapterId));
    // Goes back to the first route, so the dialogs below open on the same screen as before; the
    // events processed next let the change finish.
    window.navigator->pop();
    QCoreApplication::processEvents();

    ASSERT_TRUE(trigger(contents->createRowMenu(chapterRow), QStringLiteral("导出本章")));
    auto *exporting = openDialogIn<ChapterExportDialog>(window.window);
    ASSERT_NE(exporting, nullptr);
    EXPECT_EQ(exporting->nameField()->text(), QStringLiteral("第1章 开端"));
    exporting->dismiss();

    ASSERT_TRUE(trigger(contents->createRowMenu(chapterRow), QStringLiteral("批量编辑")));
    auto *batch = openDialogIn<ChapterBatchDialog>(window.window);
    ASSERT_NE(batch, nullptr);
    // The dialog loads its chapters after it opens, so the preselected one is polled.
    EXPECT_TRUE(waitUntil([&] { return batch->selection().count() == 1; })) << "the chapter is chosen";
    batch->dismiss();

    ASSERT_TRUE(trigger(contents->createBookMenu(), QStringLiteral("章名格式")));
    auto *format = openDialogIn<ChapterNameFormatDialog>(window.window);
    ASSERT_NE(format, nullptr);
    format->dismiss();

    std::unique_ptr<QMenu> bookMenu(contents->createBookMenu());
    QStringList entries;
    for (QAction *action : bookMenu->actions())
        entries << action->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("导入章节")));
    EXPECT_TRUE(entries.contains(QStringLiteral("批量编辑")));

    contents->newVolumeButton()->click();
    auto *volume = openDialogIn<TextInputDialog>(window.window);
    ASSERT_NE(volume, nullptr);
    // The suggested name counts the book's volumes, and this test has created none, so it is the
    // first.
    EXPECT_EQ(volume->field()->text(), QStringLiteral("第1卷"));
    volume->dismiss();
    QCoreApplication::processEvents();
}

// The save indicator leads to the sync space while anything waits, uploads or failed; a synced
// chapter's indicator does nothing.
TEST_F(WritePageTest, TappingTheSaveIndicatorOpensTheSyncSpaceUnlessSynced)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    int opened = 0;
    // The hook belongs to the process and refers to a local counter, so it is cleared at the end
    // of the test. Keep to EXPECT in between: a failed ASSERT would return early and leave the
    // hook pointing at a dead variable.
    SyncIslandModel::hooks().gotoSyncCloud = [&opened] { ++opened; };
    const struct
    {
        const char *name;
        IndicateStatus status;
        int opens;
    } cases[] = {
        {"Synced", IndicateStatus::synced, 0},
        {"WaitingToSave", IndicateStatus::waitSave, 1},
        {"WaitingToUpload", IndicateStatus::waitSync, 1},
        {"Uploading", IndicateStatus::syncing, 1},
        {"UploadFailed", IndicateStatus::syncFailure, 1},
        {"SaveFailed", IndicateStatus::saveFailure, 1},
    };
    SaveSyncIndicator *indicator = page->saveIndicator();
    // Nothing has been typed in this test, so the indicator is shown by hand before it is clicked.
    indicator->show();
    for (const auto &c : cases) {
        // Reset for each status, so the count belongs to one click and a second opening would show
        // as 2.
        opened = 0;
        indicator->setStatus(c.status);
        QTest::mouseClick(indicator, Qt::LeftButton, {}, indicator->rect().center());
        EXPECT_EQ(opened, c.opens) << c.name;
    }
    EXPECT_FALSE(indicator->accessibleName().isEmpty());
    SyncIslandModel::hooks().gotoSyncCloud = nullptr;
}

struct GoneCase
{
    const char *name;
    // Each case brings its own way to remove the book as a function returning a task, so one test
    // body can await either.
    std::function<QCoro::Task<>(BookManager &, std::int64_t)> remove;
};

class BookGoneTable
    : public WritePageTest
    , public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(BookGoneTable, ThePageCloses)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("正文"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    bool gone = false;
    // The signal is what tells the surrounding program to leave the page, and it is what this test
    // checks. It is connected before the book is removed, so it cannot be missed.
    QObject::connect(page->vm(), &WritePageVm::bookGone, &context, [&gone] { gone = true; });
    waitFor(GetParam().remove(books, bookId));
    // The removal has finished by now, but the page may hear of it later through the event loop.
    EXPECT_TRUE(waitUntil([&] { return gone; }));
}

INSTANTIATE_TEST_SUITE_P(Books, BookGoneTable,
    ::testing::Values(GoneCase {"trashed", [](BookManager &b, std::int64_t id) { return b.trash({id}); }},
        GoneCase {"deleted", [](BookManager &b, std::int64_t id) { return b.remove({id}); }}),
    testkit::CaseName());

} // namespace

namespace {

// Holds back one of the page's loads until released.
class HeldLoadsTest : public WritePageTest
{
protected:
    // Blocks the worker's loop until released.
    void holdWorker()
    {
        // The worker's event dispatcher lives in the worker's thread, so a queued call on it runs
        // there and blocks the loop at the gate. The lambda holds its own share of the semaphore,
        // which therefore stays alive as long as the call.
        held = true;
        QObject *workerLoop = QAbstractEventDispatcher::instance(process->workerThread());
        QMetaObject::invokeMethod(
            workerLoop, [gate = gate] { gate->acquire(); }, Qt::QueuedConnection);
    }

    // Leaves the contents pool one thread and blocks it until released.
    void holdContentsReads() { holdPool(ChapterManager::contentsPool()); }
    // Blocks the pool that reads the chapter the editor opens until released.
    void holdChapterReads() { holdPool(ChapterManager::chapterPool()); }

    // Shrinks the pool to one thread and gives that thread a task waiting at the gate; what is
    // started afterwards queues behind it. Call this before the page opens, since reads already
    // running are not stopped. Use one hold at a time: there is one saved pool and release adds a
    // single permit.
    void holdPool(QThreadPool &pool)
    {
        held = true;
        heldPool = &pool;
        // The old size is kept so that release can put it back; the pools are shared beyond this
        // test.
        poolSize = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        pool.start([gate = gate] { gate->acquire(); });
    }

    // Opens the gate first and then widens the pool again, so the queued reads can run side by
    // side. After holdWorker there is no pool to restore.
    void release()
    {
        held = false;
        gate->release();
        if (heldPool) {
            heldPool->setMaxThreadCount(poolSize);
            heldPool = nullptr;
        }
    }

    void TearDown() override
    {
        // A failed ASSERT may have left a thread at the gate. It is let go before the base class
        // tears down, which would otherwise meet a blocked thread.
        if (held)
            release();
        WritePageTest::TearDown();
    }

    // Shared with the blocked tasks, so the semaphore outlives the fixture if a task is still
    // leaving it.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    bool held = false;
    QThreadPool *heldPool = nullptr;
    int poolSize = 0;
};

// The loads of an opening page finish in either order: the contents rows and the book's figures (read
// on the contents pool) and the chapter text (read on the chapter pool, after the page chose the
// chapter when it was given none). One side is held back until the other is on the page. The chapter
// sits far down the tree: once the rows are in, its row is marked and in view, and the book total
// counts the chapter's live words.
struct ArrivalCase
{
    const char *name;
    // Names the side that arrives first; the other side is the one held back.
    bool rowsFirst;
    // When set, the page is opened with -1 instead of a chapter id and has to look up the chapter
    // last written.
    bool pageChooses;
};

class ArrivalOrderTable
    : public HeldLoadsTest
    , public ::testing::WithParamInterface<ArrivalCase>
{
};

TEST_P(ArrivalOrderTable, ThePageShowsTheRowsAndTheChapterInView)
{
    const ArrivalCase &order = GetParam();
    VolumeManager volumes {&clock};
    std::int64_t chosen = 0;
    const QString text = QStringLiteral("　　雨停了，檐下还在滴水。“明天见。”😀");
    // Two volumes of 80 chapters put the chosen one, the 75th of the second volume, far below the
    // first screen. Its title number is (2 - 1) * 80 + 75 = 155.
    for (int v = 1; v <= 2; ++v) {
        const std::int64_t volumeId
            = waitFor(volumes.createVolume(bookId, QStringLiteral("第%1卷").arg(v))).id;
        for (int c = 1; c <= 80; ++c) {
            const bool isChosen = v == 2 && c == 75;
            const QString content = isChosen ? text : QString();
            // The length of the text is passed as the stored word count. For the chosen chapter
            // that is not its real count, which is used below to tell the stored figure from the
            // live one.
            const std::int64_t id
                = waitFor(chapters.createNewChapter(bookId, volumeId,
                              QStringLiteral("第%1章").arg((v - 1) * 80 + c), content, false, content.size()))
                      .id;
            if (isChosen)
                chosen = id;
        }
    }
    // Makes the page's own choice the same chapter that the other cases ask for, so all four cases
    // share their expectations.
    waitFor(books.modifyLastWriteChapter(bookId, chosen));

    // The hold has to be in place before the page is created, because opening it starts the loads.
    if (order.rowsFirst)
        holdChapterReads();
    else
        holdContentsReads();
    // Opened as the bookshelf opens a book (the page picks the chapter last written), or at a chapter.
    auto page = openPage(order.pageChooses ? -1 : chosen);
    const ContentsListModel *rows = page->contentsView()->listModel();
    if (order.rowsFirst) {
        ASSERT_TRUE(waitUntil([&] { return rows->rowCount() > 0; }));
        // Proves that the hold works: without this check, a text that had arrived early would make
        // the case test the wrong order.
        EXPECT_EQ(page->editController()->getSessionById(int(chosen)), nullptr) << "the text is held back";
    } else {
        ASSERT_TRUE(shows(*page, chosen));
        EXPECT_EQ(rows->rowCount(), 0) << "the rows are held back";
        EXPECT_FALSE(page->vm()->writerModel()->bookWordsKnown()) << "the book's figures are held back";
    }
    // From here both sides are free, and the checks below are the same for each order.
    release();
    ASSERT_TRUE(shows(*page, chosen));
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() > 0; }));
    EXPECT_EQ(page->editController()->getContent(), text);
    // The chapter's stored count (its length) gives way to its live count in the book total.
    const int words = Writes::wordCount(text);
    // If both counts were equal, the footer check below could not tell the live count from the
    // stored one.
    ASSERT_NE(words, text.size());
    // The other 159 chapters are empty, so the book total equals this chapter's live count.
    EXPECT_TRUE(waitUntil([&] {
        return page->footer()->wordsText() == QStringLiteral("全书：%1字　　本章：%1字").arg(words);
    })) << page->footer()->wordsText().toStdString();

    // Only the chosen chapter's volume is open and its row is marked.
    ContentsChapterModel *contents = page->contentsView()->vm()->contents();
    // Two rows come before the second volume's chapters, and 74 chapters come before the 75th, so
    // its row is 76, counted from 0.
    const int expected = 1 + 1 + 74;
    ASSERT_TRUE(waitUntil([&] { return contents->writingIndex().value_or(-1) == expected; }))
        << contents->writingIndex().value_or(-1);
    // The sum is 84. With the first volume open as well there would be at least 80 more rows, so
    // the count shows that it stays closed.
    EXPECT_EQ(rows->rowCount(), 1 + 1 + 80 + 1 + 1) << "both volumes, the second one's chapters and add rows";
    QList<std::int64_t> marked;
    // Walks the whole list instead of looking at the expected row alone, so a second marked row
    // would be found.
    for (int i = 0; i < rows->rowCount(); ++i) {
        if (const auto *row = dynamic_cast<const ContentsChapterVo *>(rows->row(i)); row && row->opened)
            marked << row->id;
    }
    EXPECT_EQ(marked, QList<std::int64_t>({chosen}));

    // The row is placed in view once the list is laid out.
    ContentsListView *list = page->contentsView()->list();
    // visualRect is relative to the viewport, so the row is fully in view when its top is not
    // negative and its last pixel row lies inside the height. An invalid rectangle means that the
    // row is not laid out.
    const auto inView = [list, rows, expected] {
        const QRect rect = list->visualRect(rows->index(expected, 0));
        return rect.isValid() && rect.top() >= 0 && rect.bottom() < list->viewport()->height();
    };
    EXPECT_TRUE(waitUntil(inView)) << "row " << expected << " at "
                                   << list->visualRect(rows->index(expected, 0)).y() << " of a viewport "
                                   << list->viewport()->height() << " high";
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Orders, ArrivalOrderTable,
    ::testing::Values(ArrivalCase {"RowsBeforeTextPageChooses", true, true},
        ArrivalCase {"RowsBeforeTextGiven", true, false},
        ArrivalCase {"TextBeforeRowsPageChooses", false, true},
        ArrivalCase {"TextBeforeRowsGiven", false, false}),
    testkit::CaseName());

} // namespace

namespace {

// A page opened without a chapter reads which one to show off the UI thread. An author who opens a
// chapter, or makes one from the contents tree, before that choice comes back keeps it: the choice
// is dropped (it opens no extra tab), the author's chapter stays in the editor and marked in the
// tree. Without a click the page shows the chapter last written, and so it does when the chapter the
// author asked for cannot be made (its volume was removed meanwhile).
enum class AuthorAction { none, opensChapter, createsChapter, createFails };

struct ChoiceCase
{
    const char *name;
    // Decides what the test does between creating the page and letting the event loop run.
    AuthorAction action;
    // The failure toast shown; none: no toast.
    const char *toast = nullptr;
};

class ChoiceTable
    : public HeldLoadsTest
    , public ::testing::WithParamInterface<ChoiceCase>
{
protected:
    // The choice read on the shared pool is done and its result, which the read posted to this
    // thread, is delivered: the page has taken it (opened, kept or dropped it).
    static void choiceCameBack()
    {
        // Waits until the shared pool is idle, up to 60 seconds. An ASSERT in a helper leaves just
        // the helper, so the test goes on and its own checks report the failure.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        // Delivers the posted result directly, without waiting for the event loop to come round.
        QCoreApplication::sendPostedEvents();
    }
};

TEST_P(ChoiceTable, TheEditorAndTheTreeShowOneChapter)
{
    const ChoiceCase &choice = GetParam();
    const std::int64_t last
        = createChapter(QStringLiteral("第一章 旧事"), QStringLiteral("　　上回写到这里。"));
    const std::int64_t clicked
        = createChapter(QStringLiteral("第二章 新篇"), QStringLiteral("　　作者点开的这一章😀"));
    // Makes the page's choice differ from the chapter the author clicks, so the chapter in the
    // editor tells which of the two won.
    waitFor(books.modifyLastWriteChapter(bookId, last));

    // The new chapter is made on the worker: held there, the page's choice comes back while the
    // author's chapter is still being made and is not open yet. The choice itself is read on the
    // shared pool, held until the author has asked for the chapter.
    auto choiceGate = std::make_shared<QSemaphore>();
    QThreadPool &shared = *QThreadPool::globalInstance();
    // Remembered because the shared pool serves the whole process and is narrowed to one thread
    // below.
    const int sharedSize = shared.maxThreadCount();
    // A failed assertion must not leave a pool thread blocked.
    const std::shared_ptr<void> unblock(nullptr, [choiceGate](void *) { choiceGate->release(); });
    const bool creates
        = choice.action == AuthorAction::createsChapter || choice.action == AuthorAction::createFails;
    if (creates) {
        // Two holds at once: the worker, which would make the chapter, and the shared pool, which
        // would read the choice. Each has its own gate, so they can be let go one after the other.
        holdWorker();
        shared.setMaxThreadCount(1);
        shared.start([choiceGate] { choiceGate->acquire(); });
    }
    // Every chapter the page put in the editor, in order (outlives the page).
    QList<std::int64_t> shown;
    WriteChapterParam param;
    param.bookId = bookId;
    param.chapterId = -1;
    // Built by hand instead of with openPage, so that the author's action can be placed before the
    // event loop has run.
    std::unique_ptr<WritePage, ClosePage> page(new WritePage(param));
    page->resize(1200, 800);
    page->start();
    WriterModel *model = page->vm()->writerModel();
    // Connected before the event loop runs, so the first chapter put in the editor is recorded as
    // well.
    QObject::connect(model, &WriterModel::pageChanged, &context, [&shown, model] {
        const std::int64_t id = model->editId();
        // The signal can come more than once for a chapter, so an id is noted the first time.
        // Values of 0 and below stand for no chapter.
        if (id > 0 && !shown.contains(id))
            shown << id;
    });
    page->show();
    // The choice comes back through the event loop, so a click made now comes first.
    std::optional<QCoro::Task<bool>> clicking;
    // The tasks begin to run when they are called and are kept here, so that they can be awaited
    // later, after the choice has come back.
    std::optional<QCoro::Task<>> creating;
    if (choice.action == AuthorAction::opensChapter)
        clicking.emplace(page->vm()->openChapter(0, clicked));
    if (creates) {
        ASSERT_NE(page->contentsView(), nullptr);
        // No volume has this id, so the worker refuses to make the chapter, which is the same as a
        // volume removed in the meantime.
        const std::int64_t missingVolume = 987654;
        creating.emplace(page->contentsView()->vm()->createChapter(
            choice.action == AuthorAction::createFails ? missingVolume : 0));
        // The author has asked by now, so the choice may be read. The worker is still held, so the
        // answer comes while the chapter does not exist yet.
        choiceGate->release();
        shared.setMaxThreadCount(sharedSize);
    }
    ASSERT_TRUE(waitUntil([&] { return page->isReady(); }));
    // True only in the two creating cases, the ones that held the worker.
    if (held) {
        // The choice comes back while the author's chapter is still being made.
        choiceCameBack();
        // Lets the worker make the chapter, or fail to, now that the page has already dealt with
        // its choice.
        release();
    }
    if (clicking) {
        EXPECT_TRUE(waitFor(std::move(*clicking)));
    }
    if (creating)
        waitFor(std::move(*creating));
    // In the cases without a hold this is where the choice is known to have come back. A late
    // choice that replaced the author's chapter would show in the checks below.
    choiceCameBack();
    // Stays in force when the author does nothing and when making the chapter fails: the page then
    // falls back to the chapter last written.
    std::int64_t expected = last;
    if (choice.action == AuthorAction::opensChapter)
        expected = clicked;
    // The new chapter's id is not returned to the test, so it is found by elimination: of the
    // three chapters listed, it is the one that is neither of the two made above.
    if (choice.action == AuthorAction::createsChapter) {
        const QList<std::shared_ptr<ContentsChapterVo>> listed = chapters.getContentsChapterVos(bookId);
        ASSERT_EQ(listed.size(), 3) << "one chapter was made";
        for (const std::shared_ptr<ContentsChapterVo> &chapter : listed) {
            if (chapter->id != last && chapter->id != clicked)
                expected = chapter->id;
        }
    }
    ASSERT_TRUE(shows(*page, expected));
    // Checked in the creating cases, where the gates fix the order. It rules out a wrong chapter
    // that appears briefly before the right one.
    if (creates) {
        EXPECT_EQ(shown, QList<std::int64_t>({expected})) << "one chapter went into the editor";
    }
    ASSERT_TRUE(waitUntil([&] { return model->editId() == expected; })) << model->editId();
    EXPECT_EQ(page->editController()->currentSession()->editId(), expected);
    EXPECT_EQ(page->editController()->getContent(), chapters.getChapterContent(expected).value_or(QString()));
    if (choice.action == AuthorAction::opensChapter || choice.action == AuthorAction::createsChapter) {
        EXPECT_EQ(page->editController()->getSessionById(int(last)), nullptr) << "the choice opened no tab";
    }
    EXPECT_EQ(page->editController()->sessions().size(), 1) << "one tab";

    const ContentsListModel *rows = page->contentsView()->listModel();
    // Collects the marked rows anew at each call, since the tree may be reloaded while the test
    // waits.
    const auto marked = [rows] {
        QList<std::int64_t> ids;
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (const auto *row = dynamic_cast<const ContentsChapterVo *>(rows->row(i)); row && row->opened)
                ids << row->id;
        }
        return ids;
    };
    // Compares the whole list, so that a row still marked from the page's own choice would fail
    // the test just as a missing mark would.
    EXPECT_TRUE(waitUntil([&] { return marked() == QList<std::int64_t>({expected}); })) << marked().size();
    const QStringList expectedToasts
        = choice.toast ? QStringList {QString::fromUtf8(choice.toast)} : QStringList();
    // The complete list is compared, so a missing failure message and an unexpected extra one both
    // fail.
    EXPECT_EQ(toasts, expectedToasts) << toasts.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clicks, ChoiceTable,
    ::testing::Values(ChoiceCase {"AuthorOpensFirst", AuthorAction::opensChapter},
        ChoiceCase {"AuthorCreatesFirst", AuthorAction::createsChapter},
        ChoiceCase {"AuthorCreateFails", AuthorAction::createFails, "分卷不存在或已被删除"},
        ChoiceCase {"PageChooses", AuthorAction::none}),
    testkit::CaseName());

} // namespace

namespace {

struct PhraseCase
{
    const char *name;
    const char *phrase;
    // Empty: the phrase is added.
    const char *refusal;
};

class QuickInputRuleTable : public ::testing::TestWithParam<PhraseCase>
{
};

TEST_P(QuickInputRuleTable, RefusesWhatCannotBeStored)
{
    const PhraseCase &c = GetParam();
    // The rule gives no value for a phrase that may be added and a message otherwise. No value is
    // turned into an empty string, which is how the table writes an accepted phrase.
    const std::optional<QString> refused = QuickInputRule::refusal(
        QString::fromUtf8(c.phrase), {QStringLiteral("他说"), QStringLiteral("“”")});
    EXPECT_EQ(refused.value_or(QString()), QString::fromUtf8(c.refusal));
}

// The semicolon is refused wherever it stands in a phrase, but just the ASCII one: its full-width
// form is ordinary Chinese punctuation and passes.
INSTANTIATE_TEST_SUITE_P(Phrases, QuickInputRuleTable,
    ::testing::Values(PhraseCase {"new phrase", "她笑了", ""},
        PhraseCase {"semicolon", "甲;乙", "不能包含字符';'"},
        PhraseCase {"existing phrase", "他说", "已存在同名项"}, PhraseCase {"quotes", "“”", "已存在同名项"},
        PhraseCase {"full width semicolon is fine", "甲；乙", ""},
        PhraseCase {"empty phrase", "", "请输入快捷输入内容"}),
    testkit::CaseName());

TEST_F(WritePageTest, QuickInputStripAddsPhrasesAndTheNumberKeysTypeThem)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    page->vm()->showPanel(PanelName::quickInput);
    ASSERT_NE(page->quickInputStrip(), nullptr);
    EXPECT_EQ(page->quickInputStrip()->hintText(), QStringLiteral("点击右侧加号添加快捷输入"));
    EXPECT_TRUE(page->quickInputStrip()->phraseButtons().isEmpty());

    EXPECT_TRUE(waitFor(page->vm()->createQuickInput(QStringLiteral("他说："))));
    // The strip shows the phrase as soon as the call is done, while the store is polled two lines
    // further down.
    ASSERT_EQ(page->quickInputStrip()->phraseButtons().size(), 1);
    EXPECT_EQ(page->quickInputStrip()->phraseButtons()[0]->text(), QStringLiteral("他说："));
    EXPECT_TRUE(
        waitUntil([&] { return books.getQuickInputs(bookId) == QStringList {QStringLiteral("他说：")}; }));

    // A phrase that exists already is refused with false and a message, and the strip keeps its
    // single button.
    EXPECT_FALSE(waitFor(page->vm()->createQuickInput(QStringLiteral("他说："))));
    EXPECT_TRUE(toasts.contains(QStringLiteral("已存在同名项")));
    EXPECT_EQ(page->quickInputStrip()->phraseButtons().size(), 1);

    // Caret behind the two characters of the chapter. The key and then the click insert there, and
    // the second phrase follows the first because the caret moves along with the inserted text.
    page->editController()->setSelection(2, 2);
    QTest::keyClick(page->editor(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("开头他说："));
    QTest::mouseClick(page->quickInputStrip()->phraseButtons()[0], Qt::LeftButton);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("开头他说：他说："));

    waitFor(page->vm()->hidePanel(PanelName::quickInput));
    // Hiding removes the strip, as with the find bar: the page gives null and keeps no hidden
    // widget.
    EXPECT_EQ(page->quickInputStrip(), nullptr);
}

// "导出备份" of the cannot-sync dialog exports the chapter it speaks of.
TEST_F(WritePageTest, TheCannotSyncDialogsBackupExportsTheChapter)
{
    TestWindow window; // where the dialogs open
    const std::int64_t chapterId = createChapter(QStringLiteral("第1章 开端"), QStringLiteral("正文"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    WriterModel *model = page->vm()->writerModel();
    QStringList asked;
    // Replaces the question to the user and records what was asked. The lambda is stored in the
    // model, which keeps its capture alive while the coroutine runs. Answering false stands for
    // the cancel button, which carries the export label here.
    model->confirm = [&asked](QString title, QString, QString cancel, QString) -> QCoro::Task<bool> {
        asked << title + QLatin1Char('|') + cancel;
        co_return false; // "导出备份"
    };
    waitFor(model->showCannotSync(model->sessionOpt(), chapterId, QStringLiteral("无法同步")));
    EXPECT_EQ(asked, QStringList {QStringLiteral("内容无法同步|导出备份")});
    auto *exporting = openDialogIn<ChapterExportDialog>(window.window);
    ASSERT_NE(exporting, nullptr);
    // The name in the export dialog shows that the chapter id was passed on, not just that some
    // dialog opened.
    EXPECT_EQ(exporting->nameField()->text(), QStringLiteral("第1章 开端"));
    exporting->dismiss();
}

TEST_F(WritePageTest, NumberKeysReachTheFirstTenPhrasesWithZeroForTheTenth)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QString());
    QStringList phrases;
    // One phrase more than there are number keys, so the table has an entry that no key reaches.
    for (int i = 1; i <= 11; ++i)
        phrases << QStringLiteral("词%1").arg(i);
    waitFor(books.modifyQuickInput(bookId, phrases));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    // The phrases are loaded after the page opens, and a key pressed before that would type
    // nothing; the short settling lets the page take them in.
    ASSERT_TRUE(waitUntil([&] { return page->vm()->quickInputs().size() == 11; }));
    settleEvents(50);
    page->editController()->setSelection(0, 0);
    QTest::keyClick(page->editor(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("词9"));
    // Key 0 counts as ten and not as nought: after 词9 it adds 词10.
    QTest::keyClick(page->editor(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("词9词10"))
        << "0 reaches the tenth phrase";
    // The keypad sends the same digits with an extra modifier, which would not match a shortcut
    // made for the top row alone.
    QTest::keyClick(page->editor(), Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("词9词10词1"));
    QTest::keyClick(page->editor(), Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("词9词10词1词10"));
    // The eleventh phrase has no key of its own.
    EXPECT_EQ(page->findChildren<QShortcut *>(QStringLiteral("quickInput10")).size(), 0);
}

} // namespace

namespace {

TEST_F(WritePageTest, HeaderChoosersStoreTheirSettings)
{
    auto page = openPage();
    ASSERT_NE(page->header()->choosers(), nullptr);
    auto *fontSize = page->header()->choosers()->findChild<WriteSelectBox *>(QStringLiteral("WriteFontSize"));
    auto *letterSpace
        = page->header()->choosers()->findChild<WriteSelectBox *>(QStringLiteral("WriteLetterSpace"));
    auto *lineSpace
        = page->header()->choosers()->findChild<WriteSelectBox *>(QStringLiteral("WriteLineSpace"));
    // One assertion covers the three choosers, which are looked up by object name and used without
    // further checks.
    ASSERT_TRUE(fontSize && letterSpace && lineSpace);
    // The size the text is drawn in (9 pixels and the stored value), not the stored value.
    EXPECT_EQ(fontSize->label(), QStringLiteral("16"));
    // Choosing works with the stored value: 12 is stored and 9 + 12 = 21 is shown.
    fontSize->choose(12);
    EXPECT_EQ(fontSize->label(), QStringLiteral("21"));
    EXPECT_EQ(WriteSetting::editFontSize(), 12);
    letterSpace->choose(3);
    EXPECT_EQ(letterSpace->label(), QStringLiteral("字距：3"));
    EXPECT_EQ(WriteSetting::letterSpace(), 3);
    // The line spacing is stored as a factor, and the label shows the same number with its unit.
    lineSpace->choose(1.75);
    EXPECT_EQ(lineSpace->label(), QStringLiteral("1.75倍行距"));
    EXPECT_DOUBLE_EQ(WriteSetting::lineSpace(), 1.75);
}

} // namespace

namespace {

// The first menu the box opened, once its options were read.
QMenu *openedFontMenu(WriteSelectBox *box)
{
    QMenu *menu = nullptr;
    box->click();
    // The options are read after the click, so the menu appears some time later. Null comes back
    // if it never does, and the caller asserts on that. The menu is a child of the box, so the
    // caller must not delete it.
    waitUntil([&] {
        menu = box->findChild<QMenu *>();
        return menu != nullptr;
    });
    return menu;
}

TEST_F(WritePageTest, WriteFontChooserListsTheFontsAndTheEditorTakesTheChoice)
{
    const struct
    {
        const char *name;
        // Whether the writing font has a setting of its own or follows the app's font; choosing a
        // font means something different in the two cases.
        bool ownWriteFont;
    } cases[] = {{"ownWriteFont", true}, {"followsAppFont", false}};
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppFontManager fonts;
        // Both cases start from the system font, so the same label and the same marked entry are
        // expected, whichever setting they come from.
        fonts.useAppFont(FontInfo::systemDefault());
        if (c.ownWriteFont)
            waitFor(fonts.useWriteFont(FontInfo::systemDefault()));
        else
            waitFor(fonts.writeFontFollowAppFont());
        auto page = openPage(chapterId);
        ASSERT_TRUE(shows(*page, chapterId));
        auto *box = page->header()->choosers()->findChild<WriteSelectBox *>(QStringLiteral("WriteFont"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->width(), 92);
        EXPECT_EQ(box->label(), QStringLiteral("默认字体"));

        QMenu *menu = openedFontMenu(box);
        ASSERT_NE(menu, nullptr);
        const QList<QAction *> entries = menu->actions();
        ASSERT_GE(entries.size(), 2);
        EXPECT_EQ(entries.at(0)->text(), QStringLiteral("默认字体"));
        EXPECT_EQ(entries.at(1)->text(), QStringLiteral("霞鹜文楷"));
        EXPECT_TRUE(entries.at(0)->isChecked()) << "the write font is marked";
        EXPECT_FALSE(entries.at(1)->isChecked());

        // The menu is triggered directly and then closed by hand, as no real click does it.
        entries.at(1)->trigger();
        menu->close();
        // Following the app font rebuilds the chooser row: the chooser shown now carries the choice.
        box = page->header()->choosers()->findChild<WriteSelectBox *>(QStringLiteral("WriteFont"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->label(), QStringLiteral("霞鹜文楷"));
        // Choosing a font must not change whether the writing font follows the app's.
        EXPECT_EQ(fonts.isWriteFontFollowAppFont(), !c.ownWriteFont);
        EXPECT_EQ(fonts.getWriteFont(), FontInfo::appSelf());
        // With a font of its own, just the writing font changes. When it follows, the choice is
        // applied to the app font, and the writing font changes with it.
        EXPECT_EQ(fonts.getAppFont(), c.ownWriteFont ? FontInfo::systemDefault() : FontInfo::appSelf());
        const QString family = loadWriteFontFamily().value_or(QString());
        // The check goes down to the field that draws the text, since a right label alone would
        // not show that the editor uses the font.
        EXPECT_TRUE(waitUntil([&] {
            return page->editController()->inputOpt()->contentField()->textFont().family() == family;
        })) << page->editController()->inputOpt()->contentField()->textFont().family().toStdString();
    }
    // Sets the app font once more at the end, because the cases above have changed it beyond the
    // page they used.
    AppFontManager().useAppFont(FontInfo::appSelf());
}

} // namespace

namespace {

TEST_F(WritePageTest, GuideTipShowsUntilDismissedOnce)
{
    {
        // The inner block closes the first page before the second one opens, so the second has to
        // learn of the dismissal from the store.
        auto page = openPage();
        auto *tip = qobject_cast<WriteGuideTip *>(page->centerArea()->guideTip());
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text(),
            QStringLiteral("新增“全屏显示”、“上一章”、“下一章”和“复制标题和正文”，请至工作区添加使用"));
        EXPECT_EQ(tip->dismissButton()->text(), QStringLiteral("知道了"));
        // Centred over the footer, 16 pixels above it.
        const QRect area = page->centerArea()->rect();
        EXPECT_EQ(tip->width(), WriteGuideTip::tipWidth);
        EXPECT_NEAR(tip->geometry().center().x(), area.center().x(), 1);
        // Adding 1 to bottom() gives the edge just below the tip, which can then be compared with
        // heights. The distance from there to the footer's top is 16.
        EXPECT_EQ(tip->geometry().bottom() + 1, area.height() - WriteCenterArea::footerHeight - 16);
        // Showing the tip must not count as dismissing it: the key is written by the button alone.
        EXPECT_FALSE(kv().containsKey(QStringLiteral("GuideVersion106")));

        tip->dismissButton()->press();
        EXPECT_TRUE(waitUntil([&] { return page->centerArea()->guideTip() == nullptr; }));
        EXPECT_EQ(kv().getBool(QStringLiteral("GuideVersion106")), std::optional<bool>(true));
    }
    auto again = openPage();
    EXPECT_EQ(again->centerArea()->guideTip(), nullptr) << "a dismissed tip stays away";
}

// Each tap on the badge takes the caret to the end of the marked word at or after it, from the
// last one round to the first.
TEST_F(WritePageTest, TappingTheSensitiveBadgeVisitsAMarkedWord)
{
    // Stored before the page opens, so that the words are marked as soon as the chapter is loaded.
    waitFor(WriteSetting::autoDetectSensitive(true));
    const QString text = QStringLiteral("他赌博，又赌博。");
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), text);
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    ASSERT_TRUE(waitUntil([&] { return page->vm()->sensitiveCount() == std::optional<int>(2); }));
    WriteSensitiveBadge *badge = page->centerArea()->sensitiveBadge();
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("敏感词：2个"));
    EditorEditableTextState *field = page->editController()->magicController();
    // The positions are taken from the field's own text, because that is what its selection counts
    // in. For the bare text they would be 1 and 5.
    const int first = int(field->value().text.indexOf(QStringLiteral("赌博")));
    const int second = int(field->value().text.lastIndexOf(QStringLiteral("赌博")));
    ASSERT_LT(first, second);
    // With words at 1 and 5 in a text of 8 characters, the carets 0, 4, 6 and 8 would lead to 3,
    // 7, 7 and 3. The last case wraps round, and the third shows that a word the caret stands in
    // still counts.
    const struct
    {
        const char *name;
        int caret;
        int visited;
    } cases[] = {
        {"beforeTheFirst", 0, first + 2},
        {"betweenTheTwo", first + 3, second + 2},
        {"insideTheSecond", second + 1, second + 2},
        {"afterTheLast", int(field->value().text.size()), first + 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        page->editController()->setSelection(c.caret, c.caret);
        QTest::mouseClick(badge, Qt::LeftButton);
        // Start and end of the selection are equal: the tap moves the caret and selects nothing,
        // so typing on would not replace the word.
        EXPECT_EQ(field->value().selection.base, c.visited);
        EXPECT_EQ(field->value().selection.extent, c.visited);
    }
    // The badge must not take the keyboard focus, or the author could not go on typing after a
    // tap.
    EXPECT_FALSE(badge->hasFocus());
}

} // namespace
