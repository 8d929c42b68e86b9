#include "module/write/write_setting.h"
#include "page/home/write/write_center_area.h"
#include "page/home/write/write_footer_bar.h"
#include "page/home/write/write_header_bar.h"
#include "page/home/write/write_page.h"
#include "page/home/write/write_plugin_view.h"
#include "page/home/write/write_search_view.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

class WritePageTest : public ServicesTest
{
protected:
    std::unique_ptr<WritePage> openPage(int width = 1200)
    {
        auto page = std::make_unique<WritePage>();
        page->resize(width, 800);
        page->start();
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->isReady(); }));
        return page;
    }
};

TEST_F(WritePageTest, ColumnsFollowTheStoredWeights)
{
    auto page = openPage();
    const QList<int> sizes = page->splitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    const double total = sizes[0] + sizes[1] + sizes[2];
    EXPECT_NEAR(sizes[0] / total, 0.21, 0.02);
    EXPECT_NEAR(sizes[2] / total, 0.14, 0.02);
    EXPECT_TRUE(page->contentsArea()->isVisible());
    EXPECT_TRUE(page->pluginView()->isVisible());
    EXPECT_FALSE(page->contentsToggle()->isVisible()) << "a shown column needs no button in the centre";
}

TEST_F(WritePageTest, CollapseButtonsHideAndBringBackTheColumns)
{
    auto page = openPage();
    page->vm()->showPanel(PanelName::contents);
    EXPECT_FALSE(page->contentsArea()->isVisible());
    EXPECT_TRUE(page->contentsToggle()->isVisible());
    page->vm()->showPanel(PanelName::plugin);
    EXPECT_FALSE(page->pluginView()->isVisible());
    EXPECT_TRUE(page->pluginToggle()->isVisible());
    // Both buttons sit at the edges of the centre area, 65 above its bottom.
    const QRect centre = page->centerArea()->rect();
    EXPECT_EQ(page->contentsToggle()->geometry().left(), 0);
    EXPECT_EQ(page->pluginToggle()->geometry().right(), centre.right());
    EXPECT_EQ(centre.bottom() - page->contentsToggle()->geometry().bottom(), 65);

    page->vm()->showPanel(PanelName::quickInput);
    EXPECT_EQ(centre.bottom() - page->contentsToggle()->geometry().bottom(), 105);

    QTest::mouseClick(page->contentsToggle(), Qt::LeftButton);
    EXPECT_TRUE(page->contentsArea()->isVisible());
    EXPECT_EQ(kv().getBool(WriteSettingKey::EditorShowContents), true);
    QTest::mouseClick(page->pluginToggle(), Qt::LeftButton);
    EXPECT_TRUE(page->pluginView()->isVisible());
    EXPECT_EQ(kv().getBool(WriteSettingKey::EditorShowPlugin), true);
}

TEST_F(WritePageTest, FindBarStartsEmptyAndClosesItself)
{
    auto page = openPage();
    EXPECT_EQ(page->searchView(), nullptr);
    const QRect editorBefore = page->centerArea()->editorGeometry();
    QTest::keyClick(page->editor(), Qt::Key_F, Qt::ControlModifier);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(page->vm()->flags().searchMode);
    EXPECT_EQ(page->centerArea()->editorGeometry().top(), editorBefore.top() + 48)
        << "the editor moves below the bar";
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("/"));
    EXPECT_FALSE(bar->replaceButton()->isEnabled());
    EXPECT_FALSE(bar->replaceAllButton()->isEnabled());
    EXPECT_NE(page->editController()->createSearch(), nullptr);

    QPointer<WriteSearchView> guard(bar);
    waitFor(page->vm()->hidePanel(PanelName::search));
    EXPECT_TRUE(guard.isNull()) << "the bar exists only while the page searches";
    EXPECT_EQ(page->centerArea()->editorGeometry(), editorBefore);
}

TEST_F(WritePageTest, FooterShowsTheSelectionCount)
{
    auto page = openPage();
    EXPECT_EQ(page->footer()->wordsText(), QStringLiteral("全书：0字　　本章：0字"));
    page->vm()->setSelectedWords(120);
    EXPECT_EQ(page->footer()->wordsText(), QStringLiteral("全书：0字　　本章：120/0字"));
    EXPECT_EQ(page->footer()->clockText().size(), QStringLiteral("yyyy.MM.dd HH:mm:ss").size());
}

TEST_F(WritePageTest, SensitiveBadgeShowsWhileWordsAreMarked)
{
    auto page = openPage();
    EXPECT_FALSE(page->centerArea()->sensitiveBadge()->isVisible());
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
    EXPECT_EQ(plugin->tabButtons()[0]->text(), QStringLiteral("常\n用"));
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginGeneral"));
    QTest::mouseClick(plugin->tabButtons()[1], Qt::LeftButton);
    EXPECT_EQ(plugin->currentPage()->objectName(), QStringLiteral("PluginOutline"));
    const QList<int> sizes = page->splitter()->sizes();
    const double total = sizes[0] + sizes[1] + sizes[2];
    EXPECT_NEAR(sizes[2] / total, 0.26, 0.02) << "the outline tab widens the panel";
    // Live figures start with nothing typed.
    EXPECT_EQ(plugin->liveFiguresText(), QStringLiteral("0字|0 字/分|00 : 00|/|/"));
}

TEST_F(WritePageTest, HiddenTopBarLeavesOutTheChoosers)
{
    waitFor(WriteSetting::isDisplayTopBar(false));
    auto page = openPage();
    EXPECT_EQ(page->header()->choosers(), nullptr);
}

} // namespace
