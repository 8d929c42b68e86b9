/*
 * Drives the basic settings tab inside a test window and compares three things after an action:
 * the value kept in the settings store, the text or mark the tab then shows, and the number of
 * page rebuilds counted by the fixture. A tab is built after the store and the membership level
 * are prepared, since the cases set the starting state there. Widgets are looked up again after a
 * change, because the tab redraws from the stored value. The first-run guide is tested through the
 * whole dialog with its flag unset, while the other tab tests set that flag beforehand.
 */
#include "desktop/page/home/write/setting/book_fee_dialog.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/tab_basic.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "module/write/write_setting.h"
#include "tab_fixture.h"
#include "widget/dialog/confirm_dialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Tests of the tab alone, with the guide marked as already seen so that no cover lies over the
// controls being clicked.
class TabBasicTest : public TabFixture
{
protected:
    // The new tab becomes a child of the test window, yet the tests delete it themselves or hold
    // it in a unique_ptr. That works because a QWidget leaves its parent when destroyed, so the
    // window, which is reset later in TearDown, doesn't delete it again.
    TabBasic *tab() { return showInWindow(new TabBasic); }

    // The base must run first: it sets up the store that the guide flag is then written to.
    void SetUp() override
    {
        TabFixture::SetUp();
        // The guide has its own test.
        waitFor(kv().setBool(TabBasic::guideKey, true));
    }
};

// Every switch of the column: the value it shows, what a click stores, and whether the writing page
// rebuilds; a second click goes back to the default.
TEST_F(TabBasicTest, EverySwitchStoresTheOppositeOfWhatItShows)
{
    struct Case
    {
        const char *name;
        // The lookup uses the whole label, including the line break and the second line where
        // there is one.
        QString label;
        QString key;
        // What the switch shows while its key is absent from the store.
        bool fallback;
        bool rebuild;
        // Back at its default the key is removed (else the default is stored).
        bool removedAtDefault;
    };
    const Case cases[] = {
        {"lazy warning", QStringLiteral("摸鱼提醒"), WriteSettingKey::WriteLazyWarn, false, false, true},
        {"top bar", QStringLiteral("顶部格式栏"), WriteSettingKey::DisplayTopBar, true, true, true},
        {"smart input", QStringLiteral("墨岚智能输入\n冒号开始&回车结束"), WriteSettingKey::SmartInput, false,
            false, true},
        {"punctuation", QStringLiteral("标点符号补全"), WriteSettingKey::PunctuationCompletion, true, false,
            true},
        {"day figures", QStringLiteral("今日码字统计"), WriteSettingKey::DisplayWriteStat, true, true, true},
        {"live words", QStringLiteral("实时码字信息"), WriteSettingKey::DisplayWriteWords, true, true, true},
        {"speed animation", QStringLiteral("码字速度动画效果"), WriteSettingKey::WriteSpeedAnim, true, true,
            true},
        {"speed per hour", QStringLiteral("码字速度按小时显示"), WriteSettingKey::WriteSpeedHour, false,
            false, true},
        {"10000 words", QStringLiteral("字数超1万提醒"), WriteSettingKey::WarnContentTooMany, true, false,
            true},
        {"word-race panel", QStringLiteral("默认显示拼字面板\n开赛期间触发"),
            WriteSettingKey::ShowSpellingPanel, true, false, true},
        {"adaptive side column", QStringLiteral("右边栏自适应宽度"), WriteSettingKey::EditorAdjustPlugin,
            true, false, false},
        {"justify", QStringLiteral("两端对齐\n存在缩进消失的BUG"), WriteSettingKey::EditorJustify, false,
            true, true},
    };
    // One tab serves the whole table. That is possible because the second click of a case restores
    // the default before the next switch is tried.
    TabBasic *shown = tab();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rebuilds = 0;
        AppCheckboxText *box = shown->checkbox(c.label);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->value(), c.fallback);
        click(box);
        // Looked up again since the click can make the row anew, which would leave the old pointer
        // dangling.
        box = shown->checkbox(c.label);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->value(), !c.fallback) << "the tab redraws from the stored value";
        EXPECT_EQ(kv().getBool(c.key), std::optional<bool>(!c.fallback));
        EXPECT_EQ(rebuilds, c.rebuild ? 1 : 0);

        click(box);
        EXPECT_EQ(shown->checkbox(c.label)->value(), c.fallback);
        // The adaptive side column is the one case that takes the else branch: after two clicks
        // its key is still there and holds true. The other switches leave no key behind.
        if (c.removedAtDefault)
            EXPECT_FALSE(kv().containsKey(c.key));
        else
            EXPECT_EQ(kv().getBool(c.key), std::optional<bool>(c.fallback));
        // The counter runs on from the first click, so a rebuilding switch stands at 2 here and
        // returning to the default rebuilds as well.
        EXPECT_EQ(rebuilds, c.rebuild ? 2 : 0);
    }
    delete shown;
}

