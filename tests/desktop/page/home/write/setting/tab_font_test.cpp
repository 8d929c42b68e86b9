/*
 * Exercises the font settings tab: colours, size, letter spacing, bold, shadow and the font
 * itself. The fixture opens a tab in the test window and registers a page view model whose rebuild
 * signals it counts, which shows whether the writing page would follow a change. Tests prepare the
 * store and membership level first, open the tab, act through its controls or dialogs, then let
 * events run before comparing the store, the redrawn tab and the count. Opening a tab replaces the
 * former one, so widget pointers must not be kept across it.
 */
#include "desktop/page/home/write/setting/font_color_panel.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/tab_font.h"
#include "desktop/page/home/write/setting/write_font_color_custom_dialog.h"
#include "desktop/page/home/write/setting/write_font_shadow_dialog.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "font_setting_fixture.h"
#include "menu_panel/menu_panel.h"
#include "module/write/master_stand_in.h"
#include "module/write/write_setting.h"
#include "page/view_model_registry.h"
#include "tool/resource/app_font_manager.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"

#include <QLabel>
#include <QMouseEvent>

#include <memory>

namespace {

namespace K = WriteSettingKey;

// The font tab in the window, with a writing page's view model registered whose rebuilds are counted,
// the account at a membership level of the test's choice and the toasts recorded.
class TabFontTest : public FontSettingFixture
{
protected:
    // The base runs first, since the account is made current in the home it provides. The view
    // model is registered the way an open page's is, so rebuild requests from the tab reach it.
    void SetUp() override
    {
        FontSettingFixture::SetUp();
        account.makeCurrent(home(), 7, true);
        pageVm = std::make_unique<WritePageVm>();
        ViewModelRegistry::add(std::type_index(typeid(WritePageVm)), pageVm.get());
        // The context object is the receiver: the connections end with it, so no signal can call a
        // lambda whose fixture is gone. For the toasts this matters because their sender is shared
        // and isn't owned by the test.
        QObject::connect(pageVm.get(), &WritePageVm::pageRebuild, &context, [this] { ++rebuilds; });
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    // Takes things down in reverse. The tab goes first, while the view model it may use still
    // exists, and the registry entry goes before the object it points to. Deleting a null tab is
    // harmless, so tests that open none need nothing special.
    void TearDown() override
    {
        delete tab;
        ViewModelRegistry::remove(std::type_index(typeid(WritePageVm)), pageVm.get());
        pageVm.reset();
        account.release();
        FontSettingFixture::TearDown();
    }

    // Changes the row in the user database and then reloads the current account, because the
    // stored level would not otherwise reach Master. SetUp must have made an account current
    // before this.
    void setLevel(qint64 level)
    {
        AccountPo po = Master::account();
        po.vipType = level;
        UserDatabase::instance().accountDao().createOrUpdate(po);
        waitFor(Master::init());
    }

    // Deletes the previous tab and builds one from the present store, so values prepared
    // beforehand show up. Pointers to the old tab's boxes and circles are invalid afterwards.
    TabFont *openTab()
    {
        delete tab;
        tab = new TabFont(window->window);
        tab->setGeometry(200, 40, 519, 466);
        tab->show();
        QCoreApplication::processEvents();
        return tab;
    }

    // Lets a rebuild asked for by a control finish.
    static void settle() { settleEvents(20); }

    // The open and ready dialog of the type, if any.
    template<typename D> D *dialogOpen()
    {
        // A closed dialog can still be a child of the window, so finding one isn't enough: it must
        // also be open and ready for input.
        for (D *dialog : window->window->findChildren<D *>()) {
            if (dialog->isOpen() && dialog->isReady())
                return dialog;
        }
        return nullptr;
    }
    // Waits for the dialog and looks it up once more. The result of the wait is ignored, so a
    // timeout gives null and the caller has to check for it.
    template<typename D> D *dialogShown()
    {
        waitUntil([&] { return dialogOpen<D>() != nullptr; });
        return dialogOpen<D>();
    }

    // Right-clicks the own colour and taps "删除颜色".
    void deleteThrough(int index)
    {
        MenuPanel *circle = tab->colorPanel()->customCircles().at(index);
        click(circle, QPointF(13, 13), Qt::RightButton);
        // The menu entries come into being after the right click. A failed ASSERT leaves just this
        // helper, and the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return !circle->entryViews().isEmpty(); }));
        QWidget *entry = circle->entryViews().first();
        click(entry, QPointF(5, 5));
        settle();
    }

    MasterStandIn account;
    std::unique_ptr<WritePageVm> pageVm;
    QObject context;
    int rebuilds = 0;
    QStringList toasts;
    TabFont *tab = nullptr;
};

// The colour is stored as text, and the ticked circle is the one whose text equals it. An absent
// key and an empty text both stand for the theme colour.
TEST_F(TabFontTest, ColourCirclesTickTheStoredTextAndStoreAClick)
{
    openTab();
    EXPECT_EQ(tab->colorPanel()->ticked(), QStringList {QString()}) << "nothing stored: the theme colour";
    EXPECT_EQ(FontColorPanel::colorOf(QString()).rgba(), 0xFF242A39u);
    ASSERT_EQ(tab->colorPanel()->presetCircles().size(), 14);

    // The circle at index 8 carries #FFB24878, the text expected in the store and as the tick.
    click(tab->colorPanel()->presetCircles().at(8));
    settle();
    EXPECT_EQ(stored(K::EditorFontColor), QStringLiteral("#FFB24878"));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(tab->colorPanel()->ticked(), QStringList {QStringLiteral("#FFB24878")});

    click(tab->colorPanel()->presetCircles().at(8));
    settle();
    EXPECT_EQ(rebuilds, 1) << "the colour in use: nothing happens";

    // Going back to the theme writes an empty text and keeps the key: stored() would give
    // "<absent>" for a missing one.
    click(tab->colorPanel()->presetCircles().at(0));
    settle();
    EXPECT_EQ(stored(K::EditorFontColor), QString()) << "the theme colour is the empty text";
    EXPECT_EQ(rebuilds, 2);
}

// One attempt to add a colour: the level and number of own colours it starts from, and which of
// three reactions must follow.
struct AddCase
{
    const char *name;
    qint64 level;
    int existing;
    enum { colourDialog, limitConfirmation, toast } expected;
};

// Two limits meet here. A free account may have two own colours, and nobody may have more than
// six. The six are checked first: a free account that already has six gets the toast and not the
// offer of membership.
TEST_F(TabFontTest, AddingAnOwnColourFollowsTheLimits)
{
    const QList<AddCase> cases {
        {"free account, first colour", 1, 0, AddCase::colourDialog},
        {"free account, second colour", 1, 1, AddCase::colourDialog},
        {"free account, third colour", 1, 2, AddCase::limitConfirmation},
        {"free account past the limit with five", 1, 5, AddCase::limitConfirmation},
        {"advance member, third colour", 2, 2, AddCase::colourDialog},
        {"profession member, sixth colour", 3, 5, AddCase::colourDialog},
        {"profession member, seventh colour", 3, 6, AddCase::toast},
        {"free account, seventh colour", 1, 6, AddCase::toast},
    };
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.name);
        setLevel(c.level);
        // Builds distinct colours by ending the text in the loop index, so two existing ones are
        // #ff000000 and #ff000001.
        QStringList customs;
        for (int i = 0; i < c.existing; ++i)
            customs << QStringLiteral("#ff00000%1").arg(i);
        waitFor(WriteSetting::fontColorCustom(customs));
        // Puts the theme colour back, as an earlier case may have left its new colour chosen.
        waitFor(WriteSetting::fontColor(QString()));
        toasts.clear();
        rebuilds = 0;
        openTab();
        EXPECT_EQ(tab->colorPanel()->customCircles().size(), c.existing);
        click(tab->colorPanel()->addButton());

