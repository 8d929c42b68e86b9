/*
 * Checks switches and radios by pressing them, and select menus by building their entries without
 * opening a panel. The controls report the value they would change to and leave it to their owner
 * to set it. Menu rows are built one by one and searched for their check mark and labels.
 */
#include "testkit/case_name.h"
#include "widget/button/select_menu_panel.h"
#include "widget/button/toggles.h"
#include "widget/icon/icon_font.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(TogglesTest, RowsReportTheOppositeValueOnEveryClick)
{
    QList<bool> reported;
    TextSwitch row(QStringLiteral("自动保存"), true, [&](bool value) { reported << value; });
    row.press();
    // Reports false again, as the row still holds true: a press does not change its own value.
    row.press(); // no press guard on toggles
    EXPECT_EQ(reported, (QList<bool> {false, false}));

    TextRadio radio(QStringLiteral("日间模式"), false, [&](bool value) { reported << value; });
    radio.press();
    EXPECT_EQ(reported.last(), true);
}

TEST(TogglesTest, RadioTextWithoutCallbackDoesNotReact)
{
    AppRadioText silent(QStringLiteral("夜间模式"), true);
    // A radio text made without a callback has no action at all, rather than one that does
    // nothing.
    EXPECT_FALSE(silent.hasAction());
    QList<bool> reported;
    AppRadioText active(QStringLiteral("夜间模式"), true, [&](bool value) { reported << value; });
    active.press();
    EXPECT_EQ(reported, (QList<bool> {false}));
}

// One menu of three entries; an index of -1 means that no entry is selected.
struct SelectCase
{
    const char *name;
    int selectedIndex;
    bool twoTexts;
    int expectedChecks;
    int labelsPerRow;
};

class SelectMenuTest : public ::testing::TestWithParam<SelectCase>
{
};

TEST_P(SelectMenuTest, CheckMarkOnlyAtTheSelectedEntry)
{
    const auto &c = GetParam();
    SelectMenuOptions options;
    options.supportTwoText = c.twoTexts;
    options.secondItemFormatter = [](const QVariant &item) { return item.toString() + QStringLiteral("字"); };
    QVariantList chosen;
    const MenuData menu = SelectMenuPanel::buildEntries(
        {c.selectedIndex, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}}, options,
        [&](const QVariant &item) { chosen << item; });
    ASSERT_EQ(menu.items.size(), 3);
    // An index of -1 is passed on as it is and does not become an empty optional.
    EXPECT_EQ(menu.selectedIndex, std::optional<int>(c.selectedIndex));
    int checks = 0;
    for (int i = 0; i < menu.items.size(); ++i) {
        // The builder hands over a row without a parent, so the test has to delete it.
        std::unique_ptr<QWidget> row(menu.items.at(i).builder());
        const auto glyphs = row->findChildren<GlyphIcon *>();
        // The check mark is the only glyph a row can hold here, so counting glyphs counts marks.
        checks += glyphs.size();
        if (!glyphs.isEmpty()) {
            EXPECT_EQ(i, c.selectedIndex);
        }
        EXPECT_EQ(row->findChildren<QLabel *>().size(), c.labelsPerRow);
    }
    EXPECT_EQ(checks, c.expectedChecks);
    // The callback receives the entry's own item, not the formatted text or the index.
    menu.items.at(2).onTap();
    EXPECT_EQ(chosen, (QVariantList {QStringLiteral("丙")}));
}

INSTANTIATE_TEST_SUITE_P(Menus, SelectMenuTest,
    ::testing::Values(SelectCase {"SecondSelected", 1, false, 1, 1},
        SelectCase {"NoneSelected", -1, false, 0, 1}, SelectCase {"FirstSelectedTwoTexts", 0, true, 1, 2}),
    testkit::CaseName());

} // namespace