// A number past the end of the list falls back to the last option instead of the default. With
// five first-operate options a stored 7 shows the one at index 4, and with three focus options a
// stored 5 shows the one at index 2. The values 2 and 1 are in range and show their own option.
TEST_F(TabBasicTest, StoredChoicesBeyondTheLastOptionShowTheLastOne)
{
    struct Case
    {
        const char *name;
        QString key;
        qint64 stored;
        QString row;
        QString shown;
    };
    const Case cases[] = {
        {"first operate 7", WriteSettingKey::FirstOperate, 7, QStringLiteral("进入章节执行的操作"),
            QStringLiteral("上一次码字位置编辑")},
        {"first operate 2", WriteSettingKey::FirstOperate, 2, QStringLiteral("进入章节执行的操作"),
            QStringLiteral("在章节头部开始编辑")},
        {"focusing 5", WriteSettingKey::WriteFocusing, 5, QStringLiteral("专注模式"),
            QStringLiteral("单行聚焦")},
        {"focusing 1", WriteSettingKey::WriteFocusing, 1, QStringLiteral("专注模式"),
            QStringLiteral("段落聚焦")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the tab exists, so the row is built from this value.
        waitFor(kv().setInt(c.key, c.stored));
        std::unique_ptr<TabBasic> shown(tab());
        SelectBox *box = shown->selectBox(c.row);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.shown);
        const SelectMenuData data = box->data();
        EXPECT_EQ(data.items.size(), c.row == QStringLiteral("专注模式") ? 3 : 5);
        // The marked entry is the one shown.
        EXPECT_EQ(data.selectedIndex,
            (c.row == QStringLiteral("专注模式") ? TabBasic::focusOptions() : TabBasic::firstOperateOptions())
                .indexOf(c.shown));
        // Without this the second case of a key would be fine, but the fresh tab below would not
        // show the defaults.
        waitFor(kv().remove(c.key));
    }
    // Both keys are gone by now, so absent values give the first option and not the last one.
    std::unique_ptr<TabBasic> fresh(tab());
    EXPECT_EQ(fresh->selectBox(QStringLiteral("专注模式"))->text(), QStringLiteral("关闭"));
    EXPECT_EQ(fresh->selectBox(QStringLiteral("进入章节执行的操作"))->text(), QStringLiteral("定位至顶部"));
}

// Covers the difference between no change, which leaves the key absent, and a real change, which
// is visible in the store right after choose() returns, with no waiting in between.
TEST_F(TabBasicTest, ChoosingTheShownOptionStoresNothingAndAnotherIsStoredAtOnce)
{
    std::unique_ptr<TabBasic> shown(tab());
    // Index 0 is what both rows show while nothing is stored, so these two calls choose the option
    // already in use.
    shown->selectBox(QStringLiteral("进入章节执行的操作"))->choose(0);
    shown->selectBox(QStringLiteral("专注模式"))->choose(0);
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::FirstOperate));
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::WriteFocusing));
    EXPECT_EQ(rebuilds, 0);

    // Where the caret goes is read when a chapter opens: no rebuild.
    shown->selectBox(QStringLiteral("进入章节执行的操作"))->choose(3);
    EXPECT_EQ(kv().getInt(WriteSettingKey::FirstOperate), std::optional<qint64>(3));
    EXPECT_EQ(
        shown->selectBox(QStringLiteral("进入章节执行的操作"))->text(), QStringLiteral("在章节尾部开始编辑"));
    EXPECT_EQ(rebuilds, 0);

    // Unlike the caret position, the focus mode does rebuild the page, which takes the count from
    // 0 to 1.
    shown->selectBox(QStringLiteral("专注模式"))->choose(1);
    EXPECT_EQ(WriteSetting::writeFocusing(), 1);
    EXPECT_EQ(shown->selectBox(QStringLiteral("专注模式"))->text(), QStringLiteral("段落聚焦"));
    EXPECT_EQ(rebuilds, 1);
}