        // Ends on whichever reaction comes first, so a wrong one is reported by the comparisons
        // below and doesn't just run into the timeout.
        waitUntil([&] {
            return dialogOpen<WriteFontColorCustomDialog>() || dialogOpen<ConfirmDialog>()
                || !toasts.isEmpty();
        });
        auto *colour = dialogOpen<WriteFontColorCustomDialog>();
        auto *confirmation = dialogOpen<ConfirmDialog>();
        // Both dialogs and the toast are compared in each case, which also proves that the two
        // other reactions stayed away.
        EXPECT_EQ(colour != nullptr, c.expected == AddCase::colourDialog);
        EXPECT_EQ(confirmation != nullptr, c.expected == AddCase::limitConfirmation);
        EXPECT_EQ(toasts,
            c.expected == AddCase::toast ? QStringList {QStringLiteral("最多添加6个自定义字体颜色")}
                                         : QStringList {});
        if (confirmation) {
            EXPECT_EQ(confirmation->titleLabel()->text(), QStringLiteral("已达上限"));
            EXPECT_EQ(confirmation->contentLabel()->text(),
                QStringLiteral("普通会员仅支持设置2个自定义颜色，请开通高级会员后增加颜色"));
            EXPECT_EQ(confirmation->confirmButton()->text(), QStringLiteral("开通会员"));
            // The dialog is closed here because the next case would otherwise find it still open
            // and take it for its own.
            confirmation->onCancel();
            settle();
        }
        if (colour) {
            // Confirmed untouched, the dialog yields its starting colour, #ffcc1414, which none of
            // the prepared colours equals.
            colour->onConfirm();
            // The rebuild is the sign that adding has finished; the list and the chosen colour can
            // be compared from then on.
            ASSERT_TRUE(waitUntil([&] { return rebuilds == 1; }));
            EXPECT_EQ(WriteSetting::fontColorCustom(), customs + QStringList {QStringLiteral("#ffcc1414")});
            EXPECT_EQ(stored(K::EditorFontColor), QStringLiteral("#ffcc1414")) << "the new colour is chosen";
            EXPECT_EQ(tab->colorPanel()->ticked(), QStringList {QStringLiteral("#ffcc1414")});
        } else {
            EXPECT_EQ(WriteSetting::fontColorCustom(), customs);
            EXPECT_EQ(rebuilds, 0);
        }
    }
}

