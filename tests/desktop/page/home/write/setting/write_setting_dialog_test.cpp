/*
 * Opens the writing settings dialog and its building blocks in a test window and operates them by
 * mouse. The dialog tests follow the current tab as rows are clicked, then leave for the workspace
 * layout page and return, counting how often the writing page is told to rebuild. The select box
 * test checks where the drop-down lands and what value a click hands back. Opening and switching
 * finish asynchronously, so the steps wait for a visible state before they go on.
 */
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "tab_fixture.h"
#include "testkit/wait.h"
#include "widget/button/toggles.h"
#include "widget/window_fixture.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

// Keeps the completion of the opened dialog, so a test can dismiss the dialog and then wait until
// closing has finished.
class WriteSettingDialogTest : public TabFixture
{
protected:
    WriteSettingDialog *open(int tab)
    {
        auto *dialog = new WriteSettingDialog(tab);
        _completion = dialog->open();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(waitUntil([dialog] { return dialog->isReady(); }));
        return dialog;
    }

    Completer<QVariant> _completion;
};

TEST_F(WriteSettingDialogTest, OpensOnTheCallersTabAndSwitchesByTheColumn)
{
    WriteSettingDialog *dialog = open(WriteSettingDialog::hotkey);
    EXPECT_EQ(dialog->selectTabIndex(), 4);
    ASSERT_EQ(dialog->tabRows().size(), 5);
    // Serves both halves of the test: the same pointer after clicking the selected row, and null
    // once another row has replaced the tab.
    QPointer<QWidget> first = dialog->currentTab();
    ASSERT_NE(first, nullptr);

    // The selected row does nothing.
    click(dialog->tabRows().at(4));
    spin();
    EXPECT_EQ(dialog->currentTab(), first.data());

    // Another row shows its tab and discards the one before.
    click(dialog->tabRows().at(2));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(dialog->selectTabIndex(), 2);
    ASSERT_NE(dialog->currentTab(), nullptr);
    EXPECT_TRUE(dialog->currentTab()->isVisible());
    ASSERT_EQ(dialog->tabRows().size(), 5);
    EXPECT_EQ(dialog->tabRows().at(2)->accessibleName(), QStringLiteral("排版设置"));

    dialog->dismiss();
    EXPECT_TRUE(waitUntil([&] { return _completion.isCompleted(); }));
}

class WriteSettingWorkspaceTest : public TabFixture
{
};

TEST_F(WriteSettingWorkspaceTest, TheWorkspaceRowOpensTheLayoutPageAndThePageRebuildsWhenItIsLeft)
{
    auto *dialog = new WriteSettingDialog(WriteSettingDialog::compose);
    Completer<QVariant> completion = dialog->open();
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isReady(); }));
    ASSERT_NE(dialog->workspaceRow(), nullptr);
    click(dialog->workspaceRow());
    EXPECT_TRUE(
        waitUntil([&] { return window->navigator->currentName() == QStringLiteral("/workspace_setting"); }));
    // Opening the layout page must not trigger the rebuild; it is expected once, after the page is
    // popped.
    EXPECT_EQ(rebuilds, 0);
    // Leaving the page comes back to the dialog, still open, and the writing page rebuilds.
    window->navigator->pop();
    EXPECT_TRUE(waitUntil([&] { return rebuilds == 1; }));
    EXPECT_TRUE(dialog->isOpen());
    dialog->dismiss();
}

class SelectBoxTest : public WindowFixture
{
};

// Checks the geometry first, then the mark on the current choice, then the reported value. The
// menu's rectangle is compared in the window's coordinates.
TEST_F(SelectBoxTest, AClickListsTheChoicesBelowTheBoxAndChoosingReportsTheItem)
{
    QVariantList chosen;
    SelectBox::Options options;
    options.text = QStringLiteral("1.5");
    options.width = 188;
    // Index 1 makes 1.5 the current choice, which is why entry 1 carries the mark below.
    options.data = [] { return SelectMenuData {1, {1.25, 1.5, 1.75}}; };
    options.itemFormatter = [](const QVariant &item) { return item.toString() + QStringLiteral("倍"); };
    options.onSelected = [&chosen](const QVariant &item) { chosen << item; };
    auto *box = new SelectBox(options, _window);
    box->move(100, 100);
    box->show();
    EXPECT_EQ(box->size(), QSize(188, 28));
    EXPECT_EQ(box->text(), QStringLiteral("1.5"));

    click(box->menu());
    ASSERT_TRUE(waitUntil([box] { return box->menu()->entryViews().size() == 3; }));
    ASSERT_NE(box->menu()->menuView(), nullptr);
    const QRect menu = box->menu()->menuView()->geometry();
    const QRect face(box->mapTo(_window, QPoint(0, 0)), box->size());
    EXPECT_EQ(menu.width(), 188);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With the box at y 100
    // and 28 high, bottom is 127 and the menu starts at 128 plus the gap.
    EXPECT_EQ(menu.top(), face.bottom() + 1 + SelectBox::menuGap);
    EXPECT_EQ(menu.center().x(), face.center().x());
    // The current choice is marked, the others are not.
    EXPECT_NE(
        box->menu()->entryViews().at(1)->findChild<QWidget *>(QStringLiteral("selectedEntry")), nullptr);
    EXPECT_EQ(
        box->menu()->entryViews().at(2)->findChild<QWidget *>(QStringLiteral("selectedEntry")), nullptr);

    // Clicked near the entry's corner and not on its text, so the whole row has to react.
    click(box->menu()->entryViews().at(2), QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
    // The callback gets the raw number 1.75, not the formatted label with its suffix.
    EXPECT_EQ(chosen, (QVariantList {1.75}));
}

} // namespace