// The level is checked when the option is chosen: level 1 gets a dialog and keeps the old mode,
// levels 2 and 3 get the mode stored as 2.
TEST_F(TabBasicTest, SingleLineFocusIsForMembersAboveTheFreeLevel)
{
    setMember(1);
    std::unique_ptr<TabBasic> shown(tab());
    shown->selectBox(QStringLiteral("专注模式"))->choose(TabBasic::focusSingleLine);
    auto *ask = window->openDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->titleLabel()->text(), QStringLiteral("高级会员功能"));
    EXPECT_EQ(ask->contentLabel()->text(),
        QStringLiteral("单行聚焦为高级会员功能，您暂时无法使用，请开通会员后重试"));
    EXPECT_EQ(ask->standardOptions().btnConfirm, QStringLiteral("开通会员"));
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::WriteFocusing));
    // The refused option must not stay on display, as the row would then disagree with the store.
    EXPECT_EQ(shown->selectBox(QStringLiteral("专注模式"))->text(), QStringLiteral("关闭"));
    EXPECT_EQ(rebuilds, 0);
    // "开通会员" leads to the membership prompt; nothing is stored either way.
    ask->confirmButton()->press();
    // The prompt appears some time after the press, hence the wait. The title is compared as well
    // as the open state, so another prompt dialog in the window doesn't satisfy the condition.
    ASSERT_TRUE(waitUntil([&] {
        for (auto *dialog : window->window->findChildren<PromptDialog *>()) {
            if (dialog->isOpen() && dialog->titleLabel()->text() == QStringLiteral("会员中心"))
                return true;
        }
        return false;
    }));
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::WriteFocusing));

    for (qint64 level : {2, 3}) {
        SCOPED_TRACE(level);
        // Level 3 would otherwise start with the 2 stored by level 2, and choosing the option in
        // use would neither store nor rebuild anything.
        waitFor(kv().remove(WriteSettingKey::WriteFocusing));
        setMember(level);
        rebuilds = 0;
        std::unique_ptr<TabBasic> member(tab());
        member->selectBox(QStringLiteral("专注模式"))->choose(TabBasic::focusSingleLine);
        EXPECT_EQ(WriteSetting::writeFocusing(), 2);
        EXPECT_EQ(member->selectBox(QStringLiteral("专注模式"))->text(), QStringLiteral("单行聚焦"));
        EXPECT_EQ(rebuilds, 1);
    }
}

// The stored grid number is the button's index plus one, and 0 means no lines. The test goes from
// 0 to 2, straight on to 4, then back to 0 by clicking the marked button again.
TEST_F(TabBasicTest, TheHighlightedGridStyleTurnsLinesOffAndAnotherSwitchesDirectly)
{
    std::unique_ptr<TabBasic> shown(tab());
    // Returns the numbers of the marked buttons in the store's counting from 1. It asks the tab
    // for the buttons on each call, so it stays valid after a redraw, and a list would reveal two
    // marks at once.
    const auto selected = [&] {
        QList<int> marked;
        for (int i = 0; i < shown->gridButtons().size(); ++i) {
            if (shown->gridButtons().at(i)->property("selected").toBool())
                marked << i + 1;
        }
        return marked;
    };
    ASSERT_EQ(shown->gridButtons().size(), 4);
    EXPECT_EQ(selected(), QList<int>());

    click(shown->gridButtons().at(1));
    EXPECT_EQ(WriteSetting::gridLine(), 2);
    EXPECT_EQ(selected(), QList<int>({2}));
    EXPECT_EQ(rebuilds, 1);

    click(shown->gridButtons().at(3));
    EXPECT_EQ(WriteSetting::gridLine(), 4);
    EXPECT_EQ(selected(), QList<int>({4}));

    click(shown->gridButtons().at(3));
    EXPECT_EQ(WriteSetting::gridLine(), 0);
    EXPECT_EQ(selected(), QList<int>());
    // Three clicks, three rebuilds: turning the lines off counts like choosing a style.
    EXPECT_EQ(rebuilds, 3);
}