// The list already holds the colour the dialog starts with, so confirming untouched offers a
// duplicate. It is neither added again nor chosen, and the page isn't rebuilt.
TEST_F(TabFontTest, AColourAlreadyInTheListChangesNothing)
{
    waitFor(WriteSetting::fontColorCustom({QStringLiteral("#ffcc1414")}));
    openTab();
    click(tab->colorPanel()->addButton());
    auto *colour = dialogShown<WriteFontColorCustomDialog>();
    ASSERT_NE(colour, nullptr);
    colour->onConfirm();
    settle();
    // Extra time, because the checks below expect that nothing happens and would pass too soon
    // otherwise.
    settleEvents(100);
    EXPECT_EQ(WriteSetting::fontColorCustom(), QStringList {QStringLiteral("#ffcc1414")});
    // The key was never written, which differs from the empty text that stands for a chosen theme
    // colour.
    EXPECT_EQ(stored(K::EditorFontColor), QStringLiteral("<absent>"));
    EXPECT_EQ(rebuilds, 0);

    // A second click counts once the button's guard after the first has run out.
    ASSERT_TRUE(waitUntil([&] { return tab->colorPanel()->addButton()->isReady(); }));
    click(tab->colorPanel()->addButton());
    colour = dialogShown<WriteFontColorCustomDialog>();
    ASSERT_NE(colour, nullptr);
    colour->onCancel();
    settleEvents(100);
    EXPECT_EQ(WriteSetting::fontColorCustom(), QStringList {QStringLiteral("#ffcc1414")}) << "cancelled";
}

// Deletes from the end of the list, so the remaining indexes keep their meaning. The middle colour
// is the chosen one: removing its neighbour leaves the choice alone, while removing it resets the
// choice and rebuilds once.
TEST_F(TabFontTest, DeletingAnOwnColour)
{
    const QStringList customs {
        QStringLiteral("#ff112233"), QStringLiteral("#80445566"), QStringLiteral("#ff778899")};
    waitFor(WriteSetting::fontColorCustom(customs));
    waitFor(WriteSetting::fontColor(customs.at(1)));
    openTab();
    EXPECT_EQ(tab->colorPanel()->ticked(), QStringList {customs.at(1)});

    deleteThrough(2);
    EXPECT_EQ(WriteSetting::fontColorCustom(), customs.mid(0, 2));
    EXPECT_EQ(stored(K::EditorFontColor), customs.at(1)) << "another colour was chosen: it stays";
    EXPECT_EQ(rebuilds, 0);
    ASSERT_EQ(tab->colorPanel()->customCircles().size(), 2);

    deleteThrough(1);
    EXPECT_EQ(WriteSetting::fontColorCustom(), customs.mid(0, 1));
    EXPECT_EQ(stored(K::EditorFontColor), QString()) << "the chosen colour went: back to the theme colour";
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(tab->colorPanel()->ticked(), QStringList {QString()});

    // The last colour goes and the list is stored as an empty text, with the key still present.
    deleteThrough(0);
    EXPECT_EQ(stored(K::EditorFontColorCustom), QString()) << "an empty list";
    EXPECT_TRUE(WriteSetting::fontColorCustom().isEmpty());
}

// One row of numbers, with the state before, the menu it should offer and the value to choose.
struct NumberRowCase
{
    const char *name;
    // A getter and not a box, because the tab is reopened for each case and the row is made again
    // after a choice.
    SelectBox *(TabFont::*box)() const;
    QString key;
    std::optional<qint64> before;
    QString shown;
    // Index of the marked entry, or -1 when the stored number isn't among the choices.
    int marked;
    int items;
    // The number to store, not an index in the menu. For sizes the row then shows 9 more: choosing
    // 12 reads 21.
    int choose;
    // What the row shows once `choose` is stored, and what the menu calls its first item.
    QString shownAfter;
    QString firstItem;
};

TEST_F(TabFontTest, SizeAndSpacingRowsStoreAndRebuild)
{
    // Sizes run from 1 to 100, so the index is the stored number less one: 100 sits at 99 and
    // reads 109, and the default 16 is a 7 at index 6. Spacing runs from 0 to 50, which makes 51
    // entries with index and number equal.
    const QList<NumberRowCase> cases {
        // The size shows as the text is drawn, 9 pixels above the stored value, as the header's chooser.
        {"size by default", &TabFont::sizeBox, K::EditorEditFontSize, std::nullopt, "16", 6, 100, 12, "21",
            "10"},
        {"size at the top", &TabFont::sizeBox, K::EditorEditFontSize, 100, "109", 99, 100, 1, "10", "10"},
        {"size outside the choices is shown unmarked", &TabFont::sizeBox, K::EditorEditFontSize, 150, "159",
            -1, 100, 30, "39", "10"},
        {"spacing by default", &TabFont::spaceBox, K::EditorLetterSpace, std::nullopt, "0", 0, 51, 50, "50",
            "0"},
        {"spacing chosen back to 0", &TabFont::spaceBox, K::EditorLetterSpace, 8, "8", 8, 51, 0, "0", "0"},
    };
    for (const NumberRowCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            waitFor(kv().setInt(c.key, *c.before));
        else
            waitFor(kv().remove(c.key));
        rebuilds = 0;
        openTab();
        SelectBox *box = (tab->*c.box)();
        EXPECT_EQ(box->text(), c.shown);
        const SelectMenuData data = box->data();
        EXPECT_EQ(data.selectedIndex, c.marked);
        EXPECT_EQ(data.items.size(), c.items);
        EXPECT_EQ(box->itemText(data.items.first()), c.firstItem);
        box->choose(c.choose);
        settle();
        // A spacing of 0 equals the default and is still stored as 0; these rows don't remove the
        // key the way some switches do.
        EXPECT_EQ(kv().getInt(c.key), std::optional<qint64>(c.choose));
        EXPECT_EQ(rebuilds, 1);
        EXPECT_EQ((tab->*c.box)()->text(), c.shownAfter) << "the row is made again";
    }
}

// Goes through the real menu instead of choose(), which ties an entry's position to its value: the
// entry at index 9 is the tenth size and stores 10.
TEST_F(TabFontTest, SizeChosenFromTheOpenMenu)
{
    openTab();
    click(tab->sizeBox()->menu());
    MenuPanel *menu = tab->sizeBox()->menu();
    // The entries are made when the menu opens, so clicking one has to wait until the full hundred
    // are there.
    ASSERT_TRUE(waitUntil([&] { return menu->entryViews().size() == 100; }));
    click(menu->entryViews().at(9), QPointF(5, 5));
    settle();
    EXPECT_EQ(WriteSetting::editFontSize(), 10);
    EXPECT_EQ(rebuilds, 1);
}

// The box is fetched anew for each step, since the tab may rebuild its row. Switching off is read
// through the setting, so the test leaves open whether false is stored or the key removed.
TEST_F(TabFontTest, BoldTickBox)
{
    openTab();
    click(tab->boldBox());
    settle();
    EXPECT_EQ(kv().getBool(K::EditorFontBold), std::optional<bool>(true));
    EXPECT_TRUE(tab->boldBox()->value());
    EXPECT_EQ(rebuilds, 1);
    click(tab->boldBox());
    settle();
    EXPECT_FALSE(WriteSetting::isFontBold());
    EXPECT_FALSE(tab->boldBox()->value());
    EXPECT_EQ(rebuilds, 2);
}