// The fixture's page has no book, so there is no fee to show or edit.
TEST_F(TabBasicTest, WithoutABookTheFeeRowShowsSetAndOpensNothing)
{
    std::unique_ptr<TabBasic> shown(tab());
    AppCheckboxText *fee = shown->checkbox(QStringLiteral("预估稿费"));
    ASSERT_NE(fee, nullptr);
    EXPECT_EQ(fee->accessibleName(), QStringLiteral("设置"));
    EXPECT_FALSE(fee->value());
    click(fee);
    // Nothing signals that a dialog did not open, so the test gives it time to appear before
    // checking that none exists.
    spin(100);
    EXPECT_TRUE(window->window->findChildren<BookFeeDialog *>().isEmpty());
}

// Needs no fixture because the label is computed from the number alone. The fee is counted in
// hundredths of a yuan: 150 gives 1.50, while 1000 divides evenly and gives 10 without decimals.
// Zero and negative fees read as not set.
TEST(TabBasicLabelTest, TheFeeReadsInYuanPerThousandCharacters)
{
    struct Case
    {
        const char *name;
        std::int64_t fee;
        QString label;
    };
    const Case cases[] = {
        {"none", 0, QStringLiteral("设置")},
        {"below one", -5, QStringLiteral("设置")},
        {"one hundredth", 1, QStringLiteral("0.01元/千字")},
        {"one and a half", 150, QStringLiteral("1.50元/千字")},
        {"two and a half", 250, QStringLiteral("2.50元/千字")},
        {"whole", 1000, QStringLiteral("10元/千字")},
        {"largest", 100000, QStringLiteral("1000元/千字")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TabBasic::feeLabel(c.fee), c.label);
    }
}

// Derives from TabFixture and not from TabBasicTest, whose SetUp stores the guide flag and would
// keep the guide from appearing.
class WriteSettingGuideTest : public TabFixture
{
};

// Follows the guide through its life: shown on first opening, kept after a click beside its
// button, removed and remembered after a click on the button, then absent both after a tab change
// and in a second dialog.
TEST_F(WriteSettingGuideTest, TheGuideStaysUntilItsButtonIsClickedAndNeverComesBack)
{
    auto *dialog = new WriteSettingDialog(WriteSettingDialog::basic);
    Completer<QVariant> completion = dialog->open();
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isReady(); }));
    auto *basic = qobject_cast<TabBasic *>(dialog->currentTab());
    ASSERT_NE(basic, nullptr);
    // The guide is created some time after the dialog is ready, so its presence has to be waited
    // for.
    ASSERT_TRUE(waitUntil([basic] { return basic->guide() != nullptr; }));
    QWidget *guide = basic->guide();
    EXPECT_TRUE(guide->isVisible());
    EXPECT_LE(guide->width(), TabBasic::guideWidth);
    // QRect::bottom() is the last row inside the rectangle, one less than the top plus the height,
    // hence the minus one.
    EXPECT_EQ(guide->geometry().bottom(), dialog->height() - 1) << "anchored at the bottom";

    // Elsewhere on the cover: a hint, and the cover stays.
    click(guide, QPoint(guide->width() - 10, 10));
    // Comparing the whole list also shows that one click gives exactly one hint.
    EXPECT_EQ(toasts, QStringList {QStringLiteral("请按指引进行操作")});
    EXPECT_FALSE(kv().containsKey(TabBasic::guideKey));
    EXPECT_NE(basic->guide(), nullptr);

    click(basic->guideButton());
    EXPECT_TRUE(waitUntil([basic] { return basic->guide() == nullptr; }));
    EXPECT_EQ(kv().getBool(TabBasic::guideKey), std::optional<bool>(true));
    // The column shows it scrolls.
    EXPECT_TRUE(waitUntil([basic] { return basic->scrollArea()->verticalScrollBar()->value() > 0; }));

    // Another tab and back, then the dialog again: no guide.
    dialog->selectTab(WriteSettingDialog::compose);
    dialog->selectTab(WriteSettingDialog::basic);
    // Time for a guide to appear if it were going to; checking at once would pass too early.
    spin(100);
    // Fetched again because the tab from before the switch may no longer exist.
    basic = qobject_cast<TabBasic *>(dialog->currentTab());
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->guide(), nullptr);
    dialog->dismiss();
    // The first dialog has to be finished before the second opens, so that the second is judged on
    // the stored flag alone.
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));

    auto *again = new WriteSettingDialog(WriteSettingDialog::basic);
    Completer<QVariant> second = again->open();
    ASSERT_TRUE(waitUntil([again] { return again->isReady(); }));
    spin(100);
    EXPECT_EQ(qobject_cast<TabBasic *>(again->currentTab())->guide(), nullptr);
    again->dismiss();
}

} // namespace