// The page rebuilds after cancelling too, although nothing was stored, so a rebuild alone doesn't
// mean that the shadow changed.
TEST_F(TabFontTest, ShadowDialogClosedEitherWayRebuildsThePage)
{
    openTab();
    click(tab->shadowButton());
    auto *dialog = dialogShown<WriteFontShadowDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->onCancel();
    ASSERT_TRUE(waitUntil([&] { return rebuilds == 1; }));
    EXPECT_FALSE(kv().containsKey(K::EditorFontShadow));

    // The button refuses another click for a while after the first, and clicking earlier would
    // open no dialog.
    ASSERT_TRUE(waitUntil([&] { return tab->shadowButton()->isReady(); }));
    click(tab->shadowButton());
    dialog = dialogShown<WriteFontShadowDialog>();
    ASSERT_NE(dialog, nullptr);
    // Just the switch is touched, so the remaining parts of the stored text are the values the
    // dialog starts with.
    click(dialog->shadowSwitch());
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return rebuilds == 2; }));
    EXPECT_EQ(stored(K::EditorFontShadow), QStringLiteral("1:0.3:6.0:1.0:1.0"));
}

// Covers both modes of the editor font. While it follows the application font, a choice changes
// the application's font; once it has its own, the same box changes the editor's alone.
TEST_F(TabFontTest, ChoosingAFont)
{
    AppFontManager fonts;
    openTab();
    // The font list arrives after the tab is shown, and the box data can't be relied on before
    // that.
    ASSERT_TRUE(waitUntil([&] { return tab->fontsLoaded(); }));
    EXPECT_EQ(tab->fontBox()->text(), fonts.getWriteFont().name);
    const SelectMenuData data = tab->fontBox()->data();
    ASSERT_GE(data.items.size(), 2);
    // Menu items carry a font as JSON text, so they are parsed before comparing. The size check
    // above keeps at(0) in range.
    const std::optional<FontInfo> first = FontInfo::fromJson(data.items.at(0).toString());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, FontInfo::systemDefault());
    EXPECT_EQ(FontInfo::fromJson(data.items.at(data.selectedIndex).toString()), fonts.getWriteFont());

    // Following the application font: the whole program takes the font.
    tab->fontBox()->choose(FontInfo::systemDefault().toJson());
    settle();
    EXPECT_EQ(fonts.getAppFont(), FontInfo::systemDefault());
    EXPECT_TRUE(fonts.isWriteFontFollowAppFont());
    EXPECT_EQ(tab->fontBox()->text(), FontInfo::systemDefault().name);

    // An editor font of its own: only the editor's font changes.
    waitFor(fonts.useWriteFont(FontInfo::systemDefault()));
    openTab();
    // Cleared after reopening, so the wait below counts the rebuild of this choice alone.
    rebuilds = 0;
    tab->fontBox()->choose(FontInfo::appSelf().toJson());
    ASSERT_TRUE(waitUntil([&] { return rebuilds == 1; }));
    EXPECT_EQ(fonts.getWriteFont(), FontInfo::appSelf());
    // The application font keeps its value, which separates this mode from the one tested above.
    EXPECT_EQ(fonts.getAppFont(), FontInfo::systemDefault());
    EXPECT_EQ(tab->fontBox()->text(), FontInfo::appSelf().name);
}

} // namespace

namespace {

// Reaches the tab the way a user does, by the second row of the dialog that opened on the basic
// tab. It needs no openTab(), and the default size of 16 shows that the tab is filled from the
// store there too.
TEST_F(TabFontTest, TheSettingDialogShowsItAsItsSecondTab)
{
    auto *dialog = new WriteSettingDialog(WriteSettingDialog::basic);
    auto completion = open(dialog);
    click(dialog->tabRows().at(1));
    // The tab is created some time after the click, and the cast stays null while the basic tab is
    // still current.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<TabFont *>(dialog->currentTab()) != nullptr; }));
    auto *shown = qobject_cast<TabFont *>(dialog->currentTab());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->sizeBox()->text(), QStringLiteral("16"));
    dialog->dismiss();
    // Waits until the dialog is finished, so that TearDown doesn't meet one that is still closing.
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
}

} // namespace
